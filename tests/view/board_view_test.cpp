/*
 * Checks what the board view puts on the screen: single cells, dark boards, and whole redraws in
 * dissolve order. The drawing tests construct a ScreenTest, set the shared `board`, `world_header`
 * and `video`, call a drawing function, and then read the screen through `shown` or go through the
 * write log. Logging replaces video.writer, so it has to be installed before the drawing it should
 * see. Board cells count from 1 and screen cells from 0, so board (1, 1) appears at screen (0, 0).
 */
#include "view/board_view.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "support/harness.h"
#include "view/board_test_support.h"
#include "world/actors.h"

namespace {

using Position = std::pair<int, int>;  // screen column, row
using Look = std::pair<int, int>;      // character, attribute

// The character and attribute board cell (x, y) shows.
std::pair<int, int> shown(int x, int y) {
  const ScreenCell& cell = screen_cell(x - 1, y - 1);
  return {cell.character, cell.attribute};
}

const std::pair<int, int> kDarkCell = {176, 0x07};

// A dark board holding one of several kinds of cell around the player at
// (30, 12).
void dark_board_sampler() {
  // The samples in row 5 are at least 14 columns from the player, out of reach of torch light, so
  // the lit tests can use them as dark cells too.
  empty_board(30, 12);
  board.settings.is_dark = 1;
  board.cells[10][5] = Cell{kTorch, 0x06};
  board.cells[11][5] = Cell{kPassage, 0x1F};
  board.cells[12][5] = Cell{kSolid, 0x0E};
  board.cells[13][5] = Cell{kEmpty, 0x00};
  // In a text cell the colour byte holds the character, and the element number decides the
  // colours.
  board.cells[14][5] = Cell{kTextFirst, 'A'};
  board.cells[15][5] = Cell{200, 'B'};
  board.cells[16][5] = Cell{kStar, 9};
}

}  // namespace

TEST(DarkBoard, WithoutTorchOnlyPlayerTorchesAndPassagesShow) {
  ScreenTest test;
  dark_board_sampler();
  redraw_board();
  EXPECT_EQ(shown(30, 12), Look(2, 0x1F));
  EXPECT_EQ(shown(10, 5), Look(157, 0x06));
  EXPECT_EQ(shown(11, 5), Look(240, 0x1F));
  for (int x = 12; x <= 16; ++x) EXPECT_EQ(shown(x, 5), kDarkCell) << x;
  EXPECT_EQ(shown(31, 12), kDarkCell) << "an empty cell next to the player";
  EXPECT_EQ(board.cells[16][5].colour, 9) << "a hidden star is not drawn, so keeps its colour";
}

// With dx and dy counted from the player, the cells fix the rule dx * dx + 2 * dy * dy < 50: 49 is
// lit and 50 is dark. Rows count double, so the light is wider than it is high.
TEST(DarkBoard, TorchLightReachesSevenColumnsButNotFiveRows) {
  ScreenTest test;
  dark_board_sampler();
  world_header.torch_ticks = 200;
  board.cells[37][12] = Cell{kSolid, 0x0E};   // 7 * 7 = 49: lit
  board.cells[23][12] = Cell{kSolid, 0x0E};   // 7 columns to the other side
  board.cells[30][7] = Cell{kSolid, 0x0E};    // 2 * 5 * 5 = 50: dark
  board.cells[38][12] = Cell{kSolid, 0x0E};   // 64: dark
  board.cells[34][10] = Cell{kSolid, 0x0E};   // 16 + 8 = 24: lit
  redraw_board();
  EXPECT_EQ(shown(37, 12), Look(219, 0x0E));
  EXPECT_EQ(shown(23, 12), Look(219, 0x0E));
  EXPECT_EQ(shown(34, 10), Look(219, 0x0E));
  EXPECT_EQ(shown(30, 7), kDarkCell);
  EXPECT_EQ(shown(38, 12), kDarkCell);
  EXPECT_EQ(shown(12, 5), kDarkCell) << "far from the player";

  world_header.torch_ticks = 0;
  // The cell was drawn lit just above, so this also shows that draw_cell looks at the torch anew
  // and covers the old picture.
  draw_cell(37, 12);
  EXPECT_EQ(shown(37, 12), kDarkCell) << "a spent torch lights nothing";
}

