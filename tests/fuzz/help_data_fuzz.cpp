// Reads arbitrary bytes as the help data file: its index, then every entry
// it names and a name it lacks. Nothing may be read outside the file, and
// the panel must keep within its limits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <algorithm>

#include "fuzz_support.h"
#include "panels/help_data.h"
#include "view/text_panel.h"

namespace {

void check_panel(const TextPanel& panel) {
  fuzz::require(panel.line_count >= 0 && panel.line_count <= kPanelCapacity, "line count out of range");
  for (int i = 1; i <= panel.line_count; ++i) {
    fuzz::require(panel.lines[i].size() <= 58, "a line is longer than a panel line");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  fuzz::write_file("FUZZ.DAT", data, size);
  // The index is always decoded from a whole block of 412 bytes; a shorter
  // file never reaches the decoder, its read fails first.
  std::vector<uint8_t> block(data, data + std::min<size_t>(size, kDataIndexSize));
  block.resize(kDataIndexSize, 0);
  DataFileIndex decoded = decode_data_index(block.data(), static_cast<uint32_t>(size));
  fuzz::require(decoded.entry_count >= -1 && decoded.entry_count <= kMaxDataEntries, "entry count out of range");
  data_index_reset();
  data_file_name = "FUZZ.DAT";
  static TextPanel panel;
  int entries = decoded.entry_count > 0 ? decoded.entry_count : 0;
  for (int i = 0; i <= entries; ++i) {
    std::string name = i < entries ? decoded.entry_names[i] : std::string("NOSUCH.HLP");
    fuzz::run_with_escapes([&] { panel_load(panel, name, MissingText::kQuiet); });
    check_panel(panel);
    panel_clear(panel);
  }
  return 0;
}
