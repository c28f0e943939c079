/*
 * Reads one file at a time through a single handle and status that open, read and close share. A
 * failed open or close leaves its code in the status until it is fetched, while read reports
 * through its own parameter. Names are converted to UTF-16 for Windows, and directories come back
 * as UTF-8 for dos_paths to resolve names against.
 */
#include "platform/files.h"

#include "platform/dos_paths.h"
#include "platform/windows/wide.h"
#include "platform/windows/win32.h"

namespace platform::files {
namespace {

struct OpenFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    int status = 0;
};

OpenFile file;

// Status codes in the spirit of the DOS error numbers; otherwise Windows' own.
constexpr int status_not_open = 103;
constexpr int status_read_fault = 100;
// The bits a DOS directory entry has too: read-only, hidden, system, directory, archive.
constexpr DWORD dos_attribute_bits = 0x37;

// Call it straight after the failure, before another Windows call can replace the error. A zero
// becomes 100, so that a failure never looks like success.
int last_error_status() {
    const DWORD error = ::GetLastError();
    return error != 0 ? static_cast<int>(error) : status_read_fault;
}

// The current directory of a drive, as Windows keeps one per drive; "" when unknown.
std::string drive_directory(char letter) {
    // A drive without a backslash, such as "D:", stands for the current directory on that drive.
    const wchar_t drive[] = {static_cast<wchar_t>(static_cast<unsigned char>(letter)), L':', L'\0'};
    const DWORD length = ::GetFullPathNameW(drive, 0, nullptr, nullptr);
    if (length == 0) return {};
    std::wstring path(length, L'\0');
    const DWORD written = ::GetFullPathNameW(drive, length, path.data(), nullptr);
    // The first call's length counts the closing null, the second's does not: a result that fits
    // is smaller, and anything else means the directory changed in between.
    if (written == 0 || written >= length) return {};
    return wide::to_utf8({path.data(), written});
}

std::string current_directory() {
    const DWORD length = ::GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return {};
    std::wstring path(length, L'\0');
    const DWORD written = ::GetCurrentDirectoryW(length, path.data());
    if (written == 0 || written >= length) return {};
    return wide::to_utf8({path.data(), written});
}

} // namespace

bool attributes(const char* name, unsigned char& attribute) {
    const DWORD found = ::GetFileAttributesW(wide::from_utf8(name).c_str());
    if (found == INVALID_FILE_ATTRIBUTES) return false;
    // 0x2020 becomes 0x20, for example; the mask keeps the result within one byte.
    attribute = static_cast<unsigned char>(found & dos_attribute_bits);
    return true;
}

void backend::open(const char* name) {
    // The handle is simply replaced, so a file already open has to be closed first.
    file.handle = ::CreateFileW(wide::from_utf8(name).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    file.status = file.handle == INVALID_HANDLE_VALUE ? last_error_status() : 0;
}

void backend::close() {
    if (file.handle == INVALID_HANDLE_VALUE) {
        file.status = status_not_open;
        return;
    }
    // Success leaves the status alone, so an earlier error is still there to fetch.
    if (!::CloseHandle(file.handle)) file.status = last_error_status();
    file.handle = INVALID_HANDLE_VALUE;
}

namespace backend {

// A pipe whose writer has gone is at its end.
long read(char* buffer, std::size_t capacity, int& error) {
    if (file.handle == INVALID_HANDLE_VALUE) {
        error = status_not_open;
        return -1;
    }
    DWORD count = 0;
    if (::ReadFile(file.handle, buffer, static_cast<DWORD>(capacity), &count, nullptr)) return static_cast<long>(count);
    if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
    error = last_error_status();
    return -1;
}

void set_status(int status) { file.status = status; }

} // namespace backend

int status() {
    // Fetching clears it: a second call gives 0 unless something failed in between.
    const int result = file.status;
    file.status = 0;
    return result;
}

std::string full_path(std::string_view name) {
    const std::string directory = dos_paths::names_drive(name) ? drive_directory(name[0]) : current_directory();
    return dos_paths::resolve(name, directory);
}

ByteString shortened_path_head(std::string_view full_path) { return dos_paths::shortened_head(full_path); }

} // namespace platform::files
