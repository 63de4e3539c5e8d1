#pragma once
// The 16 PC text colours as red, green and blue: neutral data that the
// terminal backend sends and the pictures of worlds are drawn in.
#include <array>
#include <cstdint>

struct RgbColour {
  uint8_t red, green, blue;
};

constexpr int kPcColourCount = 16;

struct PaletteRow {
  int number;
  RgbColour rgb;
};

constexpr std::array<PaletteRow, kPcColourCount> kPcPalette = {{
    {.number = 0, .rgb = {0x00, 0x00, 0x00}},   // black
    {.number = 1, .rgb = {0x00, 0x00, 0xAA}},   // blue
    {.number = 2, .rgb = {0x00, 0xAA, 0x00}},   // green
    {.number = 3, .rgb = {0x00, 0xAA, 0xAA}},   // cyan
    {.number = 4, .rgb = {0xAA, 0x00, 0x00}},   // red
    {.number = 5, .rgb = {0xAA, 0x00, 0xAA}},   // magenta
    {.number = 6, .rgb = {0xAA, 0x55, 0x00}},   // brown
    {.number = 7, .rgb = {0xAA, 0xAA, 0xAA}},   // light grey
    {.number = 8, .rgb = {0x55, 0x55, 0x55}},   // dark grey
    {.number = 9, .rgb = {0x55, 0x55, 0xFF}},   // light blue
    {.number = 10, .rgb = {0x55, 0xFF, 0x55}},  // light green
    {.number = 11, .rgb = {0x55, 0xFF, 0xFF}},  // light cyan
    {.number = 12, .rgb = {0xFF, 0x55, 0x55}},  // light red
    {.number = 13, .rgb = {0xFF, 0x55, 0xFF}},  // light magenta
    {.number = 14, .rgb = {0xFF, 0xFF, 0x55}},  // yellow
    {.number = 15, .rgb = {0xFF, 0xFF, 0xFF}},  // white
}};
static_assert([] {
  for (int c = 0; c < kPcColourCount; ++c) {
    if (kPcPalette[c].number != c) return false;
  }
  return true;
}(), "one row per colour, in order");

// The PC text palette, indexed by colour number 0..15 (higher bits ignored).
constexpr RgbColour pc_palette(int colour) { return kPcPalette[colour & 0x0F].rgb; }
