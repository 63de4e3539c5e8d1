#include "export/png_file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>

#include "export/raster.h"
#include "export/world_map.h"
#include "platform/pc_palette.h"
#include "support/harness.h"
#include "support/temp_directory.h"
#include "world/board_store.h"
#include "world/journal.h"
#include "world/records.h"
#include "world/world.h"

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

// The file system refuses the file past its first 64 KB (here a limit on
// the file's size) while the workers are writing the image data: the
// reason is the refusal's, and no part of the file is left.
TEST(PngFile, AWriteRefusedHalfWayGivesItsReasonAndLeavesNoFile) {
  TempDirectory directory;
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  small.rlim_cur = 64 << 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  bool written = write_png(random_cells(250, 110), 1, "PICTURE.png", error);
  setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, std::strerror(EFBIG));
  EXPECT_FALSE(std::filesystem::exists("PICTURE.png"));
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

// The map of a world of 20 boards of noisy cells (every element, colours
// blinking or not) joined by their exits into five columns and four rows,
// at every scale, byte for byte as the writer has always made it: the
// pieces, their order, the compression and the chunks are all in the
// checksum. A change of the font, of libpng or of zlib changes it too.
TEST(PngFile, MapFileBytesStayTheSameAtEveryScale) {
  TempDirectory directory;
  ScreenTest test;
  std::mt19937 random(3);
  board_store.last_board = 19;
  for (int n = 0; n <= 19; ++n) {
    change_board(static_cast<int16_t>(n));
    for (int y = 1; y <= kBoardHeight; ++y) {
      for (int x = 1; x <= kBoardWidth; ++x) {
        board.cells[x][y] = Cell{static_cast<uint8_t>(random() % 54), static_cast<uint8_t>(random())};
      }
    }
    board.name.assign("Noisy " + std::to_string(n));
    board.settings.exit_east = static_cast<uint8_t>(n % 5 < 4 ? n + 1 : 0);
    board.settings.exit_south = static_cast<uint8_t>(n < 15 ? n + 5 : 0);
  }
  change_board(0);
  WorldLayout layout = lay_out_world();
  const struct {
    int scale;
    uint32_t crc;
  } kCases[] = {{1, 4115064442}, {2, 1264018815}, {4, 1017668145}, {8, 2662184409}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.scale);
    std::string error;
    ASSERT_TRUE(write_world_map_png(layout, BoardLook::kEditing, c.scale, "MAP.png", error)) << error;
    std::vector<uint8_t> bytes = read_bytes("MAP.png");
    EXPECT_EQ(crc32_of(bytes.data(), bytes.size()), c.crc) << bytes.size() << " bytes";
  }
}

}  // namespace
