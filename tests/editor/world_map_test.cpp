#include "editor/world_map.h"

#include <gtest/gtest.h>

#include "editor/editor_loop.h"
#include "editor/editor_fixture.h"
#include "platform/terminal/presenter.h"
#include "support/linked_world.h"
#include "world/board_store.h"
#include "world/world.h"

namespace {

RunEnd run_map(ScreenTest& test) {
  return test.run([] { dispatch_editor_command('M'); });
}

// The slot of map column c, row r in view: its label's first cell.
int slot_x(int column) { return kMapLeft + column * kSlotWidth; }
int slot_y(int row) { return kMapTop + row * kSlotHeight; }

std::string label_at(int column, int row) { return screen_text(slot_x(column), slot_y(row), kThumbColumns); }
std::string info_line() { return screen_text(0, kInfoRow, kScreenWidth); }
std::string padded(std::string text) {
  text.resize(kScreenWidth, ' ');
  return text;
}

// The layout of the hand-made world (see linked_world.h): the loop with 5
// above 2, then the title board, 6 and 7 in rows below; the board being
// edited (1) marked and highlighted, 6 marked with its warning.
TEST(WorldMapScreen, BoardsSitWhereTheLayoutPutsThemAndTheLineNamesTheHighlightedOne) {
  EditorUnit unit;
  make_linked_world();
  unit.test.script.then([] {
    EXPECT_EQ(label_at(1, 0), " 5 Attic   !") << "the one-way exit's other board" << screen_dump();
    EXPECT_EQ(label_at(0, 1), "\x10" "1 Hall     ");
    EXPECT_EQ(screen_attr(slot_x(0), slot_y(1)), 0x70) << "the highlight";
    EXPECT_EQ(label_at(1, 1), " 2 Dock    !");
    EXPECT_EQ(screen_attr(slot_x(1) + kThumbColumns - 1, slot_y(1)), 0x0C) << "a warning's mark";
    EXPECT_EQ(label_at(0, 2), " 3 Cellar  !");
    EXPECT_EQ(label_at(1, 2), " 4 Yard     ");
    EXPECT_EQ(label_at(0, 3), " 0 Title scr");
    EXPECT_EQ(label_at(1, 3), " 6 Well    !");
    EXPECT_EQ(info_line(), padded("Board 1 \"Hall\"  N:- S:3 W:- E:2  passages: none"));
    EXPECT_EQ(screen_text(0, kInfoRow + 1, kScreenWidth), padded(""));
    // The frame's top row of yellow walls in the upper half of the first
    // row of cells, black below, and its sides down the first and last
    // columns of cells.
    EXPECT_EQ(screen_text(slot_x(0), slot_y(1) + 1, 3), "\xDB\xDF\xDF");
    EXPECT_EQ(screen_attr(slot_x(0) + 1, slot_y(1) + 1), 0x0E);
    EXPECT_EQ(screen_text(slot_x(0), slot_y(1) + 2, kThumbColumns), "\xDB          \xDB");
    EXPECT_EQ(screen_attr(slot_x(0), slot_y(1) + 2), 0x0E);
  });
  unit.test.script.key(KEY_RIGHT).then([] {
    EXPECT_EQ(info_line(), padded("Board 2 \"Dock\"  N:5 S:4 W:1 E:-  passages: none"));
    EXPECT_EQ(screen_text(0, kInfoRow + 1, 52), "board 2: the exit north to board 5 is one-way: the e");
  });
  unit.test.script.key(KEY_UP).then([] {
    EXPECT_EQ(info_line().substr(0, 15), "Board 5 \"Attic\"");
    EXPECT_EQ(screen_text(0, kInfoRow + 1, 30), "board 2: the exit north to boa");
  });
  unit.test.script.key(KEY_DOWN).key(KEY_DOWN).key(KEY_LEFT).then([] {
    EXPECT_EQ(info_line(), padded("Board 3 \"Cellar\"  N:1 S:- W:- E:4  passages: 6, 9"));
    EXPECT_EQ(screen_text(0, kInfoRow + 1, 61), "board 3: a passage leads to board 9, which does not exist    ");
  });
  // Down through the rows below, panning to bring 7 into view.
  unit.test.script.key(KEY_DOWN).key(KEY_DOWN).then([] {
    EXPECT_EQ(info_line().substr(0, 15), "Board 7 \"Vault\"");
    EXPECT_EQ(label_at(0, 3), " 7 Vault   !") << screen_dump();
    EXPECT_EQ(label_at(1, 0), " 2 Dock    !") << "one row up";
    EXPECT_NE(screen_text(0, kInfoRow + 1, 80).find("board 7 is unreachable"), std::string::npos);
  });
  // PgUp goes by number; Enter opens that board as B does.
  unit.test.script.key(KEY_PAGE_UP).then([] { EXPECT_EQ(info_line().substr(0, 14), "Board 6 \"Well\""); });
  unit.test.script.key(KEY_PAGE_UP).key(KEY_PAGE_UP).key(KEY_ENTER);
  EXPECT_EQ(run_map(unit.test), RunEnd::kReturned) << screen_dump();
  EXPECT_EQ(world_header.current_board, 4);
  EXPECT_EQ(screen_text(27, 0, 6), " Yard ") << screen_dump();
  EXPECT_FALSE(world_changed);
}

TEST(WorldMapScreen, EscapeReturnsToTheBoardBeingEditedAsItWas) {
  EditorUnit unit;
  make_linked_world();
  board.cells[5][5] = Cell{kNormal, 0x0E};  // an edit not yet stored
  std::vector<uint8_t> stored = stored_board(2);
  unit.test.script.key(KEY_RIGHT).key(KEY_DOWN).key(KEY_ESCAPE);
  EXPECT_EQ(run_map(unit.test), RunEnd::kReturned);
  EXPECT_EQ(world_header.current_board, 1);
  EXPECT_EQ(board.cells[5][5], (Cell{kNormal, 0x0E}));
  EXPECT_EQ(stored_board(2), stored);
  EXPECT_EQ(screen_text(27, 0, 6), " Hall ") << screen_dump();
  EXPECT_FALSE(world_changed);
}

TEST(WorldMapScreen, AClickHighlightsAndASecondClickOpens) {
  EditorUnit unit;
  make_linked_world();
  unit.test.script.click(slot_x(0) + 3, slot_y(2) + 2).then([] {
    EXPECT_EQ(info_line().substr(0, 16), "Board 3 \"Cellar\"");
    EXPECT_EQ(screen_attr(slot_x(0), slot_y(2)), 0x70);
  });
  // The wheel pans a row down: 3 is now in the second row of the view.
  unit.test.script.pointer(PointerAction::kWheelDown, PointerButton::kNone, 40, 10).then([] {
    EXPECT_EQ(label_at(0, 1), " 3 Cellar  !") << screen_dump();
  });
  unit.test.script.click(slot_x(0) + 3, slot_y(1) + 2);
  EXPECT_EQ(run_map(unit.test), RunEnd::kReturned);
  EXPECT_EQ(world_header.current_board, 3);
}

TEST(WorldMapNeighbour, ArrowsGoToTheNearestBoardThatWay) {
  // 0 1 .      0 and 1 joined, 2 alone below them at (0, 1), 3 at (1, 1)
  std::vector<BoardLinks> links(4);
  links[0].exits[3] = 1;
  WorldLayout layout = lay_out_world(links);
  struct Case {
    int from, key, to;
  };
  const Case cases[] = {{0, KEY_RIGHT, 1}, {1, KEY_RIGHT, 1}, {0, KEY_DOWN, 2}, {1, KEY_DOWN, 3},
                        {3, KEY_UP, 1},    {2, KEY_RIGHT, 3}, {3, KEY_LEFT, 2}, {2, KEY_UP, 0}};
  for (const Case& c : cases) EXPECT_EQ(map_neighbour(layout, c.from, c.key), c.to) << c.from << " " << c.key;
}

}  // namespace

