#include "platform/termination.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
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

namespace {
constexpr auto kTellDeadline = std::chrono::milliseconds(500);
}  // namespace

void tell_on_standard_error(std::string_view line) {
  std::string bytes = std::string(line) + "\n";
  // Standard error may share its open file with standard input and output:
  // blocking is turned off only for the moment of this write.
  int flags = ::fcntl(STDERR_FILENO, F_GETFL);
  if (flags >= 0) ::fcntl(STDERR_FILENO, F_SETFL, flags | O_NONBLOCK);
  auto give_up_at = std::chrono::steady_clock::now() + kTellDeadline;
  size_t done = 0;
  while (done < bytes.size() && std::chrono::steady_clock::now() < give_up_at) {
    ssize_t written = ::write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
    } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
      break;
    } else {
      pollfd ready{STDERR_FILENO, POLLOUT, 0};
      ::poll(&ready, 1, 20);
    }
  }
  if (flags >= 0) ::fcntl(STDERR_FILENO, F_SETFL, flags);
}
