#include "export/raster.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>

#include "export/font.h"
#include "platform/pc_palette.h"

namespace {

// A glyph row of eight pixels is written as one 32-bit word of four bytes,
// pixel p in byte p / 2, the even pixel in the high half.
static_assert(std::endian::native == std::endian::little, "the row masks put byte k in bits 8k..8k+7");

// For each row byte of a glyph, its eight pixels as a mask: 0xF where ink.
using RowMasks = std::array<uint32_t, 256>;
constexpr RowMasks make_row_masks() {
  RowMasks masks{};
  for (int bits = 0; bits < 256; ++bits) {
    uint32_t mask = 0;
    for (int pixel = 0; pixel < kGlyphWidth; ++pixel) {
      if ((bits & (0x80 >> pixel)) != 0) mask |= uint32_t{0xF} << (8 * (pixel / 2) + (pixel % 2 == 0 ? 4 : 0));
    }
    masks[bits] = mask;
  }
  return masks;
}
constexpr RowMasks kRowMasks = make_row_masks();

constexpr uint32_t spread(uint8_t colour) { return colour * 0x11111111U; }

uint8_t background_of(uint8_t attribute) {
  return video.blink_enabled ? (attribute >> 4) & 0x07 : attribute >> 4;
}

// Cells are drawn in runs of this many, each cell's glyph and colours
// looked up once for all its 16 rows.
constexpr int kRunCells = 256;

void draw_full_size(const CellPicture& picture, int row, uint8_t* out, size_t stride) {
  const uint8_t* glyphs[kRunCells];
  uint32_t inks[kRunCells], papers[kRunCells];
  for (int first = 0; first < picture.columns; first += kRunCells) {
    int count = std::min(kRunCells, picture.columns - first);
    for (int i = 0; i < count; ++i) {
      const ScreenCell& cell = picture.at(first + i, row);
      glyphs[i] = glyph_bitmap(cell.character);
      inks[i] = spread(cell.attribute & 0x0F);
      papers[i] = spread(background_of(cell.attribute));
    }
    uint8_t* line = out + static_cast<size_t>(first) * 4;
    for (int y = 0; y < kGlyphHeight; ++y, line += stride) {
      for (int i = 0; i < count; ++i) {
        uint32_t mask = kRowMasks[glyphs[i][y]];
        uint32_t pixels = (inks[i] & mask) | (papers[i] & ~mask);
        std::memcpy(line + 4 * i, &pixels, sizeof pixels);
      }
    }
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

InkCounts make_ink_counts(int scale) {
  InkCounts table;
  table.scale = scale;
  table.across = kGlyphWidth / scale;
  table.down = kGlyphHeight / scale;
  table.counts.assign(static_cast<size_t>(256) * table.across * table.down, 0);
  for (int code = 0; code < 256; ++code) {
    const uint8_t* glyph = glyph_bitmap(static_cast<uint8_t>(code));
    uint8_t* blocks = &table.counts[static_cast<size_t>(code) * table.across * table.down];
    for (int y = 0; y < kGlyphHeight; ++y) {
      for (int x = 0; x < kGlyphWidth; ++x) {
        if ((glyph[y] & (0x80 >> x)) != 0) ++blocks[(y / scale) * table.across + x / scale];
      }
    }
  }
  fill_mixes(table);
  return table;
}

// Built once, on first use by whichever thread comes first.
const InkCounts& ink_counts(int scale) {
  static const std::array<InkCounts, 3> tables = {make_ink_counts(2), make_ink_counts(4), make_ink_counts(8)};
  return tables[std::countr_zero(static_cast<unsigned>(scale)) - 1];
}

void draw_shrunk(const CellPicture& picture, int row, uint8_t* out, size_t stride, const InkCounts& table) {
  for (int x = 0; x < picture.columns; ++x) {
    const ScreenCell& cell = picture.at(x, row);
    const uint8_t* mix = table.mix(cell.attribute & 0x0F, background_of(cell.attribute));
    const uint8_t* blocks = &table.counts[static_cast<size_t>(cell.character) * table.across * table.down];
    for (int by = 0; by < table.down; ++by) {
      uint8_t* pixel = out + by * stride + static_cast<size_t>(x) * table.across * 3;
      for (int bx = 0; bx < table.across; ++bx, pixel += 3) std::memcpy(pixel, mix + blocks[by * table.across + bx] * 3, 3);
    }
  }
}

}  // namespace

bool valid_scale(int scale) { return scale == 1 || scale == 2 || scale == 4 || scale == 8; }

size_t packed_row_bytes(int columns, int scale) {
  return scale == 1 ? static_cast<size_t>(columns) * kGlyphWidth / 2
                    : static_cast<size_t>(columns) * (kGlyphWidth / scale) * 3;
}

void draw_packed_rows(const CellPicture& picture, int row, int scale, uint8_t* out, size_t stride) {
  assert(valid_scale(scale));
  if (scale == 1) {
    draw_full_size(picture, row, out, stride);
  } else {
    draw_shrunk(picture, row, out, stride, ink_counts(scale));
  }
}

PixelImage rasterise(const CellPicture& picture, int scale) {
  assert(valid_scale(scale));
  PixelImage image{.form = scale == 1 ? PixelImage::Form::kIndexed : PixelImage::Form::kRgb, .scale = scale,
                   .width = picture.columns * kGlyphWidth / scale, .height = picture.rows * kGlyphHeight / scale,
                   .pixels = {}};
  size_t stride = packed_row_bytes(picture.columns, scale);
  std::vector<uint8_t> packed(stride * image.height);
  int band = pixel_rows_per_cell(scale);
  for (int row = 0; row < picture.rows; ++row) draw_packed_rows(picture, row, scale, &packed[row * band * stride], stride);
  if (scale != 1) {
    image.pixels = std::move(packed);
    return image;
  }
  image.pixels.reserve(packed.size() * 2);
  for (uint8_t pair : packed) {
    image.pixels.push_back(pair >> 4);
    image.pixels.push_back(pair & 0x0F);
  }
  return image;
}
