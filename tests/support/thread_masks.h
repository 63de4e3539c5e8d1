#pragma once
// What the threads of the test's own process block, read from /proc, for
// the tests that a helper thread takes none of the program's signals.

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

// The threads of this process, by their ids in /proc.
inline std::set<std::string> thread_ids() {
  std::set<std::string> ids;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    ids.insert(task.path().filename().string());
  }
  return ids;
}

// The signals the thread of /proc's `task` folder blocks (a mask in
// hexadecimal), if it can still be read.
inline void add_blocked(const std::filesystem::path& task, std::vector<uint64_t>& masks) {
  std::ifstream status(task / "status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigBlk:", 0) == 0) masks.push_back(std::stoull(line.substr(7), nullptr, 16));
  }
}

// The signals blocked by every thread of this process that is not in
// `before` (a sanitizer's own thread, say).
inline std::vector<uint64_t> other_threads_blocked(const std::set<std::string>& before) {
  std::vector<uint64_t> masks;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (before.count(task.path().filename().string()) == 0) add_blocked(task.path(), masks);
  }
  return masks;
}

// The signals blocked by every thread of this process named `name`.
inline std::vector<uint64_t> named_threads_blocked(const std::string& name) {
  std::vector<uint64_t> masks;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) add_blocked(task.path(), masks);
  }
  return masks;
}

// The signals the main flow handles that `mask` leaves unblocked.
inline std::vector<int> main_flow_signals_taken(uint64_t mask) {
  std::vector<int> taken;
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGWINCH, SIGTSTP, SIGCONT, SIGCHLD}) {
    if ((mask & (uint64_t{1} << (signal - 1))) == 0) taken.push_back(signal);
  }
  return taken;
}
