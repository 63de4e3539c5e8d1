#pragma once
// Turning cell pictures into pixels: each cell the font's glyph in its
// foreground colour on its background, in the PC palette.
#include <cstdint>
#include <vector>

#include "export/cell_picture.h"

// Pixels of a picture. Drawn cells give PC colour numbers 0..15, one byte a
// pixel; a shrunk picture has colours between those, three bytes a pixel.
struct PixelImage {
  enum class Form : uint8_t { kIndexed, kRgb };
  Form form = Form::kIndexed;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // rows top first, no padding
};

// An indexed image of the size in colour 0 (black).
PixelImage blank_image(int width, int height);
// Draws the cells into an indexed image with their top left corner at pixel
// (left, top); the picture must fit. A blinking cell shows its character,
// on the background its attribute gives when bit 7 means blink.
void draw_cells(const CellPicture& picture, PixelImage& image, int left, int top);
// The cells alone, 8 x 16 pixels each.
PixelImage rasterise(const CellPicture& picture);
// Averages every `factor` x `factor` block of an indexed image into one RGB
// pixel; blocks cut by the right or bottom edge average what they hold.
PixelImage shrink(const PixelImage& image, int factor);
