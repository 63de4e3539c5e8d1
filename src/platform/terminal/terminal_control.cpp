#include "platform/terminal/terminal_control.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

volatile std::sig_atomic_t terminal_resized = 0;
volatile std::sig_atomic_t termination_signal = 0;

namespace {

// Alternate screen, autowrap off (so writing the bottom-right cell never
// scrolls), cursor hidden, default colours, cleared.
constexpr char kEnterBytes[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
// Computed in advance so a signal handler only has to write them.
constexpr char kLeaveBytes[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";

termios saved_settings;
volatile std::sig_atomic_t settings_saved = 0;
volatile std::sig_atomic_t screen_entered = 0;

constexpr std::array<int, 5> kFatalSignals = {SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE};
constexpr std::array<int, 4> kMainFlowSignals = {SIGTERM, SIGHUP, SIGINT, SIGWINCH};

void write_raw(const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t written = ::write(STDOUT_FILENO, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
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

void leave_async() {
  if (screen_entered) {
    write_raw(kLeaveBytes, sizeof kLeaveBytes - 1);
    screen_entered = 0;
  }
  if (settings_saved) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
    settings_saved = 0;
  }
}

void on_fatal_signal(int signal) { terminal_die_by_signal(signal); }

void on_main_flow_signal(int signal) {
  if (signal == SIGWINCH) {
    terminal_resized = 1;
    return;
  }
  // Asked twice: the main flow had its chance.
  if (termination_signal != 0) terminal_die_by_signal(signal);
  termination_signal = signal;
}

void set_handler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a wait in poll wakes up to see the flag
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

void terminal_enter() {
  if (!settings_saved && ::tcgetattr(STDIN_FILENO, &saved_settings) == 0) {
    termios raw = raw_settings(saved_settings);
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0) settings_saved = 1;
  }
  if (!screen_entered) {
    write_raw(kEnterBytes, sizeof kEnterBytes - 1);
    screen_entered = 1;
  }
}

void terminal_leave() { leave_async(); }
void terminal_leave_from_signal() { leave_async(); }

void terminal_write(const char* bytes, size_t count) { write_raw(bytes, count); }

bool terminal_size(int& columns, int& rows) {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

void terminal_install_signal_handlers() {
  for (int signal : kFatalSignals) set_handler(signal, on_fatal_signal);
  for (int signal : kMainFlowSignals) set_handler(signal, on_main_flow_signal);
}

void terminal_block_signals(bool blocked) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kMainFlowSignals) sigaddset(&set, signal);
  ::pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

void terminal_die_by_signal(int signal) {
  leave_async();
  ::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  // Sent to the process, not the thread: a helper thread that blocks the
  // signal still takes the whole program down through the main thread.
  ::kill(::getpid(), signal);
  ::raise(signal);
  std::_Exit(128 + signal);
}
