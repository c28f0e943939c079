// The file system: directory-entry attributes, one file open for sequential
// reading, the status of the last file operation, and full paths.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/bytes.h"

namespace platform {

// A file name from the command line: its CP437 form for the screen and the
// reports, and the user's own bytes for the file system.
struct FileName {
    ByteString shown;
    const char* native = "";
};

} // namespace platform

namespace platform::files {

constexpr unsigned char attribute_volume_label = 0x08;
constexpr unsigned char attribute_directory = 0x10;

// The attribute byte of a directory entry; false when the name cannot be found.
bool attributes(const char* name, unsigned char& attribute);

// Opens the named file read-only, for sequential reading; sets the status.
void open_for_reading(const char* name);

// Bytes after those a read gives that may be read too; their values mean nothing.
constexpr std::size_t readable_past_end = 32;

// What a read gives: count bytes at `bytes`, left where the system put them, valid until
// the next read or close; count is 0 at the end and -1 on a failure.
struct ReadBytes {
    const char* bytes;
    long count;
};

// Reads up to capacity bytes; sets the status. The system is read 16 KiB at a time
// (platform/read_ahead.h); files.cpp does that for every backend.
ReadBytes read_bytes(std::size_t capacity);

// Closes the open file; sets the status.
void close();

// The status of the last file operation (0 for success); reading it resets it to 0.
int status();

// The absolute form of a name, resolved lexically against the current directory.
std::string full_path(std::string_view name);

// How a full path shortened to its tail begins: "/..." on POSIX; on Windows the
// path's drive, then "\...".
ByteString shortened_path_head(std::string_view full_path);

// What each system provides (unix_files.cpp, windows/files.cpp); files.cpp keeps the
// status and the bytes read ahead. Each call gives the system's error code in error on a
// failure, 0 when the system has none.
namespace backend {

// Opens the file for reading; false on a failure.
bool open(const char* name, int& error);

// Closes the open file; false on a failure.
bool close(int& error);

// One read from the open file, again after a signal; 0 at its end; -1 on a failure.
long read(char* buffer, std::size_t capacity, int& error);

} // namespace backend

} // namespace platform::files
