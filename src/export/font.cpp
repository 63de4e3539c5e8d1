/*
 * Hands out pointers into a constant table built into the program.
 */
#include "export/font.h"

namespace {

constexpr uint8_t kFont[256][kGlyphHeight] = {
#include "cp437_font.inc"
};

}  // namespace

const uint8_t* glyph_bitmap(uint8_t code) { return kFont[code]; }
