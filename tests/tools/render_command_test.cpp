// Runs myrtool render on worlds made here and reads back the pictures: the
// PNG decoded with libpng and compared pixel by pixel with the font's own
// bitmaps in the PC palette, the HTML searched for its colours and tooltips.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "elements/catalog.h"
#include "export/cell_picture.h"
#include "export/font.h"
#include "export/world_map.h"
#include "support/harness.h"
#include "support/png_picture.h"
#include "support/run_tool.h"
#include "support/temp_directory.h"
#include "support/unprivileged.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

// The 16 rows of a character in GNU Unifont's own file, found by its code
// point: what every glyph of the pictures must match.
std::array<uint8_t, 16> unifont_rows(unsigned code_point) {
  char prefix[8];
  std::snprintf(prefix, sizeof prefix, "%04X:", code_point);
  std::ifstream in("/usr/share/unifont/unifont.hex");
  std::array<uint8_t, 16> rows{};
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    for (int row = 0; row < 16; ++row) rows[row] = static_cast<uint8_t>(std::stoi(line.substr(5 + row * 2, 2), nullptr, 16));
    break;
  }
  return rows;
}

// Checks the 8 x 16 pixels of a cell whose top left pixel is (left, top):
// ink where the glyph has a bit, paper elsewhere.
void expect_cell(const Picture& picture, int left, int top, unsigned code_point, int ink, int paper) {
  std::array<uint8_t, 16> rows = unifont_rows(code_point);
  int wrong = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool set = (rows[y] & (0x80 >> x)) != 0;
      if (!(picture.at(left + x, top + y) == kPalette[set ? ink : paper])) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "cell at pixel (" << left << ", " << top << "), U+" << std::hex << code_point;
}

// Board cell (x, y), 1-based, of a picture of one board.
void expect_board_cell(const Picture& picture, int x, int y, unsigned code_point, int ink, int paper) {
  expect_cell(picture, (x - 1) * 8, (y - 1) * 16, code_point, ink, paper);
}

std::string read_text(const std::string& path) {
  std::vector<uint8_t> bytes = read_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

constexpr unsigned kDarkShade = 0x2593;   // glyph 178, the normal wall
constexpr unsigned kLightShade = 0x2591;  // glyph 176, darkness
constexpr unsigned kBlackFace = 0x263B;   // glyph 2, the player
constexpr unsigned kFullBlock = 0x2588;   // glyph 219, the solid wall

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kToolPath)) GTEST_SKIP() << "myrtool is not built";
    world_header.world_name.assign("RENDER");
    board_store.last_board = 2;
    change_board(1);
    board.name.assign("Hall");
    // Solid walls in each of the 16 colours along row 3, from column 2.
    for (int c = 0; c < 16; ++c) board.cells[2 + c][3] = Cell{kSolid, static_cast<uint8_t>(c)};
    board.cells[20][20] = Cell{kTextWhite, 'A'};
    board.cells[21][20] = Cell{kSolid, 0x9E};  // blinking yellow on blue
    board.cells[10][5] = Cell{kObject, 0x0C};
    board.actors[1] = kDefaultActor;
    board.actors[1].x = 10;
    board.actors[1].y = 5;
    board.actors[1].param1 = 'O';
    std::string program = "@guard\r<script>alert(1)</script> & more\r";
    board.actors[1].program = make_program(std::vector<uint8_t>(program.begin(), program.end()));
    board.actors[1].program_length = static_cast<int16_t>(program.size());
    board.actor_count = 1;
    change_board(2);
    board.name.assign("Cave");
    board.settings.is_dark = 1;
    board.cells[5][5] = Cell{kTorch, 0x06};
    change_board(1);
    save_world("RENDER", ".MYR");
    whole = read_bytes("RENDER.MYR");
  }
  TempDirectory directory;
  ScreenTest test;
  std::vector<uint8_t> whole;
};

TEST_F(RenderTest, BoardPictureShowsGlyphsOfTheFontInThePcPalette) {
  ToolOutcome out = run_tool("render RENDER.MYR -o HALL.png");
  ASSERT_EQ(out.status, 0) << out.output;
  EXPECT_EQ(out.output, "");
  Picture picture = decode_png("HALL.png");
  ASSERT_EQ(picture.width, 480);
  ASSERT_EQ(picture.height, 400);
  expect_board_cell(picture, 1, 1, kDarkShade, 14, 0);    // the frame: normal walls, yellow on black
  expect_board_cell(picture, 60, 25, kDarkShade, 14, 0);
  expect_board_cell(picture, 30, 12, kBlackFace, 15, 1);  // the player, white on blue
  expect_board_cell(picture, 20, 20, 'A', 15, 0);         // white text
  expect_board_cell(picture, 21, 20, kFullBlock, 14, 1);  // blinking: shown, on the low background
  expect_board_cell(picture, 10, 5, 'O', 12, 0);          // the object's character
  for (int c = 0; c < 16; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(picture.at((1 + c) * 8 + 3, 2 * 16 + 8), kPalette[c]);
  }
}