TEST(DarkBoard, TheEditingCatalogShowsEverything) {
  ScreenTest test;
  dark_board_sampler();
  // is_dark stays 1, so it is the catalog alone that lifts the darkness.
  use_editing_catalog();
  redraw_board();
  EXPECT_EQ(shown(12, 5), Look(219, 0x0E));
  EXPECT_EQ(shown(13, 5), Look(' ', 0x0F));
  EXPECT_EQ(shown(14, 5), Look('A', 0x1F));
}

// Text takes its attribute from (element - 46) * 16 + 15: element 48 gives 2 * 16 + 15 = 0x2F, 52
// gives 0x6F and 54 gives 0x8F. The colour byte is the character, even when it is 0.
TEST(DrawCell, EachKindOfCellShowsByItsRule) {
  ScreenTest test;
  empty_board(1, 1);
  struct CellCase { Cell cell; int character; int attribute; };
  const CellCase cases[] = {
      {{kEmpty, 0x00}, ' ', 0x0F},
      {{kEmpty, 0x4E}, ' ', 0x0F},      // the colour byte of an empty cell is ignored
      {{kSolid, 0x4E}, 219, 0x4E},
      {{kBoardEdge, 0x00}, ' ', 0x00},   // plain catalog: the edge is a blank
      {{kInvisible, 0x0A}, ' ', 0x0A},
      {{kTextFirst, 65}, 'A', 0x1F},     // white on blue
      {{48, 'z'}, 'z', 0x2F},
      {{52, 0}, 0, 0x6F},
      {{kTextWhite, 65}, 'A', 0x0F},
      {{54, 'q'}, 'q', 0x8F},           // numbers past the table follow the text rule
      {{255, 'q'}, 'q', 0x1F},          // (255 - 46) * 16 + 15 kept to a byte
      {{kClockwise, 0x0C}, 179, 0x0C},
  };
  for (const CellCase& c : cases) {
    board.cells[40][20] = c.cell;
    draw_cell(40, 20);
    EXPECT_EQ(shown(40, 20), Look(c.character, c.attribute))
        << "element " << int(c.cell.element) << " colour " << int(c.cell.colour);
  }
}

TEST(DrawCell, TextInMonochromeIsBlackOnTheBackground) {
  ScreenTest test;
  empty_board();
  // Checked in two stages. The log shows the colour handed to the writer: 0x1F loses its
  // foreground and becomes 0x10, while white text keeps 0x0F. The monochrome writer then stores
  // 0x70 for that 0x10.
  video.monochrome = true;
  log_screen_writes();
  board.cells[5][6] = Cell{kTextFirst, 65};
  board.cells[6][6] = Cell{kTextWhite, 66};
  draw_cell(5, 6);
  draw_cell(6, 6);
  ASSERT_EQ(screen_write_log().size(), 2u);
  EXPECT_EQ(screen_write_log()[0].colour, 0x10);
  EXPECT_EQ(screen_write_log()[1].colour, 0x0F);

  video.writer = write_mono_direct;
  draw_cell(5, 6);
  EXPECT_EQ(shown(5, 6), Look('A', 0x70));
}

// Drawing a star changes the board: its colour goes up by one and is stored in the cell, and after
// 15 it starts again at 9. Here 14 becomes 15, then 9.
TEST(DrawCell, TheStarIsDrawnInItsNewColour) {
  ScreenTest test;
  empty_board();
  board.cells[8][8] = Cell{kStar, 14};
  draw_cell(8, 8);
  EXPECT_EQ(shown(8, 8), Look(179, 15));
  draw_cell(8, 8);
  EXPECT_EQ(shown(8, 8), Look(179, 9));
  EXPECT_EQ(board.cells[8][8].colour, 9);
}

