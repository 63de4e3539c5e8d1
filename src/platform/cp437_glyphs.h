#pragma once
// Code page 437 as a terminal or a page shows it: each of the 256 glyph
// codes as the UTF-8 bytes of its Unicode character. Neutral data: the
// terminal backend sends it, the text and pictures of worlds are made of it.
#include <cstdint>
#include <string_view>

// The Unicode code point shown for a glyph code. 0, 32 and 255 are blanks.
char32_t glyph_code_point(uint8_t glyph);

// The UTF-8 form of a glyph code, 1 to 3 bytes.
std::string_view glyph_utf8(uint8_t glyph);

// True when a glyph shows no ink, so its foreground colour is invisible.
bool glyph_is_blank(uint8_t glyph);
