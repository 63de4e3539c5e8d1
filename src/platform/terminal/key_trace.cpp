#include "platform/terminal/key_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {
std::FILE* trace = nullptr;
bool opened = false;
}  // namespace

void key_trace_open() {
  if (opened) return;
  opened = true;
  const char* path = std::getenv("MYR_KEY_TRACE");
  if (path == nullptr || *path == '\0') return;
  // Opened without waiting: a pipe nobody reads yet must not hold the
  // program before its first screen (it then simply gets no trace).
  int descriptor = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (descriptor < 0) return;
  trace = ::fdopen(descriptor, "a");
  if (trace == nullptr) ::close(descriptor);
}

void key_trace_record(const std::vector<uint8_t>& pc_bytes, bool shift) {
  if (trace == nullptr || pc_bytes.empty()) return;
  // A prefixed key reads as its scan code with bit 7 set, as the input
  // layer records it.
  int code = pc_bytes.size() >= 2 && pc_bytes[0] <= 2 ? (pc_bytes[1] | 0x80) : pc_bytes[0];
  std::fprintf(trace, "key=%d shift=%d\n", code, shift ? 1 : 0);
  std::fflush(trace);
}
