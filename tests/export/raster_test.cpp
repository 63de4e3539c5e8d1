/*
 * Checks rasterise() in two steps: full-size pixels against the font's own glyph bits, then shrunk
 * pixels against averages worked out from a full-size image. Full-size output holds one palette
 * index per pixel and shrunk output three colour bytes, so the second test goes through
 * pc_palette() to compare them. The blink setting is global state in video and has to be set
 * before the call it should affect.
 */
#include "export/raster.h"

#include <gtest/gtest.h>

#include "export/font.h"
#include "platform/pc_palette.h"

namespace {

TEST(RasterTest, CellIsItsGlyphInkOnPaperAndBlinkKeepsTheLowBackground) {
  video.blink_enabled = true;
  // The high digit of 0xCE is 12, binary 1100. With blinking on, its top bit is the blink flag and
  // the paper is 12 & 7 = 4; with blinking off the paper is 12.
  CellPicture picture{.columns = 2, .rows = 1, .cells = {ScreenCell{'A', 0x1E}, ScreenCell{'A', 0xCE}}};
  PixelImage image = rasterise(picture);
  ASSERT_EQ(image.width, 16);
  ASSERT_EQ(image.height, 16);
  const uint8_t* rows = glyph_bitmap('A');
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool ink = (rows[y] & (0x80 >> x)) != 0;
      EXPECT_EQ(image.pixels[y * 16 + x], ink ? 14 : 1) << x << ", " << y;
      EXPECT_EQ(image.pixels[y * 16 + 8 + x], ink ? 14 : 4) << x << ", " << y;  // 0xCE: blinking, red
    }
  }
  video.blink_enabled = false;  // bit 7 then gives bright backgrounds
  image = rasterise(picture);
  EXPECT_EQ(image.pixels[8], 12);
}

// A shrunk picture is the full-size one with every block averaged (rounded
// to the nearest level), for every glyph in two colours and every scale.
TEST(RasterTest, ShrunkPixelsAreTheAveragesOfTheFullSizeBlocks) {
  CellPicture picture{.columns = 256, .rows = 1, .cells = {}};
  for (int code = 0; code < 256; ++code) {
    // Bit 7 is clear in both attributes, so a blink setting left behind by another test cannot
    // alter the colours.
    picture.cells.push_back(ScreenCell{static_cast<uint8_t>(code), static_cast<uint8_t>(code % 2 ? 0x1E : 0x4B)});
  }
  PixelImage full = rasterise(picture);
  for (int scale : {2, 4, 8}) {
    SCOPED_TRACE(scale);
    PixelImage small = rasterise(picture, scale);
    ASSERT_EQ(small.form, PixelImage::Form::kRgb);
    ASSERT_EQ(small.width, full.width / scale);
    ASSERT_EQ(small.height, 16 / scale);
    int wrong = 0;
    for (int y = 0; y < small.height; ++y) {
      for (int x = 0; x < small.width; ++x) {
        for (int channel = 0; channel < 3; ++channel) {
          int sum = 0;
          for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
              RgbColour colour = pc_palette(full.pixels[(y * scale + dy) * full.width + x * scale + dx]);
              sum += channel == 0 ? colour.red : channel == 1 ? colour.green : colour.blue;
            }
          }
          int area = scale * scale;
          // Half the area is added to round to nearest: at scale 2, one 255 among three zeros
          // gives (255 + 2) / 4 = 64, where plain division would give 63.
          if (small.pixels[(y * small.width + x) * 3 + channel] != (sum + area / 2) / area) ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
