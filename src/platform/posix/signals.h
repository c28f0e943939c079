// The POSIX backend's signals: Ctrl+C and the signals that end the program hand the
// terminal back first; those of the full screen (resize, stop, continue) are noted for
// the key wait, which a handler wakes through a pipe.
#pragma once

namespace platform::posix::signals {

// Installs the handlers of Ctrl+C and of every signal that ends the program, on a stack
// of their own, and makes the wake pipe. Once, at start.
void install();

// Installs the handlers of the full screen's signals: resize, stop and continue.
void install_full_screen();

// While set (the screen is shown), a stop (SIGTSTP) is left to the key wait, which hands
// the terminal back first; otherwise the process stops at once. Clearing it acts on a stop
// that was left to the key wait and not taken yet. Async-signal-safe.
void defer_stops(bool deferred);

enum class Event { none, stop_requested, continued, resized };

// The next event a handler has noted, stops first, then continues, then resizes; each once.
Event take_event();

// Forgets a continue noted so far: the terminal has just been taken again.
void forget_continued();

// The read end of the wake pipe, readable after a handler noted an event; -1 when there is none.
int wake_descriptor();
// Empties the wake pipe.
void drain_wake();

// Stops the process as SIGTSTP does by default, and returns when it is continued.
void stop_now();

} // namespace platform::posix::signals
