#include "export/png_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "export/raster.h"
#include "platform/pc_palette.h"
#include "support/temp_directory.h"

namespace {

std::vector<uint8_t> decoded_rgb(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return rgb;
}

// A picture large enough that its rows are compressed in several pieces:
// every glyph in random colours, blinking or not.
CellPicture random_cells(int columns, int rows) {
  std::mt19937 random(5);
  CellPicture picture{.columns = columns, .rows = rows, .cells = {}};
  for (int i = 0; i < columns * rows; ++i) {
    picture.cells.push_back(ScreenCell{static_cast<uint8_t>(random()), static_cast<uint8_t>(random())});
  }
  return picture;
}

// The file holds exactly the pixels the rasteriser draws, at every scale.
TEST(PngFile, FileDecodesToTheDrawnPixelsAtEveryScale) {
  TempDirectory directory;
  CellPicture picture = random_cells(250, 110);  // 2000 x 1760 pixels: 1.7 MB of 4-bit rows
  for (int scale : {1, 2, 8}) {
    SCOPED_TRACE(scale);
    std::string error;
    ASSERT_TRUE(write_png(picture, scale, "PICTURE.png", error)) << error;
    PixelImage drawn = rasterise(picture, scale);
    int width = 0, height = 0;
    std::vector<uint8_t> rgb = decoded_rgb("PICTURE.png", width, height);
    ASSERT_EQ(width, drawn.width);
    ASSERT_EQ(height, drawn.height);
    std::vector<uint8_t> expected = drawn.pixels;
    if (scale == 1) {
      expected.clear();
      for (uint8_t colour : drawn.pixels) {
        RgbColour c = pc_palette(colour);
        expected.insert(expected.end(), {c.red, c.green, c.blue});
      }
    }
    EXPECT_TRUE(rgb == expected);
  }
}

// Rows drawn after the writer started, a band at a time, are in the file as
// drawn: no worker reads a row before it is marked ready.
TEST(PngFile, WriterTakesEachRowAsItStandsWhenMarkedReady) {
  TempDirectory directory;
  CellPicture final_cells = random_cells(250, 110);
  CellPicture cells{.columns = 250, .rows = 110, .cells = std::vector<ScreenCell>(250 * 110, ScreenCell{' ', 0})};
  PngWriter writer(cells, 2, "PICTURE.png");
  for (int row = 0; row < cells.rows; ++row) {
    std::copy_n(&final_cells.cells[row * 250], 250, &cells.cells[row * 250]);
    if (row % 10 == 9) writer.rows_ready(row + 1);
  }
  std::string error;
  ASSERT_TRUE(writer.finish(error)) << error;
  int width = 0, height = 0;
  EXPECT_TRUE(decoded_rgb("PICTURE.png", width, height) == rasterise(final_cells, 2).pixels);
}

TEST(PngFile, UnfinishedWriteLeavesNoFile) {
  TempDirectory directory;
  CellPicture cells = random_cells(250, 110);
  {
    PngWriter writer(cells, 1, "PICTURE.png");
    writer.rows_ready(20);
  }
  EXPECT_FALSE(std::filesystem::exists("PICTURE.png"));
}

}  // namespace
