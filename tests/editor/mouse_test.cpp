// The terminal's mouse in the editor, as an author uses it: reports
// scripted on the headless backend at exact screen cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "board_world_fixture.h"
#include "editor/history.h"
#include "editor_fixture.h"
#include "platform/input.h"
#include "platform/terminal/presenter.h"
#include "platform/video.h"
#include "view/text_panel.h"

namespace {

using PA = PointerAction;
using PB = PointerButton;

// Board square (col, row) is screen cell (col - 1, row - 1).
Script& click_square(Script& script, int col, int row, PB button = PB::kLeft) {
  return script.click(col - 1, row - 1, button);
}

TEST(EditorMouse, AClickMovesTheCursorAndPlotsNothing) {
  ScreenTest test;
  title_first_board(test.script);
  click_square(test.script, 10, 5).then([] {
    EXPECT_EQ(editor.cursor_col, 10);
    EXPECT_EQ(editor.cursor_row, 5);
    EXPECT_EQ(cell_at(10, 5).element, kEmpty);
    EXPECT_TRUE(history_step_names().empty());
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

TEST(EditorMouse, ADragPlotsAGapFreeLineAsOneStep) {
  ScreenTest test;
  title_first_board(test.script);
  // Press on (5, 5), one report at (12, 7) and one at (20, 9): the squares
  // between the reports are filled in.
  test.script.pointer(PA::kPress, PB::kLeft, 4, 4).pointer(PA::kDrag, PB::kLeft, 11, 6);
  test.script.pointer(PA::kDrag, PB::kLeft, 19, 8).pointer(PA::kRelease, PB::kLeft, 19, 8);
  test.script.then([] {
    // Every column from 5 to 20 holds a wall, each next to the one before.
    int previous_row = 5;
    for (int col = 5; col <= 20; ++col) {
      int found = 0;
      for (int row = 1; row <= 25; ++row) {
        if (cell_at(col, row).element == kSolid) found = row;
      }
      ASSERT_NE(found, 0) << "column " << col;
      EXPECT_LE(std::abs(found - previous_row), 1) << "column " << col;
      previous_row = found;
    }
    EXPECT_EQ(cell_at(5, 5).element, kSolid) << "the press square";
    EXPECT_EQ(cell_at(20, 9).element, kSolid) << "the last square";
    EXPECT_EQ(editor.cursor_col, 20);
    EXPECT_EQ(editor.cursor_row, 9);
    EXPECT_EQ(history_step_names(), (std::vector<std::string>{"Plot 16 squares"}));
  });
  // One undo takes the whole drag back.
  test.script.key(ctrl_key('Z')).then([] {
    for (int col = 5; col <= 20; ++col)
      for (int row = 5; row <= 9; ++row) EXPECT_EQ(cell_at(col, row).element, kEmpty) << col << "," << row;
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

// Reports a square apart, across, diagonally and back, with one report
// repeated where the pointer did not move: each square the pointer reached
// is plotted once, and nothing beside them.
TEST(EditorMouse, ADragOneSquareAReportPlotsEachSquareReached) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.pointer(PA::kPress, PB::kLeft, 4, 4).pointer(PA::kDrag, PB::kLeft, 5, 4);
  test.script.pointer(PA::kDrag, PB::kLeft, 6, 5).pointer(PA::kDrag, PB::kLeft, 6, 5);
  test.script.pointer(PA::kDrag, PB::kLeft, 5, 6).pointer(PA::kRelease, PB::kLeft, 5, 6);
  test.script.then([] {
    const std::vector<std::pair<int, int>> plotted = {{5, 5}, {6, 5}, {7, 6}, {6, 7}};
    for (int col = 4; col <= 8; ++col) {
      for (int row = 4; row <= 8; ++row) {
        bool wanted = std::find(plotted.begin(), plotted.end(), std::pair{col, row}) != plotted.end();
        EXPECT_EQ(cell_at(col, row).element == kSolid, wanted) << col << "," << row;
      }
    }
    EXPECT_EQ(editor.cursor_col, 6);
    EXPECT_EQ(editor.cursor_row, 7);
    EXPECT_EQ(history_step_names(), (std::vector<std::string>{"Plot 4 squares"}));
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

TEST(EditorMouse, ARightClickOnAnObjectOpensItsParameters) {
  ScreenTest test;
  title_first_board(test.script);
  // The object is placed from the creature menu and given a program.
  test.script.key(KEY_RIGHT).key(KEY_F2).key('O').key(KEY_ENTER).type("@Guard").key(KEY_ENTER).key(KEY_ESCAPE);
  test.script.key(KEY_LEFT);
  click_square(test.script, 31, 12, PB::kRight).then([] {
    EXPECT_EQ(editor.cursor_col, 31);
    EXPECT_NE(screen_dump().find("Character?"), std::string::npos) << screen_dump();
  });
  ASSERT_EQ(test.run([] { run_world_editor(); }), RunEnd::kScriptEnded);
}

TEST(EditorMouse, LegendClicksRunTheirCommands) {
  struct Case {
    const char* what;
    int x, y;
    PB button;
    std::string shown;  // text on the screen afterwards
  };
  const Case cases[] = {
      {"Save", 62, 5, PB::kLeft, "Save world"},
      {"Load", 66, 4, PB::kLeft, "MYR Worlds"},
      {"Switch boards", 70, 7, PB::kLeft, "Switch boards"},
      {"Board Info", 62, 8, PB::kLeft, "Board Info"},
      {"Items", 70, 10, PB::kLeft, "Items"},
  };
  for (const Case& c : cases) {
    ScreenTest test;
    title_first_board(test.script);
    test.script.click(c.x, c.y, c.button).then([&] {
      EXPECT_NE(screen_dump().find(c.shown), std::string::npos) << c.what << "\n" << screen_dump();
    });
    EXPECT_EQ(run_editor(test), RunEnd::kScriptEnded) << c.what;
  }
  // Quit, the right half of the row under Load: an unchanged world just ends.
  ScreenTest test;
  title_first_board(test.script);
  test.script.click(75, 5);
  EXPECT_EQ(run_editor(test), RunEnd::kReturned) << screen_dump();
}

TEST(EditorMouse, PatternAndColourClicksChooseAsTheirKeysDo) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.click(63, 21).then([] { EXPECT_EQ(editor.pattern_index, 3); });
  test.script.click(68, 21).then([] { EXPECT_EQ(editor.pattern_index, 8) << "copy slot 2"; });
  test.script.click(66, 19).then([] { EXPECT_EQ(editor.paint_colour, 0x1E) << "left: background"; });
  test.script.click(66, 19, PB::kRight).then([] { EXPECT_EQ(editor.paint_colour, 0x1F) << "right: foreground"; });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

// The swatches (row 23, colour i at column 61 + i) and the markers under
// them set a colour at a click: the left button the foreground, the right
// the background, which only colours 0..7 can be. The start is yellow on
// black, 0x0E.
TEST(EditorMouse, ASwatchClickSetsItsColour) {
  struct SwatchCase { int x, y; PointerButton button; int expected; const char* names; };
  const SwatchCase cases[] = {
      {61 + 12, 23, PB::kLeft, 0x0C, "LRe\x1A" "Blk"},
      {61 + 3, 23, PB::kRight, 0x3E, "Yel\x1A" "DCy"},
      {61 + 0, 24, PB::kLeft, 0x00, "Blk\x1A" "Blk"},
      {61 + 15, 24, PB::kLeft, 0x0F, "Wht\x1A" "Blk"},
      {61 + 9, 23, PB::kRight, 0x0E, "Yel\x1A" "Blk"},  // no background 9
      {77, 23, PB::kLeft, 0x0E, "Yel\x1A" "Blk"},       // past the swatches
  };
  for (const SwatchCase& c : cases) {
    ScreenTest test;
    title_first_board(test.script);
    test.script.click(c.x, c.y, c.button).then([&c] {
      EXPECT_EQ(editor.paint_colour, c.expected) << "click at " << c.x << "," << c.y;
      EXPECT_EQ(screen_text(72, 19, 7), c.names) << screen_dump();
    });
    ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  }
}

// In a window one row short the screen scrolls by a row once the cursor is
// in the lower half; during a drag it holds, so a terminal row means the
// same board row from the press to the release.
TEST(EditorMouse, AWindowOneRowShortKeepsItsScrollDuringADrag) {
  ScreenTest test;
  auto first_row = [] { return first_row_in_view(video.focus_row, kScreenHeight - 1); };
  title_first_board(test.script);
  test.script.then([&] { EXPECT_EQ(first_row(), 0); });
  test.script.pointer(PA::kPress, PB::kLeft, 10, 5).pointer(PA::kDrag, PB::kLeft, 10, 18);
  test.script.pointer(PA::kDrag, PB::kLeft, 10, 20).then([&] {
    EXPECT_EQ(editor.cursor_row, 21);
    EXPECT_EQ(first_row(), 0) << "held while the button is down";
  });
  test.script.pointer(PA::kRelease, PB::kLeft, 10, 20).key(KEY_RIGHT).then([&] {
    EXPECT_EQ(first_row(), 1) << "the cursor is in view again after the release";
  });
  // So does a shape's corner dragged from the lower half to the upper.
  test.script.key('R').key('L').pointer(PA::kPress, PB::kLeft, 20, 20).pointer(PA::kDrag, PB::kLeft, 20, 5);
  test.script.then([&] { EXPECT_EQ(first_row(), 1) << "held while the corner is dragged"; });
  test.script.pointer(PA::kRelease, PB::kLeft, 20, 5).key(KEY_RIGHT).then([&] {
    EXPECT_EQ(cell_at(21, 6).element, kSolid) << "the line reaches the row the pointer was let go on";
    EXPECT_EQ(first_row(), 0);
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

TEST(EditorMouse, TheBoardListScrollsSelectsAndChoosesWithTheMouse) {
  ScreenTest test;
  test.script.key('B').then([] { EXPECT_EQ(screen_text(9, kPanelMiddleRow, 2), "B1") << screen_dump(); });
  test.script.pointer(PA::kWheelDown, PB::kNone, 30, 13).then([] {
    EXPECT_EQ(screen_text(9, kPanelMiddleRow, 2), "B4") << "three lines down";
  });
  // A click two rows up selects B2; a second click on it chooses it.
  test.script.click(20, kPanelMiddleRow - 2).then([] { EXPECT_EQ(screen_text(9, kPanelMiddleRow, 2), "B2"); });
  test.script.click(20, kPanelMiddleRow).then([] {
    EXPECT_EQ(world_header.current_board, 2);
    EXPECT_EQ(board.name.str(), "B2");
  });
  // A click outside the window closes it as Escape does.
  test.script.key('B').click(58, 2).then([] {
    EXPECT_EQ(world_header.current_board, 2);
    EXPECT_EQ(screen_dump().find("Switch boards\xBA"), std::string::npos);
  });
  ASSERT_EQ(test.run([] {
    make_numbered_world(6, 1);
    run_world_editor();
  }), RunEnd::kScriptEnded) << screen_dump();
}

TEST(EditorMouse, TheProgramEditorTakesClicksDragsAndTheWheel) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.key(KEY_RIGHT).key(KEY_F2).key('O').key(KEY_ENTER);
  // Five lines typed; the cursor ends on the last, drawn on row 13.
  for (const char* text : {"@One", "two", "three", "four", "five"}) test.script.type(text).key(KEY_ENTER);
  // A click on the row of "two" (four rows up), third character.
  test.script.click(9 + 2, 13 - 4).then([] {
    EXPECT_EQ(screen_text(9, 13, 3), "two") << screen_dump();
  });
  // A drag from there down two rows selects three whole lines; Ctrl-X cuts them.
  test.script.pointer(PA::kPress, PB::kLeft, 12, 13).pointer(PA::kDrag, PB::kLeft, 12, 15);
  test.script.pointer(PA::kRelease, PB::kLeft, 12, 15).key(ctrl_key('X')).then([] {
    EXPECT_EQ(screen_text(9, 13, 4), "five") << screen_dump();
    EXPECT_EQ(screen_text(9, 12, 4), "@One");
  });
  test.script.pointer(PA::kWheelUp, PB::kNone, 20, 13).then([] {
    EXPECT_EQ(screen_text(9, 13, 4), "@One") << "scrolled up to the first line";
  });
  ASSERT_EQ(test.run([] { run_world_editor(); }), RunEnd::kScriptEnded) << screen_dump();
}

// A drag in a text longer than the window: the rows keep showing the lines
// they showed at the press, so the drag selects the three lines passed
// over, and Ctrl-X cuts those three.
TEST(EditorMouse, AProgramEditorDragSelectsTheLinesThePointerPassedOver) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.key(KEY_RIGHT).key(KEY_F2).key('O').key(KEY_ENTER);
  for (int n = 1; n <= 30; ++n) test.script.type("L" + std::to_string(n)).key(KEY_ENTER);
  for (int n = 31; n > 10; --n) test.script.key(KEY_UP);
  test.script.then([] { EXPECT_EQ(screen_text(9, 16, 3), "L13") << screen_dump(); });
  test.script.pointer(PA::kPress, PB::kLeft, 10, 16).pointer(PA::kDrag, PB::kLeft, 10, 17);
  test.script.pointer(PA::kDrag, PB::kLeft, 10, 18).then([] {
    EXPECT_EQ(screen_text(9, 16, 3), "L13") << "the view held still\n" << screen_dump();
    EXPECT_EQ(screen_text(9, 18, 3), "L15");
  });
  test.script.pointer(PA::kRelease, PB::kLeft, 10, 18).key(ctrl_key('X')).then([] {
    EXPECT_EQ(screen_text(9, 12, 3), "L12") << screen_dump();
    EXPECT_EQ(screen_text(9, 13, 3), "L16");
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded) << screen_dump();
}

// Held past the window's top or bottom, the pointer stands for the line
// shown nearest to it: a drag never selects lines the author cannot see.
// Rows 6 to 20 show L3 to L17 around L10 on the cursor's row.
TEST(EditorMouse, AProgramEditorDragOffTheWindowStopsAtTheLinesShown) {
  struct OffCase { const char* what; int press_row, drag_row; const char* row_12; const char* row_13; };
  const OffCase cases[] = {
      {"up past the top: L3 to L13 go", 16, 2, "L2 ", "L14"},
      {"down past the bottom: L13 to L17 go", 16, 24, "L12", "L18"},
  };
  for (const OffCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenTest test;
    title_first_board(test.script);
    test.script.key(KEY_RIGHT).key(KEY_F2).key('O').key(KEY_ENTER);
    for (int n = 1; n <= 30; ++n) test.script.type("L" + std::to_string(n)).key(KEY_ENTER);
    for (int n = 31; n > 10; --n) test.script.key(KEY_UP);
    test.script.then([] {
      EXPECT_EQ(screen_text(9, 6, 3), "L3 ") << screen_dump();
      EXPECT_EQ(screen_text(9, 20, 3), "L17");
    });
    test.script.pointer(PA::kPress, PB::kLeft, 10, c.press_row).pointer(PA::kDrag, PB::kLeft, 10, c.drag_row);
    test.script.pointer(PA::kRelease, PB::kLeft, 10, c.drag_row).key(ctrl_key('X')).then([&c] {
      EXPECT_EQ(screen_text(9, 12, 3), c.row_12) << screen_dump();
      EXPECT_EQ(screen_text(9, 13, 3), c.row_13);
    });
    ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded) << screen_dump();
  }
}

TEST(EditorMouse, SidebarPromptsTakeClicks) {
  ScreenTest test;
  title_first_board(test.script);
  // A click off the question's row answers as Escape does.
  test.script.key(KEY_RIGHT).key(' ').key('Z').click(30, 8).then([] {
    EXPECT_EQ(cell_at(31, 12).element, kSolid) << "nothing cleared";
  });
  test.script.key('Z').then([] { EXPECT_EQ(screen_text(63, 5, 12), "Clear board?") << screen_dump(); });
  // A left click on its row says yes.
  test.script.click(70, 5).then([] { EXPECT_EQ(cell_at(31, 12).element, kEmpty) << "the board was cleared"; });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

}  // namespace
