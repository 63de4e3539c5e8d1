#include "platform/terminal/terminal_control.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/terminal/key_reader.h"

std::atomic<int> terminal_resized = 0;
std::atomic<int> termination_signal = 0;

namespace {

// Alternate screen, autowrap off (so writing the bottom-right cell never
// scrolls), cursor hidden, bracketed paste on (pasted text comes marked, so
// it is never run as commands), default colours, cleared.
constexpr char kEnterBytes[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?2004h\x1b[0m\x1b[2J";
// Computed in advance so a signal handler only has to write them.
constexpr char kLeaveBytes[] = "\x1b[0m\x1b[?2004l\x1b[?25h\x1b[?7h\x1b[?1049l";
// Modes another program may have left on that the editor never sets, sent
// before the screen is taken back: insert mode, origin mode and newline mode
// (a line feed, which moves the cursor down a row, would also take it to the
// row's start) would misplace every cell drawn; a scroll region, reverse
// video, the line-drawing character set, application keys and mouse motion
// and focus reports would spoil the screen or the keys, for the editor and
// for the shell after it.
constexpr char kStrayModesOffBytes[] =
    "\x1b[4l\x1b[20l\x1b[?6l\x1b[r\x1b[?5l\x1b(B\x0f\x1b[?1l\x1b>"
    "\x1b[?1001l\x1b[?1003l\x1b[?1004l\x1b[?1005l\x1b[?1015l\x1b[?1006l\x1b[?1002l\x1b[?1000l";

// Output waits for a terminal that is slow to read in slices of this many
// milliseconds, looking for a termination request between them.
constexpr int kOutputSliceMs = 50;
// How long a frame may wait for the terminal before the rest is dropped.
constexpr int kFrameDeadlineMs = 5000;
// How long the bytes that give the terminal back may wait: a terminal that
// stopped reading must not hold the rescue up.
constexpr int kLeaveDeadlineMs = 250;

// The bytes that turn the terminal's mouse reports on, sent after the
// screen is entered; the ones that turn every form off, sent before it is
// left whenever they were on. Set before the terminal is entered.
std::array<char, 32> mouse_on_bytes{};
size_t mouse_on_length = 0;
constexpr char kMouseOffBytes[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

termios saved_settings;
volatile std::sig_atomic_t settings_saved = 0;
volatile std::sig_atomic_t screen_entered = 0;
// Set while the program is stopped by SIGTSTP with the terminal given back
// for the stop: continuing takes it again.
volatile std::sig_atomic_t entered_before_stop = 0;
// Set while another program run from the editor has the terminal: a stop
// and continue for the shell meanwhile leave it to that program, and the
// editor takes it back only when that program has ended.
volatile std::sig_atomic_t program_has_terminal = 0;
// Output goes through a descriptor of its own that never blocks, opened on
// the terminal's device; standard output stays as the shell gave it.
volatile std::sig_atomic_t output_descriptor = STDOUT_FILENO;
// A pipe's writing end the handlers of termination requests write a byte
// to, so a tick thread resting on its reading end wakes; -1 for none.
volatile std::sig_atomic_t request_wake_descriptor = -1;

constexpr std::array<int, 5> kFatalSignals = {SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE};
constexpr std::array<int, 6> kMainFlowSignals = {SIGTERM, SIGHUP, SIGINT, SIGWINCH, SIGTSTP, SIGCONT};

// Milliseconds on a clock a signal handler may read.
int64_t now_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// What a write waiting on a full terminal does when the program is asked to
// end: a frame gives up (the rescue comes first), the last words go on.
enum class OnEndRequest : uint8_t { kGiveUp, kGoOn };

// Writes without ever blocking: a full terminal is waited on in slices until
// the deadline. False when not everything was written. Safe in a handler.
bool write_within(int descriptor, const char* bytes, size_t count, int deadline_ms, OnEndRequest on_request) {
  int64_t give_up_at = now_ms() + deadline_ms;
  while (count > 0) {
    ssize_t written = ::write(descriptor, bytes, count);
    if (written > 0) {
      bytes += written;
      count -= static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno != EINTR && errno != EAGAIN) return false;
    if (on_request == OnEndRequest::kGiveUp && termination_signal != 0) return false;
    int64_t left = give_up_at - now_ms();
    if (left <= 0) return false;
    pollfd ready{descriptor, POLLOUT, 0};
    ::poll(&ready, 1, static_cast<int>(left < kOutputSliceMs ? left : kOutputSliceMs));
  }
  return true;
}

void write_raw(const char* bytes, size_t count) {
  write_within(output_descriptor, bytes, count, kLeaveDeadlineMs, OnEndRequest::kGoOn);
}

// A descriptor on the terminal's own device whose writes never block, or
// standard output when the device cannot be opened again. The device is
// opened through /proc first: finding its name (ttyname) costs more than
// all the rest of entering the screen.
int open_output() {
  constexpr int kFlags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  int descriptor = ::open("/proc/self/fd/1", kFlags);
  if (descriptor < 0) {
    const char* device = ::ttyname(STDOUT_FILENO);
    if (device != nullptr) descriptor = ::open(device, kFlags);
  }
  return descriptor < 0 ? STDOUT_FILENO : descriptor;
}

termios raw_settings(termios settings) {
  settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  settings.c_cflag |= CS8;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

// The screen and, where asked for, the mouse reports, in one write: each
// write to a terminal costs about as much as a small frame.
void enter_screen() {
  std::array<char, sizeof kEnterBytes - 1 + std::tuple_size_v<decltype(mouse_on_bytes)>> bytes{};
  char* end = std::copy_n(kEnterBytes, sizeof kEnterBytes - 1, bytes.data());
  end = std::copy_n(mouse_on_bytes.data(), mouse_on_length, end);
  write_raw(bytes.data(), static_cast<size_t>(end - bytes.data()));
}

void leave_async() {
  if (screen_entered) {
    if (mouse_on_length > 0) write_raw(kMouseOffBytes, sizeof kMouseOffBytes - 1);
    write_raw(kLeaveBytes, sizeof kLeaveBytes - 1);
    screen_entered = 0;
  }
  if (settings_saved) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
    settings_saved = 0;
  }
}

void on_fatal_signal(int signal) { terminal_die_by_signal(signal); }

// Lets the next `signal` have its default action in this thread.
void take_default_action(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void set_handler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a wait in poll wakes up to see the flag
  ::sigaction(signal, &action, nullptr);
}

void enter_raw_mode() {
  termios raw = raw_settings(saved_settings);
  if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0) settings_saved = 1;
}

// Gives the terminal back in the state the shell gave it, remembering
// whether the editor's screen was up. The one way the terminal is handed
// to anything else: a stop for the shell and another program run from the
// editor both come through here. Safe in a signal handler.
void hand_over_async() {
  key_reader_pause();
  entered_before_stop = screen_entered;
  leave_async();
}

// Who had the terminal while the editor did not.
enum class HandedTo : uint8_t {
  kShell,    // a stop: the author may have changed the settings meanwhile
  kProgram,  // a program run from the editor: whatever it left is its own
};

// Takes the terminal back after a hand-over: raw mode and the alternate
// screen again (the raw mode's flush drops what was typed meanwhile), and
// everything drawn anew, since something else used the terminal. After a
// program the settings the shell gave stay the ones the editor gives back
// at its end, however that program left them. Once the program is asked to
// end the window may be gone: it stays handed over. Safe in a signal
// handler.
void take_back_async(HandedTo handed_to) {
  if (entered_before_stop && termination_signal == 0) {
    entered_before_stop = 0;
    if (handed_to == HandedTo::kProgram || ::tcgetattr(STDIN_FILENO, &saved_settings) == 0) enter_raw_mode();
    write_raw(kStrayModesOffBytes, sizeof kStrayModesOffBytes - 1);
    enter_screen();
    screen_entered = 1;
  } else if (settings_saved) {
    // Stopped by SIGSTOP, which cannot be caught: the shell may have put
    // its own modes back.
    termios raw = raw_settings(saved_settings);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  terminal_resized = 1;
  key_reader_resume();
}

// Stopped from outside (Ctrl-Z in a shell that has it, kill -TSTP): the
// terminal goes back to the shell, then the stop itself happens with the
// default action.
void stop_for_the_shell() {
  int saved_errno = errno;
  if (!program_has_terminal) hand_over_async();
  take_default_action(SIGTSTP);
  ::raise(SIGTSTP);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  errno = saved_errno;
}

void continue_after_stop() {
  int saved_errno = errno;
  if (!program_has_terminal) take_back_async(HandedTo::kShell);
  errno = saved_errno;
}

void on_main_flow_signal(int signal) {
  switch (signal) {
    case SIGWINCH: terminal_resized = 1; return;
    case SIGTSTP:
      stop_for_the_shell();
      set_handler(SIGTSTP, on_main_flow_signal);
      return;
    case SIGCONT: continue_after_stop(); return;
    default: break;
  }
  // The first request is the one carried out; any later one (the shell and
  // the kernel each pass a hang-up on, and a closed terminal reads as its
  // end too) is the same request again, so the rescue under way runs to
  // its end.
  int none = 0;
  termination_signal.compare_exchange_strong(none, signal);
  int wake = request_wake_descriptor;
  if (wake >= 0) {
    int saved_errno = errno;
    [[maybe_unused]] ssize_t written = ::write(wake, "", 1);
    errno = saved_errno;
  }
}

}  // namespace

void terminal_enter() {
  if (output_descriptor == STDOUT_FILENO) output_descriptor = open_output();
  if (!settings_saved && ::tcgetattr(STDIN_FILENO, &saved_settings) == 0) enter_raw_mode();
  if (!screen_entered) {
    enter_screen();
    screen_entered = 1;
  }
}

// The bytes are in place before their length says so: a signal handler
// may read them at any moment.
void terminal_set_mouse_reporting(std::string_view on_bytes) {
  size_t length = std::min(on_bytes.size(), mouse_on_bytes.size());
  mouse_on_length = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::copy_n(on_bytes.data(), length, mouse_on_bytes.begin());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  mouse_on_length = length;
}

void terminal_leave() { leave_async(); }
namespace {

// A stop or continue that came between the hand-over and its flag would
// take the terminal from under the one or the other: they wait until both
// are done.
class StopsHeld {
 public:
  StopsHeld() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTSTP);
    sigaddset(&stops, SIGCONT);
    ::pthread_sigmask(SIG_BLOCK, &stops, &before_);
  }
  ~StopsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  StopsHeld(const StopsHeld&) = delete;
  StopsHeld& operator=(const StopsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

void terminal_hand_over() {
  StopsHeld held;
  hand_over_async();
  program_has_terminal = 1;
}

void terminal_take_back() {
  StopsHeld held;
  program_has_terminal = 0;
  take_back_async(HandedTo::kProgram);
}
void terminal_leave_from_signal() { leave_async(); }

bool terminal_write(const char* bytes, size_t count) {
  return write_within(output_descriptor, bytes, count, kFrameDeadlineMs, OnEndRequest::kGiveUp);
}

bool terminal_size(int& columns, int& rows) {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

void terminal_wake_on_request(int descriptor) { request_wake_descriptor = descriptor; }

void terminal_install_signal_handlers() {
  for (int signal : kFatalSignals) set_handler(signal, on_fatal_signal);
  for (int signal : kMainFlowSignals) set_handler(signal, on_main_flow_signal);
}

void terminal_block_signals(MainFlowSignals signals) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kMainFlowSignals) sigaddset(&set, signal);
  ::pthread_sigmask(signals == MainFlowSignals::kBlocked ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

void terminal_die_by_signal(int signal) {
  leave_async();
  take_default_action(signal);
  // Sent to the process, not the thread: a helper thread that blocks the
  // signal still takes the whole program down through the main thread.
  ::kill(::getpid(), signal);
  ::raise(signal);
  std::_Exit(128 + signal);
}
