#include "platform/termination.h"

#include <vector>

namespace {
std::vector<std::function<void(int)>>& hooks() {
  static std::vector<std::function<void(int)>> list;
  return list;
}
}  // namespace

void add_termination_hook(std::function<void(int signal)> hook) { hooks().push_back(std::move(hook)); }

void run_termination_hooks(int signal) {
  // Taken out first, so a hook that ends up here again runs nothing twice.
  std::vector<std::function<void(int)>> pending;
  pending.swap(hooks());
  for (auto& hook : pending) hook(signal);
}

void clear_termination_hooks() { hooks().clear(); }
