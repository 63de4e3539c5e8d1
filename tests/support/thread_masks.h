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

// The signals blocked by every thread of this process that is not in
// `before` (a sanitizer's own thread, say), from /proc (a mask in
// hexadecimal per thread).
inline std::vector<uint64_t> other_threads_blocked(const std::set<std::string>& before) {
  std::vector<uint64_t> masks;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (before.count(task.path().filename().string()) != 0) continue;
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("SigBlk:", 0) == 0) masks.push_back(std::stoull(line.substr(7), nullptr, 16));
    }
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
