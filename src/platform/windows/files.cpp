/*
 * Opens, reads and closes one file at a time through a single shared handle, so close must come
 * before the next open. Names go to Windows as UTF-16, and directories come back as UTF-8. Full
 * paths are resolved against the current directory of the drive named, or the process's own when
 * the name has no drive.
 */
#include "platform/files.h"

#include "platform/dos_paths.h"
#include "platform/windows/wide.h"
#include "platform/windows/win32.h"

namespace platform::files {
namespace {

HANDLE file = INVALID_HANDLE_VALUE; // the open file's

// The bits a DOS directory entry has too: read-only, hidden, system, directory, archive.
constexpr DWORD dos_attribute_bits = 0x37;

int last_error() { return static_cast<int>(::GetLastError()); }

// The current directory of a drive, as Windows keeps one per drive; "" when unknown.
std::string drive_directory(char letter) {
    const wchar_t drive[] = {static_cast<wchar_t>(static_cast<unsigned char>(letter)), L':', L'\0'};
    const DWORD length = ::GetFullPathNameW(drive, 0, nullptr, nullptr);
    if (length == 0) return {};
    // The first call counts the terminating null, the second does not: for C:\DOS they return 7
    // and 6. A second result of 7 or more means the directory changed in between and did not fit.
    std::wstring path(length, L'\0');
    const DWORD written = ::GetFullPathNameW(drive, length, path.data(), nullptr);
    if (written == 0 || written >= length) return {};
    return windows::wide::to_utf8({path.data(), written});
}

std::string current_directory() {
    const DWORD length = ::GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return {};
    std::wstring path(length, L'\0');
    const DWORD written = ::GetCurrentDirectoryW(length, path.data());
    if (written == 0 || written >= length) return {};
    return windows::wide::to_utf8({path.data(), written});
}

} // namespace

bool attributes(const char* name, unsigned char& attribute) {
    const DWORD found = ::GetFileAttributesW(windows::wide::from_utf8(name).c_str());
    if (found == INVALID_FILE_ATTRIBUTES) return false;
    // The mask also makes the value fit a byte: 0x820 becomes 0x20.
    attribute = static_cast<unsigned char>(found & dos_attribute_bits);
    return true;
}

namespace backend {

bool open(const char* name, int& error) {
    file = ::CreateFileW(windows::wide::from_utf8(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    // Taken before any other call can replace it; it tells something only when the open failed.
    error = last_error();
    return file != INVALID_HANDLE_VALUE;
}

bool close(int& error) {
    const bool closed = ::CloseHandle(file) != 0;
    error = last_error();
    file = INVALID_HANDLE_VALUE;
    return closed;
}

// A pipe whose writer has gone is at its end.
long read(char* buffer, std::size_t capacity, int& error) {
    DWORD count = 0;
    if (::ReadFile(file, buffer, static_cast<DWORD>(capacity), &count, nullptr)) return static_cast<long>(count);
    // Returns 0 as at a file's end and leaves error untouched; only -1 comes with an error code.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
    error = last_error();
    return -1;
}

} // namespace backend

std::string full_path(std::string_view name) {
    const std::string directory = dos_paths::names_drive(name) ? drive_directory(name[0]) : current_directory();
    return dos_paths::resolve(name, directory);
}

ByteString shortened_path_head(std::string_view full_path) { return dos_paths::shortened_head(full_path); }

} // namespace platform::files
