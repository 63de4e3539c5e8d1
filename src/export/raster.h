#pragma once
// Turning cell pictures into pixels: each cell the font's glyph in its
// foreground colour on its background, in the PC palette.
#include <cstdint>
#include <vector>

#include "export/cell_picture.h"

// Pixels of a picture, drawn at full size (8 x 16 pixels a cell) as PC
// colour numbers 0..15, one byte a pixel, or shrunk by 2, 4 or 8 with every
// block of that many pixels square averaged, three bytes (RGB) a pixel.
struct PixelImage {
  enum class Form : uint8_t { kIndexed, kRgb };
  Form form = Form::kIndexed;
  int scale = 1;                // full-size pixels per pixel, across and down
  int width = 0;                // in pixels of this image
  int height = 0;
  std::vector<uint8_t> pixels;  // rows top first, no padding
};

// True for the scales a picture can be drawn at: 1, 2, 4 and 8.
bool valid_scale(int scale);
// A black image of the full size given in pixels, drawn at the scale.
PixelImage blank_image(int width, int height, int scale = 1);
// Draws the cells into the image with their top left corner at full-size
// pixel (left, top), a multiple of the cell size; the picture must fit. A
// blinking cell shows its character, on the background its attribute gives
// when bit 7 means blink.
void draw_cells(const CellPicture& picture, PixelImage& image, int left, int top);
// The cells alone, at the scale.
PixelImage rasterise(const CellPicture& picture, int scale = 1);
