#include "editor/status_line.h"

#include <gtest/gtest.h>

#include "editor/board_world_fixture.h"
#include "editor/editor_fixture.h"
#include "world/board_store.h"

namespace {

std::string padded(std::string text) {
  text.resize(kScreenWidth, ' ');
  return text;
}

// At 80 x 26 the row below the screen follows the cursor over an empty
// square, a wall, a passage and a named object; the screen's own 25 rows
// are the same as at 80 x 25.
TEST(StatusLine, AtTwentySixRowsItNamesTheBoardTheSquareAndTheActor) {
  ScreenTest test;
  test.headless.window_rows = 26;
  title_first_board(test.script, "Hall");
  test.script.then([] {
    add_titled_board("Dock");
    change_board(1);
    board.cells[31][12] = Cell{kNormal, 0x0E};
    place_passage(32, 12, 2);
    Actor templ;
    templ.program = make_program({'@', 'G', 'u', 'a', 'r', 'd', '\r', '#', 'e', 'n', 'd', '\r'});
    templ.program_length = static_cast<int16_t>(templ.program->size());
    add_actor(33, 12, kObject, 0x0F, 3, templ);
    board.cells[33][12] = Cell{kObject, 0x0F};
    Actor lion;
    lion.param1 = 4;
    add_actor(30, 13, kLion, 0x0C, 2, lion);
    take_world_as_loaded();
  });
  struct Step {
    const char* where;
    const char* line;
  };
  const Step steps[] = {
      {"the player", "Board 1 \"Hall\"  30,12  Player"},
      {"a wall", "Board 1 \"Hall\"  31,12  Normal"},
      {"a passage", "Board 1 \"Hall\"  32,12  Passage  to board 2 \"Dock\""},
      {"an object", "Board 1 \"Hall\"  33,12  Object  @Guard"},
      {"an empty square", "Board 1 \"Hall\"  33,13  Empty"},
      {"a creature", "Board 1 \"Hall\"  30,13  Lion  intelligence: 4"},
  };
  test.script.key(KEY_LEFT).key(KEY_RIGHT);  // a turn that shows the squares set up
  for (size_t i = 0; i < std::size(steps); ++i) {
    if (i == std::size(steps) - 2) {
      test.script.key(KEY_DOWN);
    } else if (i == std::size(steps) - 1) {
      test.script.key(KEY_LEFT).key(KEY_LEFT).key(KEY_LEFT);
    } else if (i > 0) {
      test.script.key(KEY_RIGHT);
    }
    test.script.then([&test, step = steps[i]] {
      EXPECT_EQ(test.headless.shown_status_line(), padded(step.line)) << step.where;
    });
  }
  test.script.then([&test] {
    std::string at_26 = screen_dump();
    test.headless.window_rows = 25;
    EXPECT_EQ(screen_dump(), at_26);
  });
  EXPECT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

// At 80 x 25 there is no row for it: nothing is shown, and the board and
// the sidebar are drawn exactly as without a status line.
TEST(StatusLine, AtTwentyFiveRowsNothingShows) {
  ScreenTest test;
  title_first_board(test.script, "Hall");
  test.script.key(KEY_RIGHT).then([&test] { EXPECT_EQ(test.headless.shown_status_line(), padded("")); });
  EXPECT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_EQ(editor_status_text(), "Board 1 \"Hall\"  31,12  Empty");
}

}  // namespace

namespace {

// A passage to a board the world lacks says so, rather than naming it by
// an empty title.
TEST(StatusLine, APassageToAMissingBoardSaysSo) {
  ScreenTest test;
  title_first_board(test.script, "Hall");
  EXPECT_EQ(run_editor(test), RunEnd::kScriptEnded);
  place_passage(32, 12, 9);
  editor.cursor_col = 32;
  editor.cursor_row = 12;
  EXPECT_EQ(editor_status_text(), "Board 1 \"Hall\"  32,12  Passage  to board 9 (no such board)");
}

}  // namespace