TEST(DrawCell, GlyphProceduresShowTheActorOnTheCell) {
  ScreenTest test;
  empty_board();
  add_actor(10, 10, kTransporter, 0x0E, 2, kDefaultActor);
  // add_actor leaves actor_count at the new record, so the step is set through that index, before
  // the redraw reads it.
  board.actors[board.actor_count].step_x = -1;
  add_actor(11, 10, kPusher, 0x0B, 4, kDefaultActor);
  board.actors[board.actor_count].step_y = -1;
  // Two line cells side by side, each with the other as its only line neighbour: the left one gets
  // the character that joins to the right (198), the right one its mirror (181).
  board.cells[12][10] = Cell{kLine, 0x0F};
  board.cells[13][10] = Cell{kLine, 0x0F};
  redraw_board();
  EXPECT_EQ(shown(10, 10), Look(40, 0x0E));
  EXPECT_EQ(shown(11, 10), Look(30, 0x0B));
  EXPECT_EQ(shown(12, 10), Look(198, 0x0F));
  EXPECT_EQ(shown(13, 10), Look(181, 0x0F));
}

TEST(DrawCell, PositionsOffTheVisibleBoardDrawNothing) {
  ScreenTest test;
  log_screen_writes();
  // The first four lie one step past each edge of the 60 by 25 board. 300 would turn into column
  // 44 if it were cut to a byte before the check.
  for (auto [x, y] : {Position{0, 5}, {61, 5}, {5, 0}, {5, 26}, {-3, 4}, {300, 2}}) draw_cell(x, y);
  EXPECT_TRUE(screen_write_log().empty());
}

// The generator keeps its place in `state`, which each step moves on. It runs through 2047 = 2^11
// - 1 positions and ends on its start value, so every dissolve has the same order. Some positions,
// such as (9, 29), lie off the board.
TEST(Dissolve, GeneratorVisitsTheGivenPositionsAndCompletesOnce) {
  uint16_t state = kDissolveStart;
  const Position first[] = {{20, 0}, {9, 29}, {36, 14}, {17, 26}, {8, 13}};
  for (const Position& expected : first) {
    DissolveStep step = dissolve_step(state);
    EXPECT_EQ(Position(step.column, step.row), expected);
    EXPECT_FALSE(step.complete);
  }
  int steps = 5;
  DissolveStep step;
  do {
    // The count starts at 5 for the steps already taken, and the limit of 5000 ends the loop if
    // `complete` never comes.
    step = dissolve_step(state);
    ++steps;
  } while (!step.complete && steps < 5000);
  EXPECT_EQ(steps, 2047);
  EXPECT_EQ(state, kDissolveStart);
}

TEST(RedrawBoard, RingFirstThenEachCellOnceInDissolveOrder) {
  ScreenTest test;
  log_screen_writes();
  redraw_board();
  const auto& log = screen_write_log();
  // Top and bottom edges are written in pairs, column by column (120 writes), then left and right
  // in pairs, row by row (50). Corners belong to both passes, so (0, 0) is logged at 0 and again
  // at 120.
  constexpr size_t kRingWrites = 2 * 60 + 2 * 25;
  ASSERT_EQ(log.size(), kRingWrites + 1500);
  EXPECT_EQ(Position(log[0].x, log[0].y), Position(0, 0));
  EXPECT_EQ(Position(log[1].x, log[1].y), Position(0, 24));
  EXPECT_EQ(Position(log[2].x, log[2].y), Position(1, 0));
  EXPECT_EQ(Position(log[120].x, log[120].y), Position(0, 0));
  EXPECT_EQ(Position(log[121].x, log[121].y), Position(59, 0));
  EXPECT_EQ(Position(log[169].x, log[169].y), Position(59, 24));

  std::set<Position> seen;
  for (size_t i = kRingWrites; i < log.size(); ++i) {
    EXPECT_EQ(log[i].text.size(), 1u);
    EXPECT_TRUE(log[i].x < 60 && log[i].y < 25) << log[i].x << "," << log[i].y;
    EXPECT_TRUE(seen.insert({log[i].x, log[i].y}).second) << "twice: " << log[i].x << "," << log[i].y;
  }
  EXPECT_EQ(seen.size(), 1500u);
  EXPECT_EQ(Position(log[kRingWrites].x, log[kRingWrites].y), Position(20, 0));
  // The generator's second position, (9, 29), is below the board and is passed over, so its third
  // one is the second cell drawn.
  EXPECT_EQ(Position(log[kRingWrites + 1].x, log[kRingWrites + 1].y), Position(36, 14));
  EXPECT_EQ(Position(log.back().x, log.back().y), Position(41, 0));
}

