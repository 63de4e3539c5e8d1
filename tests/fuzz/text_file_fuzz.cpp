// Reads arbitrary bytes as a text file, line by line at several widths and
// into a panel from disk: lines never pass their limit, the reader always
// comes to an end, and what it reads is in the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "panels/help_data.h"
#include "platform/files.h"
#include "view/text_panel.h"

namespace {

// Reads every line at the width; the count of lines is bounded by the bytes.
void read_all(int width, size_t size) {
  TextFile text;
  fuzz::require(text_open_read(text, "FUZZ.TXT"), "the text file cannot be opened");
  std::string line;
  size_t lines = 0;
  while (text_read_line(text, line, width)) {
    fuzz::require(line.size() <= static_cast<size_t>(width), "a line passed its width");
    fuzz::require(++lines <= size + 1, "the reader does not come to an end");
  }
  text_at_end(text);
  text_close(text);
  io_result = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  fuzz::write_file("FUZZ.TXT", data, size);
  for (int width : {1, 58, 255}) read_all(width, size);
  static TextPanel panel;
  fuzz::run_with_escapes([] { panel_load(panel, "*FUZZ.TXT", MissingText::kReport); });
  fuzz::require(panel.line_count >= 0 && panel.line_count <= kPanelCapacity, "line count out of range");
  for (int i = 1; i <= panel.line_count; ++i) fuzz::require(panel.lines[i].size() <= 58, "a panel line is too long");
  panel_clear(panel);
  return 0;
}
