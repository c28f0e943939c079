// The Windows renderer's frame, for its tests.
#pragma once
#include "platform/windows/win32.h"

namespace platform::renderer {

// The cell as the last render() left it for the console (column and row from 1).
CHAR_INFO rendered_cell(int column, int row);

// True when the last render() found the row changed, so that the next write includes it.
bool row_changed(int row);

} // namespace platform::renderer
