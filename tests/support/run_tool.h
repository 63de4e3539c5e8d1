#pragma once
// Runs the built myrtool with arguments and takes what it writes to both
// streams, with its exit status.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>

inline const std::string kToolPath = std::string(MYR_BUILD_DATA_DIR) + "/myrtool";

struct ToolOutcome {
  int status = -1;
  std::string output;
};

// `streams` picks what is taken: both by default, "2>/dev/null" for the
// standard output alone.
inline ToolOutcome run_tool(const std::string& arguments, const std::string& streams = "2>&1") {
  ToolOutcome outcome;
  // A tool that waits for ever fails its test instead of holding it up.
  FILE* pipe = popen(("timeout 20 " + kToolPath + " " + arguments + " " + streams).c_str(), "r");
  if (pipe == nullptr) return outcome;
  char chunk[256];
  while (size_t got = fread(chunk, 1, sizeof chunk, pipe)) outcome.output.append(chunk, got);
  int status = pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

inline int line_count(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }
