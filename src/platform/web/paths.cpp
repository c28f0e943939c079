#include "platform/files.h"

#include "platform/dos_paths.h"

namespace platform::files {
namespace {

// The page puts the chosen file into the root of the program's file system, which the
// title shows as a PC would: drive C:, its root the current directory.
constexpr std::string_view current_directory = "C:\\";

} // namespace

std::string full_path(std::string_view name) { return dos_paths::resolve(name, current_directory); }

ByteString shortened_path_head(std::string_view full_path) { return dos_paths::shortened_head(full_path); }

} // namespace platform::files