// What a picture of the cells must be at full size, pixel for pixel: each
// cell the font's glyph in its colour, the background without the blink bit.
Picture expected_pixels(const CellPicture& cells) {
  Picture picture{.width = cells.columns * 8, .height = cells.rows * 16, .rgb = {}};
  picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const ScreenCell& cell = cells.at(x / 8, y / 16);
      bool ink = (glyph_bitmap(cell.character)[y % 16] & (0x80 >> (x % 8))) != 0;
      Rgb colour = kPalette[ink ? cell.attribute & 0x0F : (cell.attribute >> 4) & 0x07];
      uint8_t* out = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
      out[0] = colour.red, out[1] = colour.green, out[2] = colour.blue;
    }
  }
  return picture;
}

// The picture shrunk by `scale`: each block's channels averaged, rounded.
Picture shrunk(const Picture& full, int scale) {
  Picture picture{.width = full.width / scale, .height = full.height / scale, .rgb = {}};
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      int sum[3] = {0, 0, 0};
      for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
          Rgb colour = full.at(x * scale + dx, y * scale + dy);
          sum[0] += colour.red, sum[1] += colour.green, sum[2] += colour.blue;
        }
      }
      for (int channel : sum) picture.rgb.push_back(static_cast<uint8_t>((channel + scale * scale / 2) / (scale * scale)));
    }
  }
  return picture;
}

int wrong_pixels(const Picture& got, const Picture& want) {
  if (got.width != want.width || got.height != want.height) return -1;
  int wrong = 0;
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) wrong += got.at(x, y) == want.at(x, y) ? 0 : 1;
  }
  return wrong;
}

// Places the cells into a larger picture of black cells at cell (left, top).
void put_cells(CellPicture& into, const CellPicture& cells, int left, int top) {
  for (int y = 0; y < cells.rows; ++y) {
    for (int x = 0; x < cells.columns; ++x) into.cells[(top + y) * into.columns + left + x] = cells.at(x, y);
  }
}

// Every pixel of a board's picture and of the world map, at every scale:
// the glyphs of the cells the board view draws, averaged when shrunk.
TEST_F(RenderTest, EveryPixelIsTheCellsGlyphsAtEveryScale) {
  CellPicture boards[3];
  for (int n = 0; n < 3; ++n) {
    change_board(static_cast<int16_t>(n));
    boards[n] = board_picture(BoardLook::kEditing);
  }
  // Three boards no exit joins, two to a row, each under its caption band:
  // a row of text at full size and half, letters of half blocks below that.
  auto map_at = [&](int scale) {
    int slot = caption_rows(scale) + 25;
    CellPicture map{.columns = 120, .rows = 2 * slot, .cells = std::vector<ScreenCell>(120 * 2 * slot, ScreenCell{' ', 0})};
    const char* const titles[3] = {"Title screen", "Hall", "Cave"};
    for (int n = 0; n < 3; ++n) {
      int left = n % 2 * 60, top = n / 2 * slot;
      put_cells(map, caption_band(n, titles[n], 60, scale), left, top);
      put_cells(map, boards[n], left, top + caption_rows(scale));
    }
    return expected_pixels(map);
  };
  // An untitled title board is named in its caption at every scale, in
  // the band of large letters too.
  for (int scale : {1, 4}) {
    EXPECT_EQ(caption_band(0, "Title screen", 60, scale).cells, caption_band(0, "", 60, scale).cells) << scale;
  }
  EXPECT_EQ(text_picture("Board 0: Title screen", 60, 0x0F).cells, caption_band(0, "", 60, 1).cells);
  Picture board_pixels = expected_pixels(boards[1]);
  for (int scale : {1, 2, 4, 8}) {
    SCOPED_TRACE(scale);
    std::string size = " --scale " + std::to_string(scale);
    ASSERT_EQ(run_tool("render RENDER.MYR -b 1" + size + " -o BOARD.png").status, 0);
    EXPECT_EQ(wrong_pixels(decode_png("BOARD.png"), scale == 1 ? board_pixels : shrunk(board_pixels, scale)), 0);
    ASSERT_EQ(run_tool("render RENDER.MYR --map" + size + " -o MAP.png").status, 0);
    Picture map_pixels = map_at(scale);
    EXPECT_EQ(wrong_pixels(decode_png("MAP.png"), scale == 1 ? map_pixels : shrunk(map_pixels, scale)), 0);
  }
}

