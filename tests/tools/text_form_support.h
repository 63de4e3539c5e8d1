#pragma once
// What the tests of the text form's commands share: files of text, and the
// line and column of a place in a text, as the tool's messages name them.
#include <algorithm>
#include <string>
#include <vector>

#include "support/harness.h"

inline std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline void write_text(const std::string& name, const std::string& text) {
  write_bytes(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// "L:C" of the first place `needle` is found in `text` (moved on by `skip`
// bytes, or back to the object holding it when `skip` is negative),
// counted from 1.
inline std::string place_of(const std::string& text, const std::string& needle, int skip = 0) {
  size_t at = text.find(needle);
  if (at == std::string::npos) return "(not found)";
  at = skip < 0 ? text.rfind('{', at) : at + static_cast<size_t>(skip);
  size_t line_start = text.rfind('\n', at);
  line_start = line_start == std::string::npos ? 0 : line_start + 1;
  int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  return std::to_string(line) + ":" + std::to_string(at - line_start + 1);
}
