/*
 * Plays keys, waits, bursts and pastes into the real editor loop and checks what they leave on the
 * board, in the `editor` state and on the screen. The script is queued in full before run_editor
 * starts, and the lambdas given to then run between the keys around them. How a run ends is itself
 * a result: kReturned means that the editor was left, kScriptEnded that it was still running when
 * the keys ran out. The cursor starts on the player's square, so tests that plot first step off
 * it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/history.h"
#include "editor_fixture.h"
#include "support/temp_directory.h"
#include "panels/file_lists.h"
#include "panels/help_data.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/video.h"
#include "world/board_store.h"
#include "world/world.h"

namespace {

constexpr int kPlayerCol = 30;
// The row on which the cursor starts. Screen rows count from 0, so the checks read it at kRow - 1
// = 11, and board column 31 at screen column 30.
constexpr int kRow = 12;

// Reads the question off the sidebar; the blank after the question mark is one of the 12
// characters compared.
bool asks_save_first() { return screen_text(63, 5, 12) == "Save first? "; }

TEST(EditorLoop, BlankWorldAsksForATitleAndOpensBoardOne) {
  ScreenTest test;
  title_first_board(test.script, "Cellar");
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_EQ(world_header.current_board, 1);
  EXPECT_EQ(board_store.last_board, 1);
  EXPECT_EQ(board.name.str(), "Cellar");
  EXPECT_EQ(screen_text(26, 0, 8), " Cellar ");
  EXPECT_FALSE(world_changed) << "an untouched blank world needs no saving";
}

TEST(EditorLoop, DigitTwoMovesDownAndSelectsSlotTwo) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.key('2');
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_EQ(editor.cursor_row, kRow + 1);
  EXPECT_EQ(editor.cursor_col, kPlayerCol);
  EXPECT_EQ(editor.pattern_index, 8);
  // The marker is at column 61 + 7 = 68, one to the right of the column where slot 1's content is
  // shown on the row above.
  EXPECT_EQ(screen_text(61, 22, 16), "       \x1E        ");
  // screen_text returns plain chars, which may be signed, so glyph codes are converted to uint8_t
  // before comparing. Code 2 is the player's glyph.
  EXPECT_EQ(static_cast<uint8_t>(screen_text(kPlayerCol - 1, kRow - 1, 1)[0]), 2) << "player square restored";
}

TEST(EditorLoop, SpacePlotsOnEmptySquaresAndErasesFilledOnes) {
  ScreenTest test;
  title_first_board(test.script);
  // The cursor stays where it plots, so the second Space below meets the wall just made.
  test.script.key(KEY_RIGHT).key(' ').then([] {
    EXPECT_EQ(cell_at(31, kRow), (Cell{kSolid, 0x0E}));
    EXPECT_EQ(static_cast<uint8_t>(screen_text(30, kRow - 1, 1)[0]), 219);
    EXPECT_EQ(screen_attr(30, kRow - 1), 0x0E);
  });
  // The pattern equals the square, and Space still erases it.
  test.script.key(' ');
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_EQ(cell_at(31, kRow), (Cell{kEmpty, 0x0E})) << "erasing keeps the colour byte";
  EXPECT_EQ(screen_text(30, kRow - 1, 1), " ");
}

TEST(EditorLoop, ShiftArrowDrawsALineWithoutTheArrivalSquare) {
  ScreenTest test;
  title_first_board(test.script);
  // The plain step moves off the player to column 31. Three shifted steps then plot the squares
  // they leave, 31 to 33, and stop on 34, which stays empty.
  test.script.key(KEY_RIGHT).shift(KEY_RIGHT).shift(KEY_RIGHT).shift(KEY_RIGHT);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  for (int col = 31; col <= 33; ++col) EXPECT_EQ(cell_at(col, kRow).element, kSolid) << col;
  EXPECT_EQ(cell_at(34, kRow).element, kEmpty);
  EXPECT_EQ(editor.cursor_col, 34);
  EXPECT_EQ(cell_at(kPlayerCol, kRow).element, kPlayer);
}

TEST(EditorLoop, TabDrawModePlotsWhereverTheCursorGoes) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.key(KEY_RIGHT).key(KEY_TAB).then([] {
    EXPECT_EQ(screen_text(75, 16, 4), "Draw");
    EXPECT_EQ(screen_attr(75, 16), 0x9E);
  });
  test.script.key(KEY_RIGHT).key(KEY_RIGHT).then([] {
    // Here the square arrived at, column 33, is plotted too, unlike a line drawn with Shift.
    for (int col = 31; col <= 33; ++col) EXPECT_EQ(cell_at(col, kRow).element, kSolid) << col;
  });
  // The second Tab comes before the step, so column 34 shows whether the mode has really ended.
  test.script.key(KEY_TAB).key(KEY_RIGHT);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_EQ(cell_at(34, kRow).element, kEmpty) << "draw mode is off again";
  EXPECT_EQ(screen_text(75, 16, 4), "None");
}

TEST(EditorLoop, TextModeTypesBacksUpAndLeavesOnEscapeThenEscapeQuits) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.key(KEY_RIGHT).key(KEY_F4).type("Hi").key(KEY_BACKSPACE).then([] {
    // A text square keeps its character in the colour byte, and its colour is told by the element
    // number: 52 is the text element for paint 0x0E.
    EXPECT_EQ(cell_at(31, kRow), (Cell{52, 'H'})) << "yellow paint gives text on brown";
    // "i" went onto column 32, and Backspace stepped back from 33 and emptied it.
    EXPECT_EQ(cell_at(32, kRow).element, kEmpty);
    EXPECT_EQ(editor.cursor_col, 32);
    EXPECT_EQ(screen_text(75, 16, 4), "Text");
    EXPECT_EQ(screen_text(61, 15, 7), "  f10  ");
  });
  // Escape first ends only the text mode. The next one is the request to leave, and it asks about
  // saving because the typed "H" changed the world.
  test.script.key(KEY_ESCAPE).then([] {
    EXPECT_EQ(editor.entry_mode, EntryMode::kNone);
    EXPECT_FALSE(editor.leave_requested);
    EXPECT_EQ(screen_text(75, 16, 4), "None");
  });
  test.script.key(KEY_ESCAPE).then([] { EXPECT_TRUE(asks_save_first()) << screen_dump(); });
  test.script.key('N');
  EXPECT_EQ(run_editor(test), RunEnd::kReturned);
}

TEST(EditorLoop, KeysTypedAheadAreEachActedOnAndShownOnceAtTheEnd) {
  ScreenTest test;
  title_first_board(test.script);
  std::string letters;
  for (int i = 0; i < 300; ++i) letters += static_cast<char>('a' + i % 26);  // more than the key buffer holds
  int before = 0;
  // The wait lets the screen settle first, so that the count taken here does not include drawing
  // caused by the two keys before it.
  test.script.key(KEY_RIGHT).key(KEY_F4).wait(1).then([&] { before = test.headless.presentations(); });
  test.script.burst(letters).wait(1).then([&] {
    EXPECT_EQ(test.headless.presentations() - before, 1) << "shown when the keys ran out, not once a key";
    // Typing starts at column 31, so the first 29 letters fill columns 31 to 59. The remaining 271
    // land on column 60 one after another, and the last is letters[299], an "n" since 299 % 26 =
    // 13.
    for (int col = 31; col < 60; ++col) EXPECT_EQ(cell_at(col, kRow).colour, letters[col - 31]) << col;
    EXPECT_EQ(cell_at(60, kRow).colour, letters.back()) << "the keys past the edge type over the last square";
    // The undo step counts the squares typed on, columns 31 to 60, which makes 30, and not the 300
    // keys.
    EXPECT_EQ(history_step_names(), (std::vector<std::string>{"Type 30 characters"}));
  });
  EXPECT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

TEST(EditorLoop, TabAndF4LeaveTextModeAndTheNextKeyIsACommand) {
  for (KeyCode leave : {KEY_TAB, KEY_F4}) {
    SCOPED_TRACE(static_cast<int>(leave));
    ScreenTest test;
    title_first_board(test.script);
    test.script.key(KEY_RIGHT).key(KEY_F4).key('A').key(leave).then([] {
      EXPECT_EQ(editor.entry_mode, EntryMode::kNone);
      EXPECT_EQ(screen_text(75, 16, 4), "None");
      // These are the cells that show "  f10  " while text mode is on.
      EXPECT_EQ(screen_text(61, 15, 7), " Space ");
    });
    // "c" now steps the foreground instead of being typed.
    test.script.key('c');
    ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
    EXPECT_EQ(cell_at(31, kRow), (Cell{52, 'A'}));
    EXPECT_EQ(cell_at(32, kRow).element, kEmpty) << "nothing typed after leaving";
    EXPECT_EQ(editor.cursor_col, 32);
    // The paint colour went from 0x0E to 0x0F, which shows that the key ran as a command.
    EXPECT_EQ(editor.paint_colour, 0x0F);
  }
}

TEST(EditorLoop, EscapeInTheF10PickerTypesNothingAndKeepsTheLastCharacter) {
  ScreenTest test;
  title_first_board(test.script);
  // Character 1 is typed; then a second pick moves on to 2 and is cancelled.
  test.script.key(KEY_RIGHT).key(KEY_F4).key(KEY_F10).key(KEY_RIGHT).key(KEY_ENTER);
  // The picker opens on the last character used, 1, and Right moves to 2. Only Enter stores the
  // choice, so after Escape last_custom_char is still 1.
  test.script.key(KEY_F10).key(KEY_RIGHT).key(KEY_ESCAPE).then([] {
    EXPECT_EQ(editor.entry_mode, EntryMode::kText) << "only the picker was cancelled";
    EXPECT_EQ(screen_text(63, 3, 10), "          ") << "the legend is back";
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_EQ(cell_at(31, kRow), (Cell{52, 1}));
  EXPECT_EQ(cell_at(32, kRow).element, kEmpty);
  EXPECT_EQ(editor.cursor_col, 32);
  EXPECT_EQ(editor.last_custom_char, 1);
  EXPECT_FALSE(editor.leave_requested);
}

TEST(EditorLoop, DarkAndNoDarkKeepTheBoardTitleOnTheTopRow) {
  ScreenTest test;
  title_first_board(test.script, "Cellar");
  for (const char* command : {"DARK", "NODARK"}) {
    // The command is captured by value: the editor runs only after this loop, when the loop
    // variable no longer exists.
    test.script.key('?').type(command).key(KEY_ENTER).then([command] {
      EXPECT_EQ(screen_text(26, 0, 8), " Cellar ") << command << "\n" << screen_dump();
      EXPECT_EQ(screen_attr(26, 0), 0x70) << command;
    });
  }
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_EQ(board.settings.is_dark, 0);
}

TEST(EditorLoop, ASuccessfulSaveSaysSoUntilTheNextKey) {
  struct SaveCase {
    const char* what;
    const char* on_disk_before;  // a file already there, or nullptr
    bool write_fails;
    const char* shown;           // the file named on row 5, or nullptr for no message
  };
  const SaveCase cases[] = {
      {"new file", nullptr, false, "FOREST.MYR"},
      {"over the same name in another case", "forest.myr", false, "forest.myr"},
      {"failed write", nullptr, true, nullptr},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory directory;
    // The file on disk differs from the typed name in case only, and the notice is expected to
    // show the spelling already on disk.
    if (c.on_disk_before != nullptr) write_bytes(c.on_disk_before, {1, 2, 3});
    // Has to be armed before the editor runs. The count of 1 makes only the next write fail; 0
    // leaves writes alone.
    files_fail_next_writes(c.write_fails ? 1 : 0);
    ScreenTest test;
    title_first_board(test.script);
    test.script.key('S').type("FOREST").key(KEY_ENTER);
    if (c.write_fails) test.script.key(KEY_ENTER);  // leaves the error box
    test.script.then([&c] {
      if (c.shown != nullptr) {
        // The text is read from the sidebar's border glyph 0xB3 across all 20 columns, so remains
        // of the legend line under the notice would fail.
        EXPECT_EQ(screen_text(60, 4, 20), "\xB3  Saved            ") << screen_dump();
        EXPECT_EQ(screen_text(63, 5, 10), c.shown);
        EXPECT_EQ(screen_attr(63, 4), 0x1E);
        EXPECT_EQ(screen_text(60, 3, 20), "\xB3                   ");
      } else {
        // After a failed write the legend's key for loading is still in place, which shows that no
        // notice covered it.
        EXPECT_EQ(screen_text(61, 4, 3), " L ") << screen_dump();
      }
    });
    // Any key brings the legend back, and still does its own work.
    test.script.key(KEY_RIGHT).then([] {
      EXPECT_EQ(screen_text(61, 4, 3), " L ") << screen_dump();
      EXPECT_EQ(screen_text(61, 5, 3), " S ");
      EXPECT_EQ(editor.cursor_col, kPlayerCol + 1);
    });
    ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
    // The setting is global, so it is put back for the tests that follow.
    files_fail_next_writes(0);
  }
}

// H with no help to show says why in the sidebar, with the error beep,
// until the next key; with help found anywhere the window opens.
TEST(EditorLoop, HelpThatCannotBeFoundSaysSoUntilTheNextKey) {
  struct HelpCase {
    const char* what;
    std::vector<DataEntry> data_file;  // MYR.DAT in the folder, or none when empty
    bool disk_help;                    // editor.hlp in the folder
    const char* first;                 // row 4 of the notice, or nullptr for the window
    const char* second;
  };
  const std::vector<HelpCase> cases = {
      {"no data file anywhere", {}, false, "MYR.DAT not found", "See myr --help"},
      {"a data file without the editor's help", {{"ABOUT.HLP", {"About"}}}, false, "Help text", "not found!"},
      {"the editor's help on disk", {}, true, nullptr, nullptr},
      {"the editor's help in the data file", {{"EDITOR.HLP", {"Keys"}}}, false, nullptr, nullptr},
  };
  for (const HelpCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory directory;
    std::filesystem::create_directory("empty");
    // Points the data folder at an empty directory, so that a data file installed on the machine
    // running the test cannot be found and upset the cases without one.
    setenv("MYR_DATA", (directory.path() / "empty").c_str(), 1);
    if (!c.data_file.empty()) write_bytes("MYR.DAT", encode_data_file(c.data_file));
    if (c.disk_help) write_bytes("editor.hlp", {'K', 'e', 'y', 's', 13, 10});
    ScreenTest test;
    // The index and the file name are globals that outlast a case, so both are set again after the
    // folder has been filled.
    data_index_reset();
    data_file_name = "MYR.DAT";
    title_first_board(test.script);
    test.script.key('H').then([&] {
      if (c.first == nullptr) {
        EXPECT_NE(screen_dump().find("World editor help"), std::string::npos) << screen_dump();
        // With the help window open there is no notice, so the sidebar checks do not apply.
        return;
      }
      // "MYR.DAT not found" is exactly 17 characters long; the shorter "Help text" is padded with
      // 8 blanks to the same width, so leftovers behind it are noticed.
      EXPECT_EQ(screen_text(63, 4, 17), std::string(c.first).append(17 - std::string(c.first).size(), ' '))
          << screen_dump();
      EXPECT_EQ(screen_text(63, 5, 14), std::string(c.second).append(14 - std::string(c.second).size(), ' '));
      EXPECT_EQ(screen_attr(63, 4), 0x1E);
      EXPECT_EQ(test.headless.alerts(), 1) << "the error beep";
    });
    // The window would otherwise receive the Right key, which is meant to clear the notice on the
    // board.
    if (c.first == nullptr) test.script.key(KEY_ESCAPE);  // closes the window
    test.script.key(KEY_RIGHT).then([] { EXPECT_EQ(screen_text(61, 4, 3), " L ") << screen_dump(); });
    ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
    unsetenv("MYR_DATA");
  }
}

TEST(EditorLoop, AFailedPrintFromTheHelpIsSaidUntilTheHelpCloses) {
  TempDirectory directory;
  write_bytes("editor.hlp", {'K', 'e', 'y', 's', 13, 10});
  // The printer is a command that ends with status 3, so printing fails without needing a device.
  setenv("MYR_PRINTER", "|exit 3", 1);
  // Takes up the variable just set; the second call at the end does the same once it is unset, so
  // later tests do not inherit the failing command.
  printer_init();
  ScreenTest test;
  data_index_reset();
  // No data file has this name, so the help text must come from the editor.hlp written above.
  data_file_name = "NO-SUCH.DAT";
  title_first_board(test.script);
  test.script.key('H').key(KEY_ALT_P).then([] {
    EXPECT_EQ(screen_text(63, 4, 15), "Printer command") << screen_dump();
    EXPECT_EQ(screen_text(63, 5, 7), "failed!");
    EXPECT_NE(screen_dump().find("World editor help"), std::string::npos) << "the help stays open";
  });
  test.script.key(KEY_ESCAPE).then([] { EXPECT_EQ(screen_text(61, 4, 3), " L ") << screen_dump(); });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  unsetenv("MYR_PRINTER");
  printer_init();
}

TEST(EditorLoop, TextElementFollowsTheLowBitsOfThePaintColour) {
  struct TypeCase {
    int16_t paint;
    uint8_t element;
  };
  // The element is 46 plus the low three bits of the paint: 0x0E gives 46 + 6 = 52 and 0x4C gives
  // 46 + 4 = 50. Low bits of 0, as in 0x08, use 53, the same as 7 does.
  const TypeCase cases[] = {{0x0E, 52}, {0x1F, 53}, {0x08, 53}, {0x09, 47}, {0x4C, 50}};
  for (const TypeCase& c : cases) {
    ScreenTest test;
    title_first_board(test.script);
    test.script.then([&] { editor.paint_colour = c.paint; }).key(KEY_RIGHT).key(KEY_F4).key('A');
    ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
    EXPECT_EQ(cell_at(31, kRow), (Cell{c.element, 'A'})) << std::hex << c.paint;
  }
}

TEST(EditorLoop, ColourKeysStepBackgroundAndForeground) {
  struct ColourCase {
    int16_t start;
    std::string keys;
    int16_t expected;
  };
  // "C" steps the three background bits and "c" the four foreground bits, and neither carries into
  // the other: 0x7E wraps to 0x0E and 0x3F to 0x30. The top bit is kept, so 0x8E goes to 0x9E.
  const ColourCase cases[] = {
      {0x0E, "C", 0x1E},
      {0x0E, "c", 0x0F},
      {0x0E, "cc", 0x00},
      {0x0E, "CCCCCCCC", 0x0E},
      {0x7E, "C", 0x0E},
      {0x8E, "C", 0x9E},
      {0x3F, "c", 0x30},
  };
  for (const ColourCase& c : cases) {
    ScreenTest test;
    title_first_board(test.script);
    test.script.then([&] { editor.paint_colour = c.start; }).type(c.keys);
    ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
    EXPECT_EQ(editor.paint_colour, c.expected) << std::hex << c.start << " " << c.keys;
  }
  // A further run from the untouched starting colour 0x0E, where one "C" gives 0x1E, to see that
  // the sidebar names the new background.
  ScreenTest test;
  title_first_board(test.script);
  test.script.key('C');
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_EQ(screen_text(76, 19, 3), "DBl") << "the indicator follows";
}

TEST(EditorLoop, DeleteOnAWallMarksTheWorldChanged) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.then([] {
    board.cells[31][kRow] = Cell{kNormal, 0x0E};
    // Makes the wall part of the world as loaded, so that the deletion is the only change behind
    // the question about saving.
    take_world_as_loaded();
  });
  test.script.key(KEY_RIGHT).key(KEY_DELETE).key('Q').then([] { EXPECT_TRUE(asks_save_first()) << screen_dump(); });
  test.script.key('N');
  EXPECT_EQ(run_editor(test), RunEnd::kReturned);
  EXPECT_EQ(cell_at(31, kRow), (Cell{kEmpty, 0x0E}));
}

TEST(EditorLoop, DeleteThatChangesNothingQuitsWithoutAsking) {
  struct DeleteCase {
    const char* what;
    int moves_right;
  };
  // Two steps right land on an empty square; with no steps the cursor is still on the player,
  // which Delete must leave alone.
  const DeleteCase cases[] = {{"empty square", 2}, {"player", 0}};
  for (const DeleteCase& c : cases) {
    ScreenTest test;
    title_first_board(test.script);
    for (int i = 0; i < c.moves_right; ++i) test.script.key(KEY_RIGHT);
    test.script.key(KEY_DELETE).key('Q');
    // The script holds no answer to a save question, so if one were asked the keys would run out
    // and the result would be kScriptEnded.
    EXPECT_EQ(run_editor(test), RunEnd::kReturned) << c.what;
    EXPECT_EQ(cell_at(kPlayerCol, kRow).element, kPlayer) << c.what;
  }
}

TEST(EditorLoop, EscapeAtSaveFirstKeepsTheEditorRunning) {
  ScreenTest test;
  title_first_board(test.script);
  // The wall is plotted only to give the world an unsaved change, without which quitting would not
  // ask.
  test.script.key(KEY_RIGHT).key(' ').key('Q').then([] { EXPECT_TRUE(asks_save_first()) << screen_dump(); });
  test.script.key(KEY_ESCAPE).then([] {
    EXPECT_FALSE(editor.leave_requested);
    EXPECT_EQ(screen_text(61, 5, 8), " S  Save") << "legend back";
  });
  // The change is still unsaved, so leaving asks again, this time through Escape and with a
  // lower-case answer.
  test.script.key(KEY_RIGHT).key(KEY_ESCAPE).key('n');
  EXPECT_EQ(run_editor(test), RunEnd::kReturned);
  EXPECT_FALSE(editing_catalog) << "leaving puts the plain catalog back";
}

TEST(EditorLoop, PageKeysStopAtTheFirstAndLastBoard) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.key(KEY_PAGE_UP).then([] {
    EXPECT_EQ(world_header.current_board, 0);
    EXPECT_EQ(screen_text(23, 0, 14), " Title screen ");
  });
  // The second press meets the first board and must stay on 0. Likewise the second Page Down below
  // has nothing past board 1.
  test.script.key(KEY_PAGE_UP).then([] { EXPECT_EQ(world_header.current_board, 0); });
  test.script.key(KEY_PAGE_DOWN).key(KEY_PAGE_DOWN);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_EQ(world_header.current_board, 1);
  EXPECT_EQ(board.name.str(), "Test");
  EXPECT_FALSE(world_changed) << "looking at boards changes nothing";
}

TEST(EditorLoop, ClearBoardEmptiesItAndMustBeSaved) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.key('z').then([] { EXPECT_EQ(screen_text(63, 5, 13), "Clear board? "); });
  test.script.key('Y').then([] {
    // "Untitled" is only what the top row shows for an empty name; the stored name stays empty.
    EXPECT_EQ(screen_text(26, 0, 10), " Untitled ");
    EXPECT_TRUE(board.name.empty());
  });
  test.script.key('Q').then([] { EXPECT_TRUE(asks_save_first()) << screen_dump(); });
  test.script.key('N');
  EXPECT_EQ(run_editor(test), RunEnd::kReturned);
}

TEST(EditorLoop, ClearBoardAnsweredNoKeepsEverything) {
  ScreenTest test;
  title_first_board(test.script);
  // "N" answers the clearing question here and so does not start a new world. "Q" then returns at
  // once, as the script has no answer to a save question.
  test.script.key('Z').key('N').key('Q');
  EXPECT_EQ(run_editor(test), RunEnd::kReturned) << "nothing changed, nothing asked";
  EXPECT_EQ(board.name.str(), "Test");
}

TEST(EditorLoop, NewWorldKeepsTheEditingCatalog) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.key('N').then([] { EXPECT_EQ(screen_text(63, 5, 16), "Make new world? "); });
  test.script.key('Y');
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_TRUE(editing_catalog);
  // The new world has board 0 alone, so the last board number drops from 1 to 0.
  EXPECT_EQ(board_store.last_board, 0);
  EXPECT_EQ(board.name.str(), "Title screen");
  EXPECT_FALSE(world_changed);
}

TEST(EditorLoop, EnterCapturesTheSquareIntoTheSelectedSlot) {
  ScreenTest test;
  title_first_board(test.script);
  // "C" turns the paint to 0x1E before the wall is plotted. "1" selects the slot without leaving
  // the square, so Enter captures that wall.
  test.script.key(KEY_RIGHT).key('C').key(' ').key('1').key(KEY_ENTER).then([] {
    EXPECT_EQ(static_cast<uint8_t>(screen_text(67, 21, 1)[0]), 219);
    EXPECT_EQ(screen_attr(67, 21), 0x1E);
  });
  // Slot 1 plots the captured wall, whatever the paint colour is now.
  test.script.key('c').key(KEY_RIGHT).key(' ');
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  // "c" had moved the paint on to 0x1F, so 0x1E can only have come from the slot.
  EXPECT_EQ(cell_at(32, kRow), (Cell{kSolid, 0x1E}));
}

TEST(EditorLoop, FillCoversAnEnclosedAreaOnly) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.then([] {
    // Builds a closed wall ring from (40, 5) to (44, 9) around 3 x 3 empty squares, with the
    // cursor in the inner top left corner.
    for (int col = 40; col <= 44; ++col) board.cells[col][5] = board.cells[col][9] = Cell{kNormal, 0x0E};
    for (int row = 5; row <= 9; ++row) board.cells[40][row] = board.cells[44][row] = Cell{kNormal, 0x0E};
    board.cells[42][7].colour = 0x3C;  // empty squares match whatever colour byte they keep
    editor.cursor_col = 41;
    editor.cursor_row = 6;
  });
  test.script.key('X');
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  for (int row = 6; row <= 8; ++row) {
    for (int col = 41; col <= 43; ++col) EXPECT_EQ(cell_at(col, row), (Cell{kSolid, 0x0E})) << col << "," << row;
  }
  EXPECT_EQ(cell_at(40, 7), (Cell{kNormal, 0x0E}));
  // The first square outside the ring; a fill that leaked through the wall would reach it.
  EXPECT_EQ(cell_at(45, 7).element, kEmpty);
  EXPECT_TRUE(world_changed);
}

TEST(EditorLoop, IdleCursorBlinksAndInputRestoresTheSquare) {
  ScreenTest test;
  title_first_board(test.script);
  // Off the player the square under the cursor is blank, so the two phases can be told apart as
  // glyph 197 and a space.
  test.script.key(KEY_RIGHT);
  int glyph_seen = 0;
  int square_seen = 0;
  // Samples the screen after each of 12 single ticks. The comparison below needs only more glyphs
  // than blanks, not an exact split.
  for (int i = 0; i < 12; ++i) {
    test.script.wait(1).then([&] {
      const ScreenCell& cell = screen_cell(30, kRow - 1);
      if (cell.character == 197 && cell.attribute == 0x0F) ++glyph_seen;
      if (cell.character == ' ') ++square_seen;
    });
  }
  test.script.key(KEY_RIGHT);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_GT(glyph_seen, square_seen) << "visible two phases out of three";
  EXPECT_GT(square_seen, 0);
  EXPECT_EQ(screen_text(30, kRow - 1, 1), " ") << "the square left behind is drawn again";
}

// Whatever phase the blink is in when a key comes, what the key did is on
// the screen a tick later: a step shows the cursor on its new square, a
// plot shows the square plotted, not the cursor over it.
TEST(EditorLoop, AKeyIsShownAtOnceInEveryBlinkPhase) {
  struct Case {
    uint8_t key;
    int col;         // the square to look at, on the cursor's row
    uint8_t character;
  };
  const Case cases[] = {
      {KEY_RIGHT, kPlayerCol + 2, 197},  // the cursor stepped onto it
      {' ', kPlayerCol + 1, 219},        // a solid wall plotted under the cursor
  };
  for (const Case& c : cases) {
    // Moves the key through nine successive ticks, 9 to 17 after the step, so that it meets the
    // blink at different points.
    for (int ticks_before = 0; ticks_before < 9; ++ticks_before) {
      ScreenTest test;
      title_first_board(test.script);
      // The first step puts the cursor on column 31. The second Right therefore arrives on
      // kPlayerCol + 2 = 32, while Space plots on 31 itself.
      test.script.key(KEY_RIGHT).wait(9).wait(ticks_before).key(c.key).wait(2).then([&] {
        EXPECT_EQ(screen_cell(c.col - 1, kRow - 1).character, c.character)
            << "key " << int(c.key) << " after " << ticks_before << " ticks\n" << screen_dump();
      });
      ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
    }
  }
}

}  // namespace

namespace {

TEST(EditorLoop, NewBoardTitleCannotBeLeftEmpty) {
  ScreenTest test;
  test.script.key(13).then([] {
    EXPECT_EQ(board_store.last_board, 1);
    EXPECT_EQ(screen_text(22, 19, 13), "Room's Title:") << "still asking\n" << screen_dump();
  });
  // Escape is refused like the empty Enter: the letters typed after it still go into the title.
  test.script.key(27).type("Attic").key(13);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_EQ(board.name.str(), "Attic");
  EXPECT_EQ(world_header.current_board, 1);
}

// Text pasted over the board would run as commands (here: S, a name and
// Enter would save a world): it is dropped with a notice, and keys typed
// afterwards act as ever.
TEST(EditorPaste, APasteOverTheBoardIsDroppedWithANotice) {
  ScreenTest test;
  // If the pasted text did run as commands, the file it saves would land in this folder, where the
  // check below looks for it.
  TempDirectory directory;
  title_first_board(test.script);
  // Read as keys, this would save under the name PASTED, then clear the board, then quit. The
  // checks below cover the file, the player's square and the way the run ended.
  test.script.paste("sPASTED\rzq")
      .then([] {
        EXPECT_EQ(screen_text(63, 4, 13), "Paste ignored") << screen_dump();
        EXPECT_EQ(screen_text(63, 5, 14), "Not typed here");
      })
      .key(KEY_RIGHT)
      .then([] { EXPECT_EQ(editor.cursor_col, kStartCursorColumn + 1); });
  EXPECT_EQ(run_editor(test), RunEnd::kScriptEnded) << "the pasted q did not quit";
  EXPECT_FALSE(file_exists("PASTED.MYR"));
  EXPECT_EQ(board.cells[kStartCursorColumn][kStartCursorRow].element, kPlayer) << "nothing was plotted";
}

}  // namespace
