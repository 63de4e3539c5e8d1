#pragma once
// The code page 437 glyphs at 8 x 16 pixels, for pictures of the screen.
// They are GNU Unifont's bitmaps of the characters the terminal shows for
// each code, converted into the program when it is built.
#include <cstdint>

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

// The glyph's 16 rows, top first; bit 7 of a row is its leftmost pixel.
const uint8_t* glyph_bitmap(uint8_t code);