TEST_F(RenderTest, ChosenBoardEditingAndDarkLooks) {
  ASSERT_EQ(run_tool("render RENDER.MYR -b 2 -o EDIT.png").status, 0);
  Picture editing = decode_png("EDIT.png");
  ASSERT_EQ(editing.width, 480);
  expect_board_cell(editing, 1, 1, kDarkShade, 14, 0);  // the editor shows a dark board whole
  expect_board_cell(editing, 30, 12, kBlackFace, 15, 1);

  ASSERT_EQ(run_tool("render RENDER.MYR -b 2 --dark -o DARK.png").status, 0);
  Picture dark = decode_png("DARK.png");
  ASSERT_EQ(dark.width, 480);
  expect_board_cell(dark, 1, 1, kLightShade, 7, 0);       // hidden
  expect_board_cell(dark, 29, 12, kLightShade, 7, 0);     // empty, hidden too
  expect_board_cell(dark, 30, 12, kBlackFace, 15, 1);     // the player glows
  expect_board_cell(dark, 5, 5, 0x00A5, 6, 0);            // the torch (glyph 157, the yen sign)
}

TEST_F(RenderTest, SidebarShowsTheEditorsScreen) {
  ASSERT_EQ(run_tool("render RENDER.MYR --sidebar -o SCREEN.png").status, 0);
  Picture screen = decode_png("SCREEN.png");
  ASSERT_EQ(screen.width, 640);
  ASSERT_EQ(screen.height, 400);
  // The title " Hall " on the top row, black on grey, from column (59 - 4) / 2.
  expect_cell(screen, 28 * 8, 0, 'H', 0, 7);
  expect_cell(screen, 27 * 8, 0, ' ', 0, 7);
  expect_board_cell(screen, 30, 12, kBlackFace, 15, 1);
}

TEST_F(RenderTest, BoardFileIsDrawnToo) {
  std::vector<uint8_t> entry(whole.begin() + 512 + 2 + board_store.sizes[0], whole.begin() + 512 + 2 +
                                                                                 board_store.sizes[0] + 2 +
                                                                                 board_store.sizes[1]);
  write_bytes("HALL.BRD", entry);
  ToolOutcome out = run_tool("render HALL.BRD -o BRD.png");
  ASSERT_EQ(out.status, 0) << out.output;
  Picture picture = decode_png("BRD.png");
  ASSERT_EQ(picture.width, 480);
  expect_board_cell(picture, 10, 5, 'O', 12, 0);
  expect_board_cell(picture, 30, 12, kBlackFace, 15, 1);
}

TEST_F(RenderTest, HtmlCarriesColoursTooltipsAndEscapedPrograms) {
  ToolOutcome out = run_tool("render RENDER.MYR -o HALL.html");
  ASSERT_EQ(out.status, 0) << out.output;
  std::string html = read_text("HALL.html");
  EXPECT_NE(html.find(".f14{color:#ffff55;--f:#ffff55}"), std::string::npos);
  EXPECT_NE(html.find(".b1{background:#0000aa}"), std::string::npos);
  // Each cell in a box of its own showing its glyph (178, drawn from the
  // pictures' bitmaps), a run of walls (U+2593) in one span.
  EXPECT_NE(html.find("<span class=\"f14 b0\"><i class=\"g178\">\xE2\x96\x93</i><i class=\"g178\">\xE2\x96\x93</i>"),
            std::string::npos);
  EXPECT_NE(html.find("<span class=\"f14 b1 k\"><i class=\"g219\">\xE2\x96\x88</i></span>"), std::string::npos);  // the blinking wall
  EXPECT_NE(html.find(".g219::before{-webkit-mask-image:url(\"data:image/svg+xml,"), std::string::npos);
  EXPECT_EQ(html.find(".g32::before"), std::string::npos) << "a blank draws nothing";
  size_t tip = html.find("title=\"Object at (10, 5)");
  ASSERT_NE(tip, std::string::npos);
  std::string tooltip = html.substr(tip, html.find('"', tip + 7) - tip);
  EXPECT_NE(tooltip.find("character: 79"), std::string::npos) << tooltip;
  EXPECT_NE(tooltip.find("@guard\n&lt;script&gt;alert(1)&lt;/script&gt; &amp; more"), std::string::npos) << tooltip;
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_NE(html.find("title=\"Player at (30, 12)"), std::string::npos);
}

