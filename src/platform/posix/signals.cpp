#include "platform/posix/signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/unix_descriptors.h"
#include "platform/terminal.h"

namespace platform::posix::signals {
namespace {

constexpr int no_descriptor = -1;

// Every signal whose default action ends the process. Each hands the terminal back and is
// raised again with that action, so that the parent learns which signal ended the program
// and a core is still dumped where one would be.
constexpr int fatal_signals[] = {SIGQUIT, SIGABRT,   SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP, SIGSYS,  SIGUSR1,
                                 SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE, SIGTERM, SIGHUP};

// What the handlers note for the key wait.
struct Noted {
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t continued = 0;
    volatile sig_atomic_t stop_requested = 0;
    volatile sig_atomic_t stops_deferred = 0;
    int wake_pipe[2] = {no_descriptor, no_descriptor}; // the handlers wake the key wait through it
};

Noted noted;

// Handlers run on a stack of their own, so that a crash by stack overflow still hands the
// terminal back.
constexpr std::size_t signal_stack_size = 65536;
alignas(16) char signal_stack[signal_stack_size];

void wake() {
    const int saved_errno = errno;
    const char byte = 0;
    if (noted.wake_pipe[1] >= 0) [[maybe_unused]] auto ignored = ::write(noted.wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

struct sigaction handler_action(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK; // and no SA_RESTART: a blocking call returns and sees the event
    return action;
}

void install_handler(int signal_number, void (*handler)(int)) {
    const struct sigaction action = handler_action(handler);
    ::sigaction(signal_number, &action, nullptr);
}

// A signal ignored at start (nohup, a shell's background job) stays ignored.
void install_unless_ignored(int signal_number, void (*handler)(int)) {
    struct sigaction found {};
    if (::sigaction(signal_number, nullptr, &found) == 0 && found.sa_handler == SIG_IGN) return;
    install_handler(signal_number, handler);
}

// install_unless_ignored, one call a signal: the handler goes in at once and an ignored
// signal gets its SIG_IGN back. The caller holds all signals off meanwhile, so that none
// comes to the handler while it is ignored; one that came stays pending for the handler,
// and an ignored one is dropped when SIG_IGN is set again.
void install_unless_ignored_held(int signal_number, void (*handler)(int)) {
    const struct sigaction action = handler_action(handler);
    struct sigaction found {};
    if (::sigaction(signal_number, &action, &found) == 0 && found.sa_handler == SIG_IGN)
        ::sigaction(signal_number, &found, nullptr);
}

// Raises the signal with its default action, from its own handler too.
void raise_by_default(int signal_number) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal_number);
}

void on_interrupt(int) { terminal::break_off(); }

void on_fatal(int signal_number) {
    terminal::restore();
    raise_by_default(signal_number);
}

void on_resize(int) {
    noted.resized = 1;
    wake();
}

// With the screen shown, the key wait hands the terminal back before stopping.
void on_stop(int) {
    if (!noted.stops_deferred) {
        stop_now();
        return;
    }
    noted.stop_requested = 1;
    wake();
}

void on_continue(int) {
    noted.continued = 1;
    wake();
}

void make_wake_pipe() {
    if (noted.wake_pipe[0] >= 0 || ::pipe2(noted.wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
    for (int& end : noted.wake_pipe) end = descriptors::above_standard(end);
}

// True once: the flag was set, and is cleared.
bool take(volatile sig_atomic_t& flag) {
    if (!flag) return false;
    flag = 0;
    return true;
}

} // namespace

void install() {
    // The handlers go in with every signal held off: a Ctrl+C that comes meanwhile waits
    // for its handler instead of ending the run unseen.
    stack_t stack{};
    stack.ss_sp = signal_stack;
    stack.ss_size = signal_stack_size;
    ::sigaltstack(&stack, nullptr);
    sigset_t all, before;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before);
    install_unless_ignored_held(SIGINT, on_interrupt);
    for (int signal_number : fatal_signals) install_unless_ignored_held(signal_number, on_fatal);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    make_wake_pipe();
}

void install_full_screen() {
    install_handler(SIGWINCH, on_resize);
    install_handler(SIGCONT, on_continue);
    install_unless_ignored(SIGTSTP, on_stop);
}

void defer_stops(bool deferred) {
    noted.stops_deferred = deferred ? 1 : 0;
    // A stop noted for the key wait that it will not take now (it came while the terminal
    // was being handed back): the terminal is the shell's again, so stop at once. One that
    // comes from here on stops in its handler.
    if (!deferred && take(noted.stop_requested)) stop_now();
}

Event take_event() {
    if (take(noted.stop_requested)) return Event::stop_requested;
    if (take(noted.continued)) return Event::continued;
    if (take(noted.resized)) return Event::resized;
    return Event::none;
}

void forget_continued() { noted.continued = 0; }

int wake_descriptor() { return noted.wake_pipe[0]; }

void drain_wake() {
    char drained[64];
    while (::read(noted.wake_pipe[0], drained, sizeof drained) > 0) {
    }
}

void stop_now() {
    const int saved_errno = errno;
    raise_by_default(SIGTSTP);
    install_handler(SIGTSTP, on_stop);
    errno = saved_errno;
}

} // namespace platform::posix::signals
