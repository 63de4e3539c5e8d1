#include "export/raster.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <memory>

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

void draw_full_size(const ScreenCell& cell, PixelImage& image, int left, int top) {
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

// For one scale, the ink pixels of every glyph's blocks, block rows top
// first: a shrunk cell's pixel is its block's ink and paper in proportion,
// so the glyph need not be drawn at full size first.
struct InkCounts {
  int scale = 0;
  int across = 0, down = 0;     // blocks of a cell
  std::vector<uint8_t> counts;  // [glyph][block]
  std::vector<uint8_t> mixes;   // RGB of [ink colour][paper colour][ink pixels of a block]
  const uint8_t* mix(int ink, int paper) const {
    return &mixes[static_cast<size_t>(ink * 16 + paper) * (scale * scale + 1) * 3];
  }
};

// Each share of ink on paper, rounded to the nearest level, for every pair
// of colours: the average of the block's pixels.
void fill_mixes(InkCounts& table) {
  int area = table.scale * table.scale;
  table.mixes.resize(static_cast<size_t>(256) * (area + 1) * 3);
  uint8_t* out = table.mixes.data();
  for (int ink = 0; ink < 16; ++ink) {
    for (int paper = 0; paper < 16; ++paper) {
      RgbColour a = pc_palette(ink), b = pc_palette(paper);
      const int inks[3] = {a.red, a.green, a.blue};
      const int papers[3] = {b.red, b.green, b.blue};
      for (int count = 0; count <= area; ++count) {
        for (int channel = 0; channel < 3; ++channel) {
          int x = inks[channel], y = papers[channel];
          *out++ = static_cast<uint8_t>((count * x + (area - count) * y + area / 2) / area);
        }
      }
    }
  }
}

const InkCounts& ink_counts(int scale) {
  static std::array<std::unique_ptr<InkCounts>, 4> tables;  // scales 1, 2, 4, 8
  std::unique_ptr<InkCounts>& table = tables[std::countr_zero(static_cast<unsigned>(scale))];
  if (table) return *table;
  table = std::make_unique<InkCounts>();
  table->scale = scale;
  table->across = kGlyphWidth / scale;
  table->down = kGlyphHeight / scale;
  table->counts.assign(static_cast<size_t>(256) * table->across * table->down, 0);
  for (int code = 0; code < 256; ++code) {
    const uint8_t* glyph = glyph_bitmap(static_cast<uint8_t>(code));
    uint8_t* blocks = &table->counts[static_cast<size_t>(code) * table->across * table->down];
    for (int y = 0; y < kGlyphHeight; ++y) {
      for (int x = 0; x < kGlyphWidth; ++x) {
        if ((glyph[y] & (0x80 >> x)) != 0) ++blocks[(y / scale) * table->across + x / scale];
      }
    }
  }
  fill_mixes(*table);
  return *table;
}

void draw_shrunk(const ScreenCell& cell, PixelImage& image, int left, int top, const InkCounts& table) {
  const uint8_t* mix = table.mix(cell.attribute & 0x0F, background_of(cell.attribute));
  const uint8_t* blocks = &table.counts[static_cast<size_t>(cell.character) * table.across * table.down];
  for (int by = 0; by < table.down; ++by) {
    uint8_t* out = image.pixels.data() + (static_cast<size_t>(top + by) * image.width + left) * 3;
    for (int bx = 0; bx < table.across; ++bx, out += 3) std::memcpy(out, mix + blocks[by * table.across + bx] * 3, 3);
  }
}

}  // namespace

bool valid_scale(int scale) { return scale == 1 || scale == 2 || scale == 4 || scale == 8; }

PixelImage blank_image(int width, int height, int scale) {
  assert(valid_scale(scale));
  PixelImage image{.form = scale == 1 ? PixelImage::Form::kIndexed : PixelImage::Form::kRgb, .scale = scale,
                   .width = (width + scale - 1) / scale, .height = (height + scale - 1) / scale, .pixels = {}};
  image.pixels.assign(static_cast<size_t>(image.width) * image.height * (scale == 1 ? 1 : 3), 0);
  return image;
}

void draw_cells(const CellPicture& picture, PixelImage& image, int left, int top) {
  int scale = image.scale;
  assert(left % kGlyphWidth == 0 && top % kGlyphHeight == 0 && "cells start on the cell grid");
  assert((left + picture.columns * kGlyphWidth) / scale <= image.width &&
         (top + picture.rows * kGlyphHeight) / scale <= image.height && "the cells fit the image");
  const InkCounts* table = scale == 1 ? nullptr : &ink_counts(scale);
  for (int y = 0; y < picture.rows; ++y) {
    for (int x = 0; x < picture.columns; ++x) {
      int cell_left = (left + x * kGlyphWidth) / scale;
      int cell_top = (top + y * kGlyphHeight) / scale;
      if (table == nullptr) {
        draw_full_size(picture.at(x, y), image, cell_left, cell_top);
      } else {
        draw_shrunk(picture.at(x, y), image, cell_left, cell_top, *table);
      }
    }
  }
}

PixelImage rasterise(const CellPicture& picture, int scale) {
  PixelImage image = blank_image(picture.columns * kGlyphWidth, picture.rows * kGlyphHeight, scale);
  draw_cells(picture, image, 0, 0);
  return image;
}