TEST_F(RenderTest, BadInputFailsInOneLine) {
  write_bytes("JUNK.MYR", std::vector<uint8_t>(2000, 0x5A));
  write_bytes("SHORT.MYR", std::vector<uint8_t>(whole.begin(), whole.begin() + 300));
  struct Case {
    const char* arguments;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"render NOWHERE.MYR -o X.png", 1, "NOWHERE.MYR"},
      {"render JUNK.MYR -o X.png", 1, "JUNK.MYR"},
      {"render SHORT.MYR -o X.png", 1, "SHORT.MYR"},
      {"render NOTES.TXT -o X.png", 1, "not a .MYR or .BRD file"},
      {"render RENDER.MYR -b 3 -o X.png", 1, "no board 3"},
      {"render RENDER.MYR -o X.gif", 2, ".png or .html"},
      {"render RENDER.MYR", 2, "-o"},
      {"render RENDER.MYR --map --scale 3 -o X.png", 2, "--scale"},
      {"render RENDER.MYR -o missing/X.png", 1, "No such file or directory"},
      {"render RENDER.MYR -o missing/X.html", 1, "No such file or directory"},
      {"render RENDER.MYR --all -o RENDER.MYR/site", 1, "RENDER.MYR/site"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ToolOutcome out = run_tool(c.arguments);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(line_count(out.output), 1) << out.output;
    EXPECT_NE(out.output.find(c.says), std::string::npos) << out.output;
  }
  EXPECT_FALSE(std::filesystem::exists("X.png"));
}

TEST_F(RenderTest, TruncatedWorldIsDrawnMendedWithANote) {
  write_bytes("CUT.MYR", std::vector<uint8_t>(whole.begin(), whole.end() - 40));
  ToolOutcome out = run_tool("render CUT.MYR -b 1 -o CUT.png");
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(line_count(out.output), 1) << out.output;
  EXPECT_NE(out.output.find("mended"), std::string::npos) << out.output;
  Picture picture = decode_png("CUT.png");
  ASSERT_EQ(picture.width, 480);
  expect_board_cell(picture, 1, 1, kDarkShade, 14, 0);
}