TEST(FillBoardDissolve, CoversTheBoardAloneWithoutReadingCells) {
  ScreenTest test;
  // Gives columns 60 to 79 a known look, to show that the fill leaves them alone. Done before
  // logging starts, so the clearing is not counted.
  screen_clear(0x07);
  board.cells[5][5] = Cell{kStar, 9};
  log_screen_writes();
  fill_board_dissolve(219, 0x44);
  const auto& log = screen_write_log();
  ASSERT_EQ(log.size(), 1500u);
  EXPECT_EQ(Position(log.front().x, log.front().y), Position(20, 0));
  EXPECT_EQ(Position(log.back().x, log.back().y), Position(41, 0));
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 80; ++x) {
      bool on_board = x < 60;
      EXPECT_EQ(screen_cell(x, y).character, on_board ? 219 : ' ') << x << "," << y;
      EXPECT_EQ(screen_cell(x, y).attribute, on_board ? 0x44 : 0x07) << x << "," << y;
    }
  }
  EXPECT_EQ(board.cells[5][5].colour, 9) << "the star was not drawn";
}

TEST(RedrawTorchArea, DrawsTheBlockColumnByColumnInsideTheBoard) {
  ScreenTest test;
  log_screen_writes();
  redraw_torch_area(3, 22);  // columns -6..12 and rows 16..28, cut to 1..12 x 16..25
  const auto& log = screen_write_log();
  ASSERT_EQ(log.size(), 12u * 10u);
  for (size_t i = 0; i < log.size(); ++i) {
    // Ten rows to a column: write 0 is (0, 15), write 10 is (1, 15) and the last, 119, is (11,
    // 24).
    EXPECT_EQ(Position(log[i].x, log[i].y), Position(int(i / 10), 15 + int(i % 10))) << i;
  }
  // The log keeps growing until cleared; without this the 120 writes above would be added to the
  // full block of 19 by 13.
  screen_write_log().clear();
  redraw_torch_area(30, 12);
  EXPECT_EQ(screen_write_log().size(), 19u * 13u);
}

TEST(RedrawBoard, AnyStoredContentDrawsOnlyIntoTheBoardArea) {
  ScreenTest test;
  scramble_board(12345);
  board.settings.is_dark = 1;
  // With a torch burning on a dark board, the light is worked out from the player's record, whose
  // position is scrambled too.
  world_header.torch_ticks = 5;
  log_screen_writes();
  for (bool editing : {false, true}) {
    editing ? use_editing_catalog() : use_plain_catalog();
    redraw_board();
    // Rows run from 0 to 26, so the block is also centred one row above and one row below the
    // board.
    for (int x = 1; x <= kBoardWidth; ++x) redraw_torch_area(x, x % 27);
  }
  for (const ScreenWrite& w : screen_write_log()) {
    ASSERT_TRUE(w.x < 60 && w.y < 25 && w.text.size() == 1) << w.x << "," << w.y;
  }
}
