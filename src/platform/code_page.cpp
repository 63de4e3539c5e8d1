/*
 * Converts text between the code page's bytes and UTF-8. Going out, each byte becomes the
 * character of its glyph; coming back, each character is decoded and looked up in a reverse table
 * built from the same glyphs. The way back stops at the first character that has no byte.
 */
#include "platform/code_page.h"

#include <cstdint>
#include <unordered_map>

#include "platform/cp437_glyphs.h"

namespace {

// Byte 255 gets the no-break space, so that it does not come back as the plain space of byte 32.
constexpr char32_t kByte255 = 0x00A0;
constexpr char32_t kNotUtf8 = 0xFFFD;

// The byte each character above U+007F stands for.
const std::unordered_map<char32_t, uint8_t>& bytes_of_characters() {
  // Built once, on the first call. Byte 0 is left out, so no character turns into it.
  static const std::unordered_map<char32_t, uint8_t> table = [] {
    std::unordered_map<char32_t, uint8_t> built;
    for (int byte = 1; byte <= 0xFF; ++byte) {
      char32_t c = code_page_character(static_cast<uint8_t>(byte));
      if (c >= 0x80) built.emplace(c, static_cast<uint8_t>(byte));
    }
    return built;
  }();
  return table;
}

// The character at `at`, moving `at` past it; kNotUtf8 for a malformed or
// overlong sequence.
char32_t next_character(std::string_view utf8, size_t& at) {
  auto lead = static_cast<uint8_t>(utf8[at++]);
  if (lead < 0x80) return lead;
  int length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (length == 0) return kNotUtf8;
  // Keeps the payload bits of the lead byte: for C3 A9 the mask is 0x1F, leaving 3, and 3 << 6 |
  // 0x29 gives U+00E9.
  char32_t c = lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    if (at >= utf8.size() || (static_cast<uint8_t>(utf8[at]) & 0xC0) != 0x80) return kNotUtf8;
    c = c << 6 | (static_cast<uint8_t>(utf8[at++]) & 0x3F);
  }
  // Indexed by length: E0 82 A9 decodes to 0xA9, below 0x800, so it is refused as overlong.
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  return c < kSmallest[length] ? kNotUtf8 : c;
}

}  // namespace

char32_t code_page_character(uint8_t byte) { return byte == 0xFF ? kByte255 : glyph_code_point(byte); }

// Gives -1 for plain ASCII too, as the table starts at U+0080.
int code_page_byte(char32_t c) {
  const auto& table = bytes_of_characters();
  auto found = table.find(c);
  return found == table.end() ? -1 : found->second;
}

std::string utf8_of_code_page(std::string_view bytes) {
  std::string utf8;
  utf8.reserve(bytes.size());
  for (char c : bytes) {
    auto byte = static_cast<uint8_t>(c);
    if (byte == 0xFF) {
      utf8 += "\u00A0";
    } else {
      utf8 += glyph_utf8(byte);
    }
  }
  return utf8;
}

// Control characters are refused, line feeds and tabs included, so the text must be split into
// lines beforehand. On failure `bytes` holds what was converted before the bad character.
bool code_page_of_utf8(std::string_view utf8, std::string& bytes, char32_t& bad) {
  bytes.clear();
  for (size_t at = 0; at < utf8.size();) {
    char32_t c = next_character(utf8, at);
    int byte = c >= 0x20 && c < 0x7F ? static_cast<int>(c) : c >= 0x80 ? code_page_byte(c) : -1;
    if (byte < 0) {
      bad = c;
      return false;
    }
    bytes += static_cast<char>(byte);
  }
  return true;
}