// The map of a world whose boards each show their number in white text at
// (3, 3): 1 west of 0, 2 south of 0, 3 west of 2 and south of 1 (a loop),
// 4 south of 2 by its own exit north, 5 sent onto 2's spot by 3's east exit.
TEST(RenderMapTest, BoardsSitWhereTheExitsSayAndTheRestBelowWithCaptions) {
  if (!std::filesystem::exists(kToolPath)) GTEST_SKIP() << "myrtool is not built";
  TempDirectory directory;
  ScreenTest test;
  board_store.last_board = 5;
  struct Exits {
    uint8_t north, south, west, east;
  };
  const Exits exits[6] = {{0, 2, 1, 0}, {0, 3, 0, 0}, {0, 0, 3, 0}, {1, 0, 0, 5}, {2, 0, 0, 0}, {0, 0, 3, 0}};
  for (int n = 0; n <= 5; ++n) {
    change_board(static_cast<int16_t>(n));
    board.name.assign("Room " + std::to_string(n));
    board.settings.exit_north = exits[n].north;
    board.settings.exit_south = exits[n].south;
    board.settings.exit_west = exits[n].west;
    board.settings.exit_east = exits[n].east;
    board.cells[3][3] = Cell{kTextWhite, static_cast<uint8_t>('0' + n)};
  }
  change_board(0);
  save_world("MAZE", ".MYR");
  ToolOutcome out = run_tool("render MAZE.MYR --map -o MAP.png");
  ASSERT_EQ(out.status, 0) << out.output;
  Picture map = decode_png("MAP.png");
  // The group of every board but 5 (4 sits south of 2, where its exit north
  // says), then 5 in a block of its own beside, one board's gap between;
  // every board under a caption row.
  constexpr int kSlot = 16 + 400;
  ASSERT_EQ(map.width, 4 * 480);
  ASSERT_EQ(map.height, 3 * kSlot);
  struct Place {
    int board, left, top;
  };
  const Place places[] = {{0, 480, 0}, {1, 0, 0}, {2, 480, kSlot}, {3, 0, kSlot}, {4, 480, 2 * kSlot},
                          {5, 3 * 480, 0}};
  for (const Place& place : places) {
    SCOPED_TRACE(place.board);
    expect_cell(map, place.left + 2 * 8, place.top + 16 + 2 * 16, '0' + place.board, 15, 0);
    // "Board N: Room N" on the caption row above it.
    expect_cell(map, place.left, place.top, 'B', 15, 0);
    expect_cell(map, place.left + 6 * 8, place.top, '0' + place.board, 15, 0);
  }

  // Shrunk, the caption is a band of its own: "5 Room 5" in letters drawn
  // at full size from half blocks, 8 x 16 pixels each at scale 8.
  ASSERT_EQ(run_tool("render MAZE.MYR --map --scale 8 -o SMALL.png").status, 0);
  Picture small = decode_png("SMALL.png");
  EXPECT_EQ(small.width, 4 * 60);
  EXPECT_EQ(small.height, 3 * (16 + 50));
  expect_cell(small, 3 * 60, 0, '5', 15, 0);
  expect_cell(small, 3 * 60 + 2 * 8, 0, 'R', 15, 0);

  // Written alone, the map page links nowhere, the boards' pages not being
  // beside it; each board keeps its place, caption and tooltip. In the
  // site --all writes, the same map links each board to its page.
  ASSERT_EQ(run_tool("render MAZE.MYR --map -o MAP.html").status, 0);
  std::string html = read_text("MAP.html");
  EXPECT_NE(html.find("<div style=\"grid-column:2;grid-row:1\"><figure><figcaption>Board 0: Room 0</figcaption>"),
            std::string::npos);
  const std::string tooltip = " title=\"Board 3 &quot;Room 3&quot;  N:1 S:- W:- E:5  passages: none\"";
  EXPECT_NE(html.find("<div style=\"grid-column:1;grid-row:2\"><figure><figcaption>Board 3: Room 3</figcaption>"
                      "<div class=\"board\"" + tooltip + ">"),
            std::string::npos);
  EXPECT_EQ(html.find("href="), std::string::npos) << "a link to a page not written";
  ASSERT_EQ(run_tool("render MAZE.MYR --all -o site").status, 0);
  std::string index = read_text("site/index.html");
  EXPECT_NE(index.find("<figcaption>Board 3: Room 3</figcaption><a href=\"BOARD003.html\"" + tooltip + ">"),
            std::string::npos);
}

