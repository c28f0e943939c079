#include "platform/terminal.h"

#include <csignal>

#include "platform/windows/win32.h"

// Ctrl+Break, a closed window and every crash hand the console back first.
namespace platform::terminal {
namespace {

// Room on the stack for handing the console back after a stack overflow.
constexpr ULONG stack_kept_for_crash = 32 * 1024;

LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;

// Ctrl+Break, and Ctrl+C while the console still handles it; closing the window too.
BOOL WINAPI on_control(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        break_off();
    default:
        return FALSE;
    }
}

// An access violation or any other unhandled exception: the console first, then the
// exception takes its course, through the filter that was there before.
LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* exception) {
    restore();
    return previous_filter != nullptr ? previous_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

// abort(), and std::terminate through it: the console first, then the default action.
void on_abort(int) {
    restore();
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

} // namespace

// Also makes sure an unhandled exception, a stack overflow too, finds room to hand the
// console back before the program ends.
void install_signal_handlers() {
    ::SetConsoleCtrlHandler(on_control, TRUE);
    ULONG kept = stack_kept_for_crash;
    ::SetThreadStackGuarantee(&kept);
    previous_filter = ::SetUnhandledExceptionFilter(on_unhandled_exception);
    std::signal(SIGABRT, on_abort);
}

} // namespace platform::terminal
