#include "platform/run_time_stop.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
std::vector<std::function<void(int)>>& hooks() {
  static std::vector<std::function<void(int)>> list;
  return list;
}
bool stopping = false;
}  // namespace

void add_run_time_stop_hook(std::function<void(int)> hook) { hooks().push_back(std::move(hook)); }
void clear_run_time_stop_hooks() { hooks().clear(); }

std::string run_time_stop_message(int number, const char* file, int line) {
  std::string name = file;
  size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  return "Runtime error " + std::to_string(number) + " at " + name + ":" + std::to_string(line) + ".";
}

void run_time_stop(int number, const char* file, int line) {
  // A stop raised while the hooks run (a rescue that runs out of memory, say)
  // must not recurse: it ends at once with the first number.
  if (!stopping) {
    stopping = true;
    for (auto& hook : hooks()) hook(number);
  }
  std::string message = run_time_stop_message(number, file, line) + "\n";
  std::fputs(message.c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(number);
}
