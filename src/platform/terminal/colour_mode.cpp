#include "platform/terminal/colour_mode.h"

#include <strings.h>

#include <array>
#include <cstring>
#include <string_view>

namespace {

constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The levels of the xterm colour cube, index 16 + 36 r + 6 g + b.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

constexpr RgbColour indexed_rgb(int index) {
  if (index >= 232) {
    auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
    return RgbColour{grey, grey, grey};
  }
  int cube = index - 16;
  return RgbColour{static_cast<uint8_t>(kCubeLevels[cube / 36]), static_cast<uint8_t>(kCubeLevels[cube / 6 % 6]),
                   static_cast<uint8_t>(kCubeLevels[cube % 6])};
}

constexpr int distance(RgbColour a, RgbColour b) {
  int dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return dr * dr + dg * dg + db * db;
}

constexpr uint8_t closest_indexed_entry(RgbColour target) {
  int best = 16;
  for (int index = 16; index < 256; ++index) {
    if (distance(indexed_rgb(index), target) < distance(indexed_rgb(best), target)) best = index;
  }
  return static_cast<uint8_t>(best);
}

// Every presented cell asks, and the very first frame asks for all of
// them: the search is done by the compiler.
constexpr std::array<uint8_t, kPcColourCount> kNearestIndexed = [] {
  std::array<uint8_t, kPcColourCount> table{};
  for (int c = 0; c < kPcColourCount; ++c) table[c] = closest_indexed_entry(kPcPalette[c].rgb);
  return table;
}();
// The cube's own levels: full intensity is 255, the PC's 0xAA is 175.
static_assert(kNearestIndexed[15] == 231 && kNearestIndexed[0] == 16 && kNearestIndexed[4] == 124);

// Entries 16 to 21 are redefined by some colour themes; from 22 on the
// cube and the grey ramp are as xterm defines them everywhere.
constexpr int kFirstSteadyEntry = 22;

// For each PC colour, the steady entry that is exactly its colour, or 0.
constexpr std::array<uint8_t, kPcColourCount> kExactIndexed = [] {
  std::array<uint8_t, kPcColourCount> table{};
  for (int c = 0; c < kPcColourCount; ++c) {
    for (int index = kFirstSteadyEntry; index < 256; ++index) {
      if (distance(indexed_rgb(index), kPcPalette[c].rgb) == 0) table[c] = static_cast<uint8_t>(index);
    }
  }
  return table;
}();
static_assert(kExactIndexed[15] == 231 && kExactIndexed[0] == 0 && kExactIndexed[7] == 0);

bool contains(const char* text, std::string_view word) {
  return text != nullptr && std::string_view(text).find(word) != std::string_view::npos;
}

}  // namespace

uint8_t nearest_indexed_colour(int colour) { return kNearestIndexed[colour & 0x0F]; }

std::optional<uint8_t> exact_cube_entry(int colour) {
  uint8_t index = kExactIndexed[colour & 0x0F];
  if (index == 0) return std::nullopt;
  return index;
}

int ansi_colour(int colour) { return kAnsiOfPc[colour & 0x07]; }

ColourMode choose_colour_mode(const char* myr_color, const char* colorterm, const char* term) {
  // Written by hand, the setting is taken in any letter case ("Mono", "TRUECOLOR").
  if (myr_color != nullptr) {
    if (strcasecmp(myr_color, "truecolor") == 0) return ColourMode::kTrueColour;
    if (strcmp(myr_color, "256") == 0) return ColourMode::kIndexed256;
    if (strcmp(myr_color, "16") == 0) return ColourMode::kAnsi16;
    if (strcasecmp(myr_color, "mono") == 0) return ColourMode::kMonochrome;
  }
  if (contains(colorterm, "truecolor") || contains(colorterm, "24bit")) return ColourMode::kTrueColour;
  if (contains(term, "256color")) return ColourMode::kIndexed256;
  return ColourMode::kAnsi16;
}