namespace {

// Through the editor's own turn, as an author presses M: the history's
// check of every turn sees no change to the world, and none is marked.
TEST(WorldMapScreen, MInTheEditorOpensTheMapAndChangesNothingInTheWorld) {
  ScreenTest test;
  title_first_board(test.script, "Hall");
  test.script.then([] {
    add_titled_board("Cave");
    change_board(1);
    world_changed = false;
    take_world_as_loaded();
  });
  test.script.key('m').then([] { EXPECT_EQ(screen_text(0, 0, 11), " World map ") << screen_dump(); });
  test.script.key(KEY_DOWN).key(KEY_ENTER).then([] {
    EXPECT_EQ(world_header.current_board, 2);
    EXPECT_EQ(screen_text(27, 0, 6), " Cave ") << screen_dump();
  });
  EXPECT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_FALSE(world_changed);
}

}  // namespace

namespace {

// The author chose monochrome: the pictures are drawn in its greys like
// every other cell, not in the boards' colours.
TEST(WorldMapScreen, AMonochromeScreenShowsEveryCellInItsGreys) {
  EditorUnit unit;
  make_linked_world();
  video.monochrome = true;
  video_install(0);
  unit.test.script.then([] {
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        uint8_t attribute = screen_attr(x, y);
        ASSERT_EQ(mono_attribute(attribute), attribute) << "cell " << x << "," << y << screen_dump();
      }
    }
    EXPECT_EQ(screen_attr(slot_x(0), slot_y(1) + 1), mono_attribute(0x0E)) << "the yellow wall";
  });
  unit.test.script.key(KEY_ESCAPE);
  EXPECT_EQ(run_map(unit.test), RunEnd::kReturned);
}

}  // namespace

