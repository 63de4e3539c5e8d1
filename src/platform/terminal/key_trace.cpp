#include "platform/terminal/key_trace.h"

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
  if (path != nullptr && *path != '\0') trace = std::fopen(path, "a");
}

void key_trace_record(const std::vector<uint8_t>& pc_bytes, bool shift) {
  if (trace == nullptr || pc_bytes.empty()) return;
  // A prefixed key reads as its scan code with bit 7 set, as the input
  // layer records it.
  int code = pc_bytes.size() >= 2 && pc_bytes[0] <= 2 ? (pc_bytes[1] | 0x80) : pc_bytes[0];
  std::fprintf(trace, "key=%d shift=%d\n", code, shift ? 1 : 0);
  std::fflush(trace);
}
