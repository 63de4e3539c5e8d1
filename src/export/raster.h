#pragma once
// Turning cell pictures into pixels: each cell the font's glyph in its
// foreground colour on its background, in the PC palette.
#include <cstddef>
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
// The cells alone, at the scale.
PixelImage rasterise(const CellPicture& picture, int scale = 1);

// The pixel rows as a picture file holds them: at full size two colour
// numbers a byte, the left pixel in the high half; shrunk, RGB.
// The bytes of one pixel row of `columns` cells.
size_t packed_row_bytes(int columns, int scale);
// The pixel rows one row of cells makes.
inline int pixel_rows_per_cell(int scale) { return 16 / scale; }
// Draws the pixel rows of cell row `row` into out, out + stride, ... A
// blinking cell shows its character, on the background its attribute gives
// when bit 7 means blink. Safe to call from several threads at once.
void draw_packed_rows(const CellPicture& picture, int row, int scale, uint8_t* out, size_t stride);
