#include "export/raster.h"

#include <gtest/gtest.h>

#include "export/font.h"

namespace {

TEST(RasterTest, CellIsItsGlyphInkOnPaperAndBlinkKeepsTheLowBackground) {
  video.blink_enabled = true;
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

TEST(RasterTest, ShrinkAveragesBlocksAndPartBlocksAtTheEdges) {
  // 3 x 2 pixels: black, white, yellow / white, white, yellow.
  PixelImage image = blank_image(3, 2);
  image.pixels = {0, 15, 14, 15, 15, 14};
  PixelImage small = shrink(image, 2);
  ASSERT_EQ(small.form, PixelImage::Form::kRgb);
  ASSERT_EQ(small.width, 2);
  ASSERT_EQ(small.height, 1);
  EXPECT_EQ(small.pixels, (std::vector<uint8_t>{191, 191, 191, 0xFF, 0xFF, 0x55}));  // 3 x 255 / 4 rounds to 191
}

}  // namespace
