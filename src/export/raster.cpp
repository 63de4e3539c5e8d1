#include "export/raster.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>

#include "export/font.h"
#include "platform/terminal/colour_mode.h"

namespace {

// A row of eight pixels is written as one 64-bit word, pixel p in byte p.
static_assert(std::endian::native == std::endian::little, "the row masks put pixel p in byte p");

// For each row byte of a glyph, the eight pixels as a mask: 0xFF where ink.
using RowMask = std::array<uint64_t, 256>;
constexpr RowMask make_row_masks() {
  RowMask masks{};
  for (int bits = 0; bits < 256; ++bits) {
    uint64_t mask = 0;
    for (int pixel = 0; pixel < kGlyphWidth; ++pixel) {
      if ((bits & (0x80 >> pixel)) != 0) mask |= uint64_t{0xFF} << (8 * pixel);
    }
    masks[bits] = mask;
  }
  return masks;
}
constexpr RowMask kRowMasks = make_row_masks();

constexpr uint64_t spread(uint8_t colour) { return colour * 0x0101010101010101ULL; }

uint8_t background_of(uint8_t attribute) {
  return video.blink_enabled ? (attribute >> 4) & 0x07 : attribute >> 4;
}

void draw_cell_pixels(const ScreenCell& cell, PixelImage& image, int left, int top) {
  const uint8_t* glyph = glyph_bitmap(cell.character);
  uint64_t ink = spread(cell.attribute & 0x0F);
  uint64_t paper = spread(background_of(cell.attribute));
  uint8_t* out = image.pixels.data() + static_cast<size_t>(top) * image.width + left;
  for (int row = 0; row < kGlyphHeight; ++row, out += image.width) {
    uint64_t mask = kRowMasks[glyph[row]];
    uint64_t pixels = (ink & mask) | (paper & ~mask);
    std::memcpy(out, &pixels, sizeof pixels);
  }
}

}  // namespace

PixelImage blank_image(int width, int height) {
  return PixelImage{.form = PixelImage::Form::kIndexed, .width = width, .height = height,
                    .pixels = std::vector<uint8_t>(static_cast<size_t>(width) * height, 0)};
}

void draw_cells(const CellPicture& picture, PixelImage& image, int left, int top) {
  assert(image.form == PixelImage::Form::kIndexed && "cells are drawn into an indexed image");
  assert(left + picture.columns * kGlyphWidth <= image.width && top + picture.rows * kGlyphHeight <= image.height);
  for (int y = 0; y < picture.rows; ++y) {
    for (int x = 0; x < picture.columns; ++x) {
      draw_cell_pixels(picture.at(x, y), image, left + x * kGlyphWidth, top + y * kGlyphHeight);
    }
  }
}

PixelImage rasterise(const CellPicture& picture) {
  PixelImage image = blank_image(picture.columns * kGlyphWidth, picture.rows * kGlyphHeight);
  draw_cells(picture, image, 0, 0);
  return image;
}

PixelImage shrink(const PixelImage& image, int factor) {
  assert(image.form == PixelImage::Form::kIndexed && factor >= 1);
  int width = (image.width + factor - 1) / factor;
  int height = (image.height + factor - 1) / factor;
  PixelImage small{.form = PixelImage::Form::kRgb, .width = width, .height = height,
                   .pixels = std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  std::array<RgbColour, 16> palette{};
  for (int c = 0; c < 16; ++c) palette[c] = pc_palette(c);
  std::vector<uint32_t> sums(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    int first_row = y * factor;
    int rows = std::min(factor, image.height - first_row);
    for (int r = 0; r < rows; ++r) {
      const uint8_t* in = image.pixels.data() + static_cast<size_t>(first_row + r) * image.width;
      for (int x = 0; x < image.width; ++x) {
        const RgbColour& colour = palette[in[x]];
        uint32_t* sum = &sums[static_cast<size_t>(x / factor) * 3];
        sum[0] += colour.red;
        sum[1] += colour.green;
        sum[2] += colour.blue;
      }
    }
    uint8_t* out = small.pixels.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      uint32_t count = static_cast<uint32_t>(rows * std::min(factor, image.width - x * factor));
      for (int channel = 0; channel < 3; ++channel) {
        uint32_t sum = sums[static_cast<size_t>(x) * 3 + channel];
        out[x * 3 + channel] = static_cast<uint8_t>((sum + count / 2) / count);
      }
    }
  }
  return small;
}