namespace {

// The warnings of the highlighted board, each whole: a long one goes on in
// the next row, broken between words; when they do not all fit, the last
// row says how many are left out. Board 7 also gets an exit to a missing
// board, so that it has more warnings than rows.
TEST(WorldMapScreen, WarningsAreShownWholeOrCounted) {
  struct Case {
    int board;
    const char* first_row;
    const char* second_row;
  };
  const Case cases[] = {
      {2, "board 2: the exit north to board 5 is one-way: the exit south of board 5 leads", "  nowhere"},
      {4, "", ""},
      {6, "board 6: the exit east leads to board 12, which does not exist", ""},
      {7, "board 7: the exit north leads to board 20, which does not exist", "... and 1 more warning"},
  };
  for (const Case& c : cases) {
    EditorUnit unit;
    make_linked_world();
    change_board(7);
    board.settings.exit_north = 20;
    change_board(1);
    for (int n = 1; n < c.board; ++n) unit.test.script.key(KEY_PAGE_DOWN);
    unit.test.script.then([&c] {
      EXPECT_EQ(screen_text(0, kInfoRow + 1, kScreenWidth), padded(c.first_row)) << "board " << c.board;
      EXPECT_EQ(screen_text(0, kInfoRow + 2, kScreenWidth), padded(c.second_row)) << "board " << c.board;
    });
    unit.test.script.key(KEY_ESCAPE);
    EXPECT_EQ(run_map(unit.test), RunEnd::kReturned);
  }
}

// In a window one row short (80 x 24) the rows shown are those of the
// line and the warnings, even with the editor's cursor at the top; the
// editor's own choice comes back with Escape.
TEST(WorldMapScreen, AWindowOneRowShortShowsTheWarningRows) {
  EditorUnit unit;
  make_linked_world();
  editor.cursor_row = 1;
  video.focus_row = 0;
  unit.test.script.then([] {
    EXPECT_EQ(first_row_in_view(video.focus_row, kScreenHeight - 1), 1) << "the last row in view";
  });
  unit.test.script.key(KEY_ESCAPE);
  EXPECT_EQ(run_map(unit.test), RunEnd::kReturned);
  EXPECT_EQ(video.focus_row, 0);
}

}  // namespace

namespace {

// A wall one square thick shows in the picture whichever way it runs,
// while a lone square among empty ones does not.
TEST(BoardThumb, AWallOneSquareThickShowsEitherWay) {
  BoardOutline outline;
  auto put = [&outline](int x, int y) { outline.cells[static_cast<size_t>(y - 1) * kBoardWidth + x - 1] = Cell{kNormal, 0x0E}; };
  for (int y = 1; y <= kBoardHeight; ++y) put(33, y);  // picture column 6
  for (int x = 1; x <= kBoardWidth; ++x) put(x, 13);   // the fourth or fifth picture row
  put(3, 3);                                           // alone in picture column 0
  BoardThumb thumb = board_thumb(outline);
  auto at = [&thumb](int column, int row) { return thumb[static_cast<size_t>(row) * kThumbColumns + column]; };
  for (int row = 0; row < kThumbRows; ++row) {
    EXPECT_NE(at(6, row).character, ' ') << "the upright wall, row " << row;
    EXPECT_EQ(at(6, row).attribute & 0x0F, 0x0E) << "row " << row;
  }
  for (int column = 0; column < kThumbColumns; ++column) {
    ScreenCell cell = at(column, 2);
    EXPECT_TRUE(cell.character == 0xDF || cell.character == 0xDB) << "the level wall, column " << column;
  }
  EXPECT_EQ(at(0, 0), (ScreenCell{' ', 0x00})) << "a lone square";
}

}  // namespace

namespace {

// A world laid out in one long row (boards 1 to 9 joined east and west,
// the title board below) is panned across by the wheel, as it has no rows
// to pan down.
TEST(WorldMapScreen, TheWheelPansALongRowAcross) {
  EditorUnit unit;
  for (int n = 1; n <= 9; ++n) {
    add_titled_board("Room " + std::to_string(n));
    board.settings.exit_west = static_cast<uint8_t>(n - 1);
    board.settings.exit_east = static_cast<uint8_t>(n < 9 ? n + 1 : 0);
  }
  change_board(1);
  unit.test.script.then([] { EXPECT_EQ(label_at(0, 0), "\x10" "1 Room 1   ") << screen_dump(); });
  unit.test.script.pointer(PointerAction::kWheelDown, PointerButton::kNone, 40, 10)
      .pointer(PointerAction::kWheelDown, PointerButton::kNone, 40, 10)
      .then([] { EXPECT_EQ(label_at(0, 0), " 3 Room 3   ") << screen_dump(); });
  for (int i = 0; i < 5; ++i) unit.test.script.pointer(PointerAction::kWheelDown, PointerButton::kNone, 40, 10);
  unit.test.script.then([] { EXPECT_EQ(label_at(kSlotsAcross - 1, 0), " 9 Room 9   ") << "no further than the last"; });
  unit.test.script.pointer(PointerAction::kWheelUp, PointerButton::kNone, 40, 10).then([] {
    EXPECT_EQ(label_at(0, 0), " 3 Room 3   ");
  });
  unit.test.script.key(KEY_ESCAPE);
  EXPECT_EQ(run_map(unit.test), RunEnd::kReturned);
}

}  // namespace
