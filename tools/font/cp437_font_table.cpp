// Build step: writes the 256 code page 437 glyphs of GNU Unifont (8 x 16
// pixels each, in its ".hex" form "CODE:32 HEX DIGITS") as a C++ table, so
// the pictures carry the font inside the program and need no file at run
// time. The code page's Unicode characters are the ones the terminal shows.
#include <cstdio>
#include <fstream>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/cp437_glyphs.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cp437_font_table UNIFONT.HEX OUT.inc\n");
    return 2;
  }
  std::unordered_set<char32_t> wanted;
  for (int code = 0; code < 256; ++code) wanted.insert(glyph_code_point(static_cast<uint8_t>(code)));
  std::unordered_map<char32_t, std::string> bitmaps;
  std::ifstream in(argv[1]);
  std::string line;
  while (std::getline(in, line)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    char32_t point = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    std::string digits = line.substr(colon + 1);
    // Only half-width glyphs (16 rows of 8 pixels) belong on a text cell.
    if (wanted.count(point) != 0 && digits.size() == 32) bitmaps[point] = digits;
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "// Made by cp437_font_table from %s.\n", argv[1]);
  for (int code = 0; code < 256; ++code) {
    auto found = bitmaps.find(glyph_code_point(static_cast<uint8_t>(code)));
    if (found == bitmaps.end()) {
      std::fprintf(stderr, "cp437_font_table: %s has no 8 x 16 glyph for code %d\n", argv[1], code);
      std::fclose(out);
      std::remove(argv[2]);
      return 1;
    }
    std::fprintf(out, "{");
    for (int row = 0; row < 16; ++row) std::fprintf(out, "0x%s,", found->second.substr(row * 2, 2).c_str());
    std::fprintf(out, "},  // %d\n", code);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