std::string base64_decoded(std::string_view text) {
  static const std::string kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  uint32_t bits = 0;
  int held = 0;
  for (char c : text) {
    if (c == '=') break;
    bits = (bits << 6) | static_cast<uint32_t>(kDigits.find(c));
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  return bytes;
}

// The pictures of each board of a map page, by board number: the files its
// data: URLs hold, in the order the board's figure holds them.
std::map<int, std::vector<std::string>> map_pictures(const std::string& html) {
  std::map<int, std::vector<std::string>> boards;
  const std::string figure = "<figure><figcaption>Board ", picture = "src=\"data:image/png;base64,";
  for (size_t at = html.find(figure); at != std::string::npos;) {
    size_t next = html.find(figure, at + 1);
    std::vector<std::string>& pictures = boards[std::stoi(html.substr(at + figure.size(), 3))];
    for (size_t p = html.find(picture, at); p < next && p != std::string::npos; p = html.find(picture, p + 1)) {
      size_t start = p + picture.size();
      pictures.push_back(base64_decoded(std::string_view(html).substr(start, html.find('"', start) - start)));
    }
    at = next;
  }
  return boards;
}

// The map page shows each board as its own picture shrunk four times, the
// very file `render -b N --scale 4` writes. A board with a blinking cell has
// a second picture for the blink's second half: the cell's background alone
// where its glyph was, every other pixel the same.
TEST_F(RenderTest, MapPageShowsEachBoardsShrunkPictureAndTheBlinksSecondHalf) {
  ASSERT_EQ(run_tool("render RENDER.MYR --map -o MAP.html").status, 0);
  std::map<int, std::vector<std::string>> boards = map_pictures(read_text("MAP.html"));
  ASSERT_EQ(boards.size(), 3u);
  for (int n = 0; n <= 2; ++n) {
    SCOPED_TRACE(n);
    std::string name = std::to_string(n) + ".png";
    ASSERT_EQ(run_tool("render RENDER.MYR -b " + std::to_string(n) + " --scale 4 -o " + name).status, 0);
    ASSERT_EQ(boards[n].size(), n == 1 ? 2u : 1u) << "a second picture only where a cell blinks";
    EXPECT_TRUE(boards[n][0] == read_text(name));
  }
  std::ofstream("OFF.png", std::ios::binary) << boards[1][1];
  Picture on = decode_png("1.png"), off = decode_png("OFF.png");
  ASSERT_EQ(off.width, on.width);
  ASSERT_EQ(off.height, on.height);
  // The blinking solid wall at (21, 20), yellow on blue: its 2 x 4 pixels.
  int left = 20 * 2, top = 19 * 4, unlike = 0;
  EXPECT_EQ(on.at(left, top), kPalette[14]);
  EXPECT_EQ(off.at(left + 1, top + 3), kPalette[1]);
  for (int y = 0; y < on.height; ++y) {
    for (int x = 0; x < on.width; ++x) unlike += on.at(x, y) == off.at(x, y) ? 0 : 1;
  }
  EXPECT_EQ(unlike, 8);
}

// Boards whose every cell differs from its neighbours make a map page of a
// few elements a board, not one for each of their 1,500 cells, and little
// larger than their pictures: 256 such boards made a page of 18 MB that a
// browser took half a minute to open.
TEST(RenderMapTest, NoisyBoardsMakeASmallPage) {
  if (!std::filesystem::exists(kToolPath)) GTEST_SKIP() << "myrtool is not built";
  TempDirectory directory;
  ScreenTest test;
  constexpr int kBoards = 4;
  board_store.last_board = kBoards - 1;
  std::mt19937 random(7);
  for (int n = 0; n < kBoards; ++n) {
    change_board(static_cast<int16_t>(n));
    for (int y = 1; y <= kBoardHeight; ++y) {
      for (int x = 1; x <= kBoardWidth; ++x) {
        board.cells[x][y] = Cell{static_cast<uint8_t>(random() % (kTextWhite + 1)), static_cast<uint8_t>(random() & 0x7F)};
      }
    }
  }
  change_board(0);
  save_world("NOISE", ".MYR");
  ASSERT_EQ(run_tool("render NOISE.MYR --map -o MAP.html").status, 0);
  std::string html = read_text("MAP.html");
  std::string body = html.substr(html.find("<body>"));
  EXPECT_LT(std::count(body.begin(), body.end(), '<'), 20 * kBoards) << "tags in the page's body";
  EXPECT_LT(html.size(), kBoards * 32u * 1024);
}

// The map page's pictures are drawn through a file in the temporary folder.
// A TMPDIR naming no folder leaves the system's own; a folder that may not
// be written to fails the page in one line naming it, with no page written.
TEST_F(RenderTest, MapPageWithATemporaryFolderThatCannotBeUsed) {
  std::ofstream("NOT-A-FOLDER") << "x";
  ToolOutcome out = run_command("TMPDIR=NOT-A-FOLDER timeout 20 " + kToolPath + " render RENDER.MYR --map -o MAP.html 2>&1");
  EXPECT_EQ(out.status, 0) << out.output;
  EXPECT_TRUE(std::filesystem::exists("MAP.html"));
  std::filesystem::remove("MAP.html");
  std::filesystem::create_directory("closed");
  std::filesystem::permissions("closed", std::filesystem::perms(0555));
  std::filesystem::permissions(".", std::filesystem::perms::all);
  // Root writes into a closed folder: the page is tried as an ordinary user.
  bool told = run_unprivileged([] {
    ToolOutcome closed = run_command("TMPDIR=closed timeout 20 " + kToolPath + " render RENDER.MYR --map -o MAP.html 2>&1");
    return closed.status == 1 && line_count(closed.output) == 1 &&
           closed.output.find("cannot write MAP.html: closed: Permission denied") != std::string::npos &&
           !std::filesystem::exists("MAP.html");
  });
  EXPECT_TRUE(told);
}

TEST_F(RenderTest, AllWritesEveryBoardAndTheMapIndex) {
  ToolOutcome out = run_tool("render RENDER.MYR --all -o site");
  ASSERT_EQ(out.status, 0) << out.output;
  for (const char* name : {"BOARD000.png", "BOARD001.png", "BOARD002.png", "BOARD000.html", "BOARD002.html"}) {
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path("site") / name)) << name;
  }
  EXPECT_EQ(decode_png("site/BOARD001.png").width, 480);
  std::string index = read_text("site/index.html");
  EXPECT_NE(index.find("href=\"BOARD001.html\""), std::string::npos);
}

}  // namespace
