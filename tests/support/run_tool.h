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

// Runs a shell command; its exit status and what it writes to its standard
// output.
inline ToolOutcome run_command(const std::string& command) {
  ToolOutcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char chunk[256];
  while (size_t got = fread(chunk, 1, sizeof chunk, pipe)) outcome.output.append(chunk, got);
  int status = pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// `streams` picks what is taken: both by default, "2>/dev/null" for the
// standard output alone.
inline ToolOutcome run_tool(const std::string& arguments, const std::string& streams = "2>&1") {
  // A tool that waits for ever fails its test instead of holding it up.
  return run_command("timeout 20 " + kToolPath + " " + arguments + " " + streams);
}

inline int line_count(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }
