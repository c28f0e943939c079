// DOS and Windows path names, resolved as the program's full path and title show them
// on Windows and in the web page.
// Pure and free of Windows types, so that it builds and is tested everywhere.
#pragma once
#include <string>
#include <string_view>

#include "platform/bytes.h"

namespace platform::dos_paths {

// True when the name begins with a drive and a colon ("D:", "d:texte").
bool names_drive(std::string_view name);

// The fully qualified, upper-cased form of a name, given the current directory of the
// drive the name is on ("C:\TEXTE", "C:\", or "\\SERVER\SHARE\DIR" for a network
// directory). "/" counts as "\"; "." components are dropped and ".." removes the one
// before it, never climbing above the drive's root or a network name's share.
std::string resolve(std::string_view name, std::string_view directory);

// How a shortened full path begins: its drive, then "\...".
ByteString shortened_head(std::string_view full_path);

} // namespace platform::dos_paths
