#pragma once
// The program's terminal itself: raw mode and the alternate screen entered
// in one place and left on every way out, the window size, and the signals
// that end the program or resize the window.
#include <atomic>
#include <csignal>
#include <cstddef>
#include <string_view>

// Saves the terminal's settings, then enters raw mode (no signal, flow
// control, literal-next or discard keys; no output processing), the
// alternate screen with autowrap off and the cursor hidden, and clears it.
// Without a terminal on stdin only the screen bytes are sent.
void terminal_enter();
// The bytes that turn the terminal's mouse reports on (empty: none), sent
// whenever the screen is entered; every form of reporting is turned off
// again on each way out. Set before terminal_enter; set again while the
// screen is entered, the caller sends the new bytes itself.
void terminal_set_mouse_reporting(std::string_view on_bytes);
// Leaves what terminal_enter set up: colours, cursor, autowrap, the main
// screen and the saved settings. Safe to call more than once.
void terminal_leave();
// The same, from a signal handler: only async-signal-safe calls.
void terminal_leave_from_signal();
// Gives the terminal back as terminal_leave does, for a while: a stop for
// the shell (SIGTSTP) and a program run from the editor both hand it over
// here, and take it back with terminal_take_back, which enters raw mode and
// the screen again (unless the program is being asked to end), drops what
// was typed meanwhile and sets `terminal_resized` so that everything is
// drawn anew. Anything that reads the terminal pauses between the two.
void terminal_hand_over();
void terminal_take_back();

// Writes the bytes to the terminal without ever blocking: a terminal that
// stops reading is waited on for a few seconds at most, and not at all once
// a termination request is pending. False when not all bytes were written
// (the terminal then shows a broken frame and needs everything again).
bool terminal_write(const char* bytes, size_t count);
// The window size in cells; false when it cannot be read.
bool terminal_size(int& columns, int& rows);

// Installs the handlers: fatal signals restore the terminal and die with
// their default action; SIGWINCH sets `terminal_resized`; SIGTERM, SIGHUP
// and SIGINT set `termination_signal` for the main flow, the first one
// only: later ones change nothing, so that nothing but SIGKILL cuts a
// rescue short. SIGTSTP gives the terminal back before the program stops;
// SIGCONT takes it again and sets `terminal_resized` so that everything is
// drawn anew.
void terminal_install_signal_handlers();
// A descriptor (a pipe's writing end, non-blocking) that a termination
// request writes a byte to, for a thread resting on its other end; -1 for
// none.
void terminal_wake_on_request(int descriptor);
// Whether the calling thread takes the signals the main flow handles.
enum class MainFlowSignals : uint8_t { kBlocked, kTaken };
// Blocks or unblocks the signals of the main flow in the calling thread,
// so helper threads started while they are blocked never take them.
void terminal_block_signals(MainFlowSignals signals);
// Restores the terminal and ends the program with the default action of
// `signal`, from any thread.
[[noreturn]] void terminal_die_by_signal(int signal);

// Atomics rather than sig_atomic_t: a handler on the main flow sets them
// and the tick thread reads them, and sig_atomic_t is safe only within one
// thread.
static_assert(std::atomic<int>::is_always_lock_free, "the flags are set from signal handlers");
extern std::atomic<int> terminal_resized;
extern std::atomic<int> termination_signal;
