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

std::string run_time_stop_message(int number, const std::source_location& where) {
  std::string file = where.file_name();
  size_t slash = file.find_last_of('/');
  if (slash != std::string::npos) file = file.substr(slash + 1);
  return "Runtime error " + std::to_string(number) + " at " + file + ":" +
         std::to_string(where.line()) + ".";
}

void run_time_stop(int number, std::source_location where) {
  // A stop raised while the hooks run (a rescue that runs out of memory, say)
  // must not recurse: it ends at once with the first number.
  if (!stopping) {
    stopping = true;
    for (auto& hook : hooks()) hook(number);
  }
  std::string message = run_time_stop_message(number, where) + "\n";
  std::fputs(message.c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(number);
}
