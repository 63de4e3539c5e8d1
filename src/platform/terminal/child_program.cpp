#include "platform/terminal/child_program.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/terminal/terminal_control.h"

namespace {

// The writing end of a pipe the wait below sleeps on; -1 when none.
volatile std::sig_atomic_t child_wake_descriptor = -1;

// Wakes the wait below. The signal may be taken by any thread of the
// program that does not block it, and a child that ends just before the
// wait goes to sleep would then never interrupt it: the byte written here
// wakes it whichever thread ran the handler.
void on_child_ended(int) {
  int saved_errno = errno;
  int descriptor = child_wake_descriptor;
  if (descriptor >= 0) [[maybe_unused]] ssize_t written = ::write(descriptor, "", 1);
  errno = saved_errno;
}

// The dispositions changed for the time of the wait, and put back after.
struct SavedActions {
  struct sigaction interrupt {}, quit {}, child {};
};

SavedActions take_over_signals() {
  SavedActions saved;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &saved.interrupt);
  ::sigaction(SIGQUIT, &ignore, &saved.quit);
  struct sigaction wake {};
  wake.sa_handler = on_child_ended;
  sigemptyset(&wake.sa_mask);
  wake.sa_flags = SA_NOCLDSTOP;
  ::sigaction(SIGCHLD, &wake, &saved.child);
  return saved;
}

void give_back_signals(const SavedActions& saved) {
  ::sigaction(SIGINT, &saved.interrupt, nullptr);
  ::sigaction(SIGQUIT, &saved.quit, nullptr);
  ::sigaction(SIGCHLD, &saved.child, nullptr);
}

// The signals whose arrival ends or interrupts the wait.
sigset_t waited_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGWINCH, SIGTSTP, SIGCONT, SIGCHLD}) sigaddset(&set, signal);
  return set;
}

// In the new process: the shell starts with every signal as a shell
// expects it, whatever the editor had set.
[[noreturn]] void become_shell(const std::string& command, const sigset_t& mask) {
  for (int signal : {SIGINT, SIGQUIT, SIGCHLD, SIGPIPE}) ::signal(signal, SIG_DFL);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

// The shell outlives a program it started that a signal ends (a crash, a
// kill from elsewhere) and ends with 128 plus the signal's number, as it
// reports such an end itself: that is told as the signal it was.
constexpr int kShellSignalBase = 128;

ProgramEnd end_of(int status) {
  if (WIFSIGNALED(status)) return {ProgramEndKind::kKilled, WTERMSIG(status)};
  int code = WEXITSTATUS(status);
  if (code > kShellSignalBase && code - kShellSignalBase < NSIG) {
    return {ProgramEndKind::kKilled, code - kShellSignalBase};
  }
  return {ProgramEndKind::kExited, code};
}

// The processes descended from `ancestor`, read from /proc: each one's
// parent is the fourth field of its stat line, after the name in brackets.
std::vector<pid_t> descendants_of(pid_t ancestor) {
  std::vector<std::pair<pid_t, pid_t>> parents;  // (process, its parent)
  if (DIR* listing = ::opendir("/proc")) {
    while (const dirent* entry = ::readdir(listing)) {
      pid_t process = static_cast<pid_t>(std::atoi(entry->d_name));
      if (process <= 0) continue;
      std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
      std::string line;
      std::getline(stat, line);
      size_t name_end = line.rfind(')');
      if (name_end == std::string::npos) continue;
      std::istringstream rest(line.substr(name_end + 1));
      std::string state;
      pid_t parent = 0;
      if (rest >> state >> parent) parents.emplace_back(process, parent);
    }
    ::closedir(listing);
  }
  std::vector<pid_t> found{ancestor};
  for (size_t next = 0; next < found.size(); ++next) {
    for (const auto& [process, parent] : parents) {
      if (parent == found[next]) found.push_back(process);
    }
  }
  found.erase(found.begin());
  return found;
}

// Passes a hang-up on to the program, and to the programs it started: the
// shell does not pass one on to its own command, which would go on reading
// the terminal beside the author's shell. The programs started share the
// editor's process group; when the editor leads that group (a job of an
// interactive shell, or a terminal's first program), the whole group is hung
// up, the editor being on its way out anyway; otherwise the group is its
// caller's as well, and the shell and what descends from it are hung up one
// by one.
void hang_up(pid_t child) {
  if (::getpgrp() == ::getpid()) {
    ::killpg(::getpgrp(), SIGHUP);
    return;
  }
  std::vector<pid_t> started = descendants_of(child);
  ::kill(child, SIGHUP);
  for (pid_t process : started) ::kill(process, SIGHUP);
}

// Signals stay blocked but for the moment of each ppoll, so a request that
// comes between the check of termination_signal and the sleep still wakes
// the sleep: nothing is missed and nothing polls.
ProgramEnd wait_for(pid_t child, const sigset_t& sleeping_mask, int wake_descriptor) {
  pollfd wake{wake_descriptor, POLLIN, 0};
  for (;;) {
    int status = 0;
    pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) return end_of(status);
    if (ended < 0 && errno != EINTR) return {};
    if (termination_signal != 0) {
      hang_up(child);
      return {ProgramEndKind::kEditorEnding, termination_signal};
    }
    if (::ppoll(&wake, wake_descriptor >= 0 ? 1 : 0, nullptr, &sleeping_mask) > 0) {
      std::array<char, 64> drained;
      while (::read(wake_descriptor, drained.data(), drained.size()) > 0) {
      }
    }
  }
}

}  // namespace

ProgramEnd run_shell_command(const std::string& command) {
  std::array<int, 2> wake{-1, -1};
  if (::pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) wake = {-1, -1};
  child_wake_descriptor = wake[1];
  sigset_t waited = waited_signals();
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &waited, &before);
  SavedActions saved = take_over_signals();
  sigset_t sleeping = before;
  for (int signal : {SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT, SIGCHLD}) sigdelset(&sleeping, signal);
  ProgramEnd end;
  pid_t child = ::fork();
  if (child == 0) become_shell(command, before);
  if (child > 0) end = wait_for(child, sleeping, wake[0]);
  give_back_signals(saved);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  child_wake_descriptor = -1;
  for (int descriptor : wake) {
    if (descriptor >= 0) ::close(descriptor);
  }
  return end;
}
