// Text files: lines read through a read-ahead buffer, lines written at once
// so that each line's write can be checked by its caller.
#include <string>

#include "platform/files.h"
#include "platform/files_internal.h"

using namespace files_internal;

namespace {

constexpr uint32_t kReadAhead = 4096;
constexpr int kEndOfText = 26;

// The next character without taking it; -1 at the end of the file.
int peek(TextFile& text) {
  if (text.buffer_pos >= text.buffer.size()) {
    text.buffer.resize(kReadAhead);
    uint32_t got = file_read(text.file, text.buffer.data(), kReadAhead);
    text.buffer.resize(got);
    text.buffer_pos = 0;
    if (got == 0) return -1;
  }
  return text.buffer[text.buffer_pos];
}

}  // namespace

bool text_open_read(TextFile& text, std::string_view name) {
  text = TextFile{};
  return file_open_read(text.file, name);
}

bool text_create(TextFile& text, std::string_view name, ReplaceMode mode) {
  text = TextFile{};
  text.writing = true;
  return file_create(text.file, name, mode);
}

bool text_at_end(TextFile& text) {
  if (blocked() || text.writing) return true;
  int c = peek(text);
  return c < 0 || c == kEndOfText;
}

bool text_read_line(TextFile& text, std::string& line, int max_length) {
  line.clear();
  if (text_at_end(text)) return false;
  for (int c = peek(text); c >= 0 && c != kEndOfText; c = peek(text)) {
    ++text.buffer_pos;
    if (c == 10) break;
    if (c == 13) {
      if (peek(text) == 10) ++text.buffer_pos;
      break;
    }
    if (static_cast<int>(line.size()) < max_length) line.push_back(static_cast<char>(c));
  }
  return true;
}

bool text_write_line(TextFile& text, std::string_view line) {
  std::string bytes(line);
  bytes += "\r\n";
  return file_write(text.file, reinterpret_cast<const uint8_t*>(bytes.data()),
                    static_cast<uint32_t>(bytes.size()));
}

void text_close(TextFile& text) {
  file_close(text.file);
  text = TextFile{};
}
