// The I key's board information dialog on the headless screen.
#include "editor/board_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_world_fixture.h"
#include "editor/editor_loop.h"
#include "editor/editor_state.h"
#include "platform/input.h"
#include "world/world.h"

namespace {

constexpr int kTextColumn = 9;  // plain panel lines start here
constexpr int kMiddleRow = 13;

RunEnd run_board_info(ScreenTest& test) { return test.run([] { dispatch_editor_command('I'); }); }

// Moves from line 1 to `line` and presses Enter on it.
void choose_line(Script& script, int line) {
  for (int n = 1; n < line; ++n) script.key(KEY_DOWN);
  script.key(KEY_ENTER);
}

TEST(DecimalValue, DigitsSignAndEmptyTexts) {
  struct ValueCase {
    const char* text;
    bool has_value;
    uint32_t value;
  };
  // A minus sign wraps in 32 bits, so "-1" becomes 0xFFFFFFFF. An empty text and a lone minus hold
  // no digit and are reported as having no value.
  const ValueCase cases[] = {
      {"0", true, 0},      {"300", true, 300},      {"65535", true, 65535},
      {"-1", true, 0xFFFFFFFFu}, {"99999999", true, 99999999}, {"", false, 0}, {"-", false, 0},
  };
  for (const ValueCase& c : cases) {
    // No case expects 12345, so a call that returns true without storing a result fails the
    // comparison below.
    uint32_t value = 12345;
    EXPECT_EQ(decimal_value(c.text, value), c.has_value) << c.text;
    if (c.has_value) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(BoardInfo, FreshBoardShowsItsElevenLines) {
  EditorUnit unit;
  make_numbered_world(1, 1);
  // Line 8 on the middle row puts lines 1..11 on rows 6..16.
  for (int n = 1; n < 8; ++n) unit.test.script.key(KEY_DOWN);
  // The callback runs at its place in the script, while the dialog is still open; after the return
  // its lines could no longer be read.
  unit.test.script.then([] {
    // In code page 437 the bytes 18, 19, 1B and 1A are the up, down, left and right arrows, so the
    // exits are listed north, south, west, east. The colon ends each hex escape.
    const char* expected[] = {
        "         Title: B1",
        "      Can fire: 255 shots.",
        " Board is dark: No ",
        "       Board \x18: None",
        "       Board \x19: None",
        "       Board \x1B: None",
        "       Board \x1A: None",
        "Re-enter when zapped: No ",
        "  Time limit, 0=None: 0 sec.",
        "",
    };
    for (int n = 1; n <= 10; ++n) {
      std::string line = expected[n - 1];
      // Reading one column more than the text and expecting a blank there catches a line that goes
      // on too long, such as leftover digits after a value.
      EXPECT_EQ(screen_text(kTextColumn, n + 5, static_cast<int>(line.size()) + 1), line + " ") << n << "\n"
                                                                                               << screen_dump();
    }
    // Exit is compared apart from the loop because its marker starts at column 11, two columns
    // right of the plain lines.
    EXPECT_EQ(screen_text(11, 16, 7), "\x10  Exit");
    EXPECT_EQ(screen_text(21, 4, 17), "Board Information");
  });
  unit.test.script.key(KEY_ESCAPE);
  EXPECT_EQ(run_board_info(unit.test), RunEnd::kReturned);
  EXPECT_FALSE(world_changed) << "leaving with Escape changes nothing";
}

TEST(BoardInfo, NumberLinesStoreLowBitsAndShowWhatWasStored) {
  struct NumberCase {
    const char* what;
    int line;
    std::vector<KeyCode> keys;  // typed into the field, Enter included
    int max_shots;
    int time_limit;
    const char* shown;  // the line afterwards
  };
  // Shots keep the low 8 bits: 300 - 256 = 44. The time limit keeps 16 bits read as signed: 65535
  // becomes -1 and 70000 - 65536 = 4464. Typed digits replace the 255 in the field, and a field
  // left empty keeps the old value.
  const NumberCase cases[] = {
      {"300 shots", 2, {'3', '0', '0', KEY_ENTER}, 44, 0, "      Can fire: 44 shots."},
      {"0 shots", 2, {'0', KEY_ENTER}, 0, 0, "      Can fire: 0 shots."},
      {"shots escaped", 2, {'9', KEY_ESCAPE}, 255, 0, "      Can fire: 255 shots."},
      {"shots emptied", 2, {KEY_BACKSPACE, KEY_BACKSPACE, KEY_BACKSPACE, KEY_ENTER}, 255, 0,
       "      Can fire: 255 shots."},
      {"65535 seconds", 9, {'6', '5', '5', '3', '5', KEY_ENTER}, 255, -1, "  Time limit, 0=None: -1 sec."},
      {"70000 seconds", 9, {'7', '0', '0', '0', '0', KEY_ENTER}, 255, 4464, "  Time limit, 0=None: 4464 sec."},
  };
  for (const NumberCase& c : cases) {
    EditorUnit unit;
    make_numbered_world(1, 1);
    choose_line(unit.test.script, c.line);
    for (KeyCode key : c.keys) unit.test.script.key(key);
    std::string shown = c.shown;
    int line = c.line;
    unit.test.script.then([shown, line] {
      EXPECT_EQ(screen_text(kTextColumn, kMiddleRow, static_cast<int>(shown.size()) + 1), shown + " ")
          << "the dialog goes on with the line rebuilt, still on line " << line << "\n" << screen_dump();
      // The number field had used the sidebar, so the command legend has to be drawn again once
      // the entry ends, whether by Enter or by Escape.
      EXPECT_EQ(screen_text(61, 5, 8), " S  Save") << "legend back";
    });
    // A number line returns to the dialog, so a further Escape is needed to close it. In the
    // "shots escaped" case the first Escape ends just the field.
    unit.test.script.key(KEY_ESCAPE);
    EXPECT_EQ(run_board_info(unit.test), RunEnd::kReturned) << c.what << "\n" << screen_dump();
    EXPECT_EQ(board.settings.max_shots, c.max_shots) << c.what;
    EXPECT_EQ(board.settings.time_limit, c.time_limit) << c.what;
    // This holds for the escaped and emptied entries too: pressing Enter on the line already marks
    // the world as changed, even when the value stays 255.
    EXPECT_TRUE(world_changed) << c.what;
  }
}

TEST(BoardInfo, TogglesAndTheEmptyLine) {
  struct ToggleCase {
    int line;
    uint8_t is_dark;
    uint8_t reenter;
  };
  const ToggleCase cases[] = {{3, 1, 0}, {8, 0, 1}, {10, 0, 0}};
  for (const ToggleCase& c : cases) {
    EditorUnit unit;
    make_numbered_world(1, 1);
    // The packed form has to be taken before the dialog runs, as it is the reference for the empty
    // line, which sets world_changed but must leave these bytes equal.
    std::vector<uint8_t> before = open_board_packed();
    choose_line(unit.test.script, c.line);
    unit.test.script.key(KEY_ESCAPE);
    EXPECT_EQ(run_board_info(unit.test), RunEnd::kReturned) << c.line;
    EXPECT_EQ(board.settings.is_dark, c.is_dark) << c.line;
    EXPECT_EQ(board.settings.reenter_when_zapped, c.reenter) << c.line;
    EXPECT_TRUE(world_changed) << c.line << ": Enter on any line but Exit";
    if (c.line == 10) {
      EXPECT_EQ(open_board_packed(), before) << "the empty line changes nothing else";
    }
  }
}

TEST(BoardInfo, TitleLineReplacesTheTitleOnlyWhenOneIsEntered) {
  struct TitleCase {
    const char* what;
    std::vector<KeyCode> keys;
    const char* title;
  };
  // The field starts empty, so Enter alone stores an empty title, while Escape after typing keeps
  // "B1". The two must not be treated alike.
  const TitleCase cases[] = {
      {"typed", {'H', 'a', 'l', 'l', KEY_ENTER}, "Hall"},
      {"escaped", {'H', 'a', KEY_ESCAPE}, "B1"},
      {"entered empty", {KEY_ENTER}, ""},
  };
  for (const TitleCase& c : cases) {
    EditorUnit unit;
    make_numbered_world(1, 1);
    choose_line(unit.test.script, 1);
    unit.test.script.then([] { EXPECT_EQ(screen_text(19, 19, 20), "New title for board:") << screen_dump(); });
    for (KeyCode key : c.keys) unit.test.script.key(key);
    // No closing Escape is queued here, so kReturned proves that the title line ends the dialog,
    // unlike the number and toggle lines.
    EXPECT_EQ(run_board_info(unit.test), RunEnd::kReturned) << c.what << ": the dialog ends after the title";
    EXPECT_EQ(board.name.str(), c.title) << c.what;
  }
}

TEST(BoardInfo, NewTitleShowsOnTheTopRowAfterTheDialog) {
  EditorUnit unit;
  make_numbered_world(1, 1);
  choose_line(unit.test.script, 1);
  unit.test.script.type("Hall").key(KEY_ENTER);
  ASSERT_EQ(run_board_info(unit.test), RunEnd::kReturned);
  // " Hall " centred over the board's 60 columns: (59 - 4) / 2 = 27.
  EXPECT_EQ(screen_text(27, 0, 6), " Hall ") << screen_dump();
  // Column 27 holds the leading blank, so column 28 is the H; 0x70 is black on light grey.
  EXPECT_EQ(screen_attr(28, 0), 0x70);
}

TEST(BoardInfo, ExitListStartsWithNoneAndSetsTheExit) {
  struct ExitCase {
    const char* what;
    int line;
    std::vector<KeyCode> keys;
    int direction;
    uint8_t expected;
    const char* shown;
  };
  // The list runs None, B1, B2, so two Downs from None store 2. The first entry stores 0, which an
  // exit reads as none, and therefore no exit can lead to the title board.
  const ExitCase cases[] = {
      {"north to B2", 4, {KEY_DOWN, KEY_DOWN, KEY_ENTER}, 0, 2, "       Board \x18: B2"},
      {"east to the title board is none", 7, {KEY_ENTER}, 3, 0, "       Board \x1A: None"},
      {"escape keeps west", 6, {KEY_DOWN, KEY_ESCAPE}, 2, 1, "       Board \x1B: B1"},
  };
  for (const ExitCase& c : cases) {
    EditorUnit unit;
    make_numbered_world(2, 1);
    // A west exit that is already set makes its list open on B1, and gives the Escape case a value
    // other than 0 to keep.
    board.settings.exit_west = 1;
    choose_line(unit.test.script, c.line);
    int direction = c.direction;
    unit.test.script.then([direction] {
      // Indexed by direction: north, south, west, east. West is 1B and east 1A, so the bytes do
      // not rise with the index.
      const char arrows[] = {'\x18', '\x19', '\x1B', '\x1A'};
      std::string title = std::string("       Board ") + arrows[direction];
      EXPECT_EQ(screen_text(23, 4, static_cast<int>(title.size())), title) << screen_dump();
      // With B1 current on row 13, None stands one row higher, on row 12.
      int start_row = direction == 2 ? kMiddleRow - 1 : kMiddleRow;  // west starts on B1, others on None
      EXPECT_EQ(screen_text(kTextColumn, start_row, 4), "None");
    });
    for (KeyCode key : c.keys) unit.test.script.key(key);
    std::string shown = c.shown;
    unit.test.script.then([shown] {
      EXPECT_EQ(screen_text(kTextColumn, kMiddleRow, static_cast<int>(shown.size())), shown) << screen_dump();
    });
    unit.test.script.key(KEY_ESCAPE);
    EXPECT_EQ(run_board_info(unit.test), RunEnd::kReturned) << c.what;
    EXPECT_EQ(board.settings.exit(c.direction), c.expected) << c.what;
  }
}

TEST(BoardInfo, AddNewBoardFromAnExitListOpensTheNewBoard) {
  EditorUnit unit;
  make_numbered_world(1, 1);
  choose_line(unit.test.script, 5);
  unit.test.script.key(KEY_DOWN).key(KEY_DOWN).then([] {
    EXPECT_EQ(screen_text(kTextColumn, kMiddleRow, 13), "Add new board") << screen_dump();
  });
  // The title is typed straight after Enter: from an exit list no yes-or-no question comes first,
  // as it does with the B key.
  unit.test.script.key(KEY_ENTER).type("Cellar").key(KEY_ENTER);
  EXPECT_EQ(run_board_info(unit.test), RunEnd::kReturned) << screen_dump();
  EXPECT_EQ(board_store.last_board, 2);
  EXPECT_EQ(world_header.current_board, 2);
  EXPECT_EQ(board.name.str(), "Cellar");
  EXPECT_EQ(board.settings.exit_south, 0) << "the new board's own exits are fresh";
  // The new board was left open, so board 1 has to be opened again before its own south exit can
  // be read.
  change_board(1);
  EXPECT_EQ(board.settings.exit_south, 0) << "the exit itself is not set";
}

}  // namespace
