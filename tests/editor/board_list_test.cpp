// The board list, new boards and the T key's board files, run through the
// editor's command keys on the headless screen.
#include "editor/board_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_world_fixture.h"
#include "editor/editor_loop.h"
#include "editor/editor_state.h"
#include "platform/files.h"
#include "platform/input.h"
#include "support/temp_directory.h"
#include "view/board_view.h"
#include "view/text_panel.h"
#include "world/world.h"

namespace {

constexpr int kListTextColumn = 9;  // plain panel lines start here
constexpr int kMiddleRow = 13;      // the current line of a panel

// Runs one editor command key outside the loop.
RunEnd run_command(ScreenTest& test, KeyCode key) {
  return test.run([key] { dispatch_editor_command(key); });
}

std::string panel_row(int row, int length) { return screen_text(kListTextColumn, row, length); }

TEST(BoardLabel, NoneTitlesAndBoardsTheWorldLacks) {
  EditorUnit unit;
  make_numbered_world(2, 2);
  // Only the open board gets this title, so a label taken from the stored form of board 2 could
  // not give it.
  board.name.assign("Open one");
  struct LabelCase {
    int n;
    bool none_for_0;
    const char* expected;
  };
  const LabelCase cases[] = {
      {0, true, "None"},  {0, false, "Title screen"}, {1, true, "B1"},
      {2, false, "Open one"},  // the open board's title is the one being edited
      {3, false, ""},     {-1, false, ""},
  };
  for (const LabelCase& c : cases) EXPECT_EQ(board_label(c.n, c.none_for_0 ? BoardZero::kNone : BoardZero::kTitleScreen), c.expected) << c.n;
  // An older world's title board without a title, stored or open.
  change_board(0);
  board.name.assign("");
  EXPECT_EQ(board_label(0, BoardZero::kTitleScreen), "Title screen");
  // Leaving board 0 stores it with its empty title, so the same label is now checked on the stored
  // form instead of the open board.
  change_board(1);
  EXPECT_EQ(board_label(0, BoardZero::kTitleScreen), "Title screen");
}

TEST(BoardLabel, StoredTitleLongerThanTheStoredBoardIsCut) {
  EditorUnit unit;
  // Board 0 is left open so that the label of board 1 has to come from its stored block, which is
  // replaced below.
  make_numbered_world(1, 0);
  // A damaged board: 10 bytes whose length byte claims 50 characters.
  std::vector<uint8_t> bytes = {50, 'S', 'h', 'o', 'r', 't', 'X', 'Y', 'Z', 'W'};
  // The old block is released with its old size, so the size entry may change only after this
  // call. It must then match the new block, because readers of the store take the length from it.
  block_free(board_store.blocks[1], board_store.sizes[1]);
  block_alloc(board_store.blocks[1], static_cast<uint16_t>(bytes.size()));
  block_store(board_store.blocks[1], bytes.data(), static_cast<uint16_t>(bytes.size()));
  board_store.sizes[1] = static_cast<uint16_t>(bytes.size());
  // Of the 10 stored bytes one is the length, so 9 characters are all there is to show, whatever
  // the length byte claims.
  EXPECT_EQ(board_label(1, BoardZero::kTitleScreen), "ShortXYZW");
}

TEST(SwitchBoards, OneBoardWorldListsTheTitleBoardAndOffersANewOne) {
  EditorUnit unit;
  // Keys and checks are queued before the command runs and are taken in this order while it waits
  // for input. A check therefore sees the screen as the keys before it left it.
  unit.test.script.then([] {
    EXPECT_EQ(screen_text(23, 4, 13), "Switch boards") << screen_dump();
    EXPECT_EQ(panel_row(kMiddleRow, 12), "Title screen");
    EXPECT_EQ(panel_row(kMiddleRow + 1, 13), "Add new board");
  });
  // With only the title board listed, one step down lands on the offer of a new board.
  unit.test.script.key(KEY_DOWN).key(KEY_ENTER).then([] {
    EXPECT_EQ(screen_text(63, 5, 15), "Add new board? ") << screen_dump();
  });
  unit.test.script.key('Y').type("Cave").key(KEY_ENTER);
  EXPECT_EQ(run_command(unit.test, 'B'), RunEnd::kReturned) << screen_dump();
  EXPECT_EQ(board_store.last_board, 1);
  EXPECT_EQ(world_header.current_board, 1);
  EXPECT_EQ(board.name.str(), "Cave");
  EXPECT_EQ(board_label(0, BoardZero::kTitleScreen), "Title screen") << "the title board was stored";
  EXPECT_TRUE(world_changed) << "a new board must be saved";
}

TEST(SwitchBoards, ChoosingABoardOpensItAndEscapeKeepsTheCurrentOne) {
  struct SwitchCase {
    const char* what;
    std::vector<KeyCode> keys;
    int expected_board;
  };
  // The list reads title board, B1, B2, then the offer of a new board, and it starts on B1. One
  // step down is therefore B2 and two steps reach the offer, which the last case declines.
  const SwitchCase cases[] = {
      {"down to B2", {KEY_DOWN, KEY_ENTER}, 2},
      {"up to the title board", {KEY_UP, KEY_ENTER}, 0},
      {"escape", {KEY_DOWN, KEY_ESCAPE}, 1},
      {"add refused", {KEY_DOWN, KEY_DOWN, KEY_ENTER, 'N'}, 1},
  };
  for (const SwitchCase& c : cases) {
    EditorUnit unit;
    make_numbered_world(2, 1);
    unit.test.script.then([] { EXPECT_EQ(panel_row(kMiddleRow, 2), "B1") << "starts on the current board"; });
    for (KeyCode key : c.keys) unit.test.script.key(key);
    EXPECT_EQ(run_command(unit.test, 'B'), RunEnd::kReturned) << c.what;
    EXPECT_EQ(world_header.current_board, c.expected_board) << c.what;
    EXPECT_EQ(board_store.last_board, 2) << c.what;
    // Moving between boards is no edit, so it must not make the world count as changed.
    EXPECT_FALSE(world_changed) << c.what;
  }
}

TEST(SwitchBoards, AFiftyCharacterTitleLeavesNothingOnTheBoard) {
  EditorUnit unit;
  make_numbered_world(1, 1);
  board.name.assign(std::string(50, 'x'));
  redraw_board();
  // The text starts at column 9 and the marker stands at column 51, which leaves room for 42 of
  // the 50 characters.
  unit.test.script.then([] {
    EXPECT_EQ(panel_row(kMiddleRow, 42), std::string(42, 'x')) << screen_dump();
    EXPECT_EQ(screen_text(51, kMiddleRow, 1), "\xAE") << "the marker stays";
  });
  unit.test.script.key(KEY_ESCAPE);
  EXPECT_EQ(run_command(unit.test, 'B'), RunEnd::kReturned);
  // Uncut, the title would run from column 9 to 58, so the first 60 columns of each row cover
  // every place where a remnant could stay after the panel closes.
  for (int row = 1; row < 25; ++row) {
    EXPECT_EQ(screen_text(0, row, 60).find('x'), std::string::npos) << row << "\n" << screen_dump();
  }
}

TEST(SwitchBoards, FullWorldAddsNothingAndStaysOnTheCurrentBoard) {
  EditorUnit unit;
  make_numbered_world(1, 1);
  // The other boards stay empty blocks: only the count matters here.
  board_store.last_board = kMaxBoardNumber;
  // The presses are meant to run past the end of the list, where the cursor has to stay on its
  // last line, the offer of a new board.
  for (int page = 0; page < 20; ++page) unit.test.script.key(KEY_PAGE_DOWN);
  unit.test.script.then([] { EXPECT_EQ(panel_row(kMiddleRow, 13), "Add new board") << screen_dump(); });
  // The offer is taken with a yes ready, and still neither the count nor the open board may
  // change.
  unit.test.script.key(KEY_ENTER).key('Y');
  EXPECT_EQ(run_command(unit.test, 'B'), RunEnd::kReturned) << screen_dump();
  EXPECT_EQ(board_store.last_board, kMaxBoardNumber);
  EXPECT_EQ(world_header.current_board, 1);
  EXPECT_EQ(board.name.str(), "B1");
}

TEST(PickBoard, StartOutsideTheListIsKeptOnIt) {
  EditorUnit unit;
  make_numbered_world(1, 0);
  // No board has this number, so the check below also fails if the picker never ran.
  int16_t chosen = -5;
  // Enter comes with no movement before it, so the result is the line on which the list put its
  // cursor: asked to start at 200 in a world ending at board 1, it has to be 1.
  unit.test.script.key(KEY_ENTER);
  unit.test.run([&] { chosen = pick_board("Where?", 200, {}); });
  EXPECT_EQ(chosen, 1) << "the last board, not a board the world lacks";
  EXPECT_FALSE(panel_cancelled);
}

// ---- board files ---------------------------------------------------------------

class BoardTransferTest : public testing::Test {
 protected:
  // The write failures and the proposed file name outlive a test, so both are set afresh here. The
  // name has to be four characters long, because export_as erases exactly that many.
  void SetUp() override {
    files_fail_next_writes(0);
    transfer_file_name.assign("TEMP");
  }
  // A test that arms a write failure and stops before using it must not pass it on to the next
  // one.
  void TearDown() override { files_fail_next_writes(0); }
  EditorUnit unit;
  TempDirectory directory;

  // A board with something of everything on it, left open as board 1.
  void make_rich_board() {
    make_numbered_world(1, 1);
    board.name.assign("Treasure room");
    board.cells[10][5] = Cell{kNormal, 0x1E};
    board.cells[11][5] = Cell{kSolid, 0x4C};
    place_passage(20, 8, 1);
    board.actors[board.actor_count].program = make_program({'@', 'o', 'k', 13});
    // Has to equal the number of bytes handed to make_program, here three characters and the
    // closing 13.
    board.actors[board.actor_count].program_length = 4;
    BoardSettings& s = board.settings;
    // Four different numbers, so that exits stored or restored in the wrong order would show.
    // Boards 2 to 4 do not exist in this world, which does not matter for a transfer.
    s.exit_north = 1;
    s.exit_south = 2;
    s.exit_west = 3;
    s.exit_east = 4;
    s.max_shots = 7;
    s.is_dark = 1;
    s.time_limit = 90;
  }

  void export_as(const std::string& name) {
    unit.test.script.key(KEY_ENTER);  // the choice starts on Export
    // The name prompt opens with TEMP already in it, so it is emptied before the new name is
    // typed.
    for (int i = 0; i < 4; ++i) unit.test.script.key(KEY_BACKSPACE);
    unit.test.script.type(name).key(KEY_ENTER);
    EXPECT_EQ(run_command(unit.test, 'T'), RunEnd::kReturned) << screen_dump();
  }

  // Imports the first file of the list.
  RunEnd import_first(bool leave_error_box) {
    // Left moves the choice from Export to Import, the first Enter confirms it and the second
    // takes the top file. A failed read then needs one more Enter to close its error box before
    // the command can return.
    unit.test.script.key(KEY_LEFT).key(KEY_ENTER).key(KEY_ENTER);
    if (leave_error_box) unit.test.script.key(KEY_ENTER);
    return run_command(unit.test, 'T');
  }
};

TEST_F(BoardTransferTest, ExportedBoardImportsIntoAnotherWorldWithItsExitsCleared) {
  make_rich_board();
  // Packing is followed by unpacking, so board 1 is open again when the export starts.
  std::vector<uint8_t> original = open_board_packed();
  export_as("TEMP");
  ASSERT_EQ(directory_names(), std::vector<std::string>{"TEMP.BRD"});
  std::vector<uint8_t> file = read_bytes("TEMP.BRD");
  // The file is the 16-bit size, low byte first, followed by the packed bytes exactly as the store
  // would hold them.
  ASSERT_EQ(file.size(), original.size() + 2);
  EXPECT_EQ(file[0] | (file[1] << 8), static_cast<int>(original.size()));
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 2, file.end()), original);
  EXPECT_EQ(passage_destination(20, 8), 1) << "the exported board stays open and whole";
  EXPECT_FALSE(world_changed) << "an export changes nothing";

  new_world();
  editor = EditorState{};
  // The receiving world is open on board 2 of boards 0 to 2. The import must replace that board in
  // place, so the last board stays 2 and no board is added.
  make_numbered_world(2, 2);
  ASSERT_EQ(import_first(false), RunEnd::kReturned) << screen_dump();
  EXPECT_EQ(world_header.current_board, 2);
  EXPECT_EQ(board_store.last_board, 2);
  EXPECT_EQ(board.name.str(), "Treasure room");
  for (int direction = 0; direction < 4; ++direction) EXPECT_EQ(board.settings.exit(direction), 0) << direction;
  EXPECT_TRUE(world_changed) << "the imported board must be saved";
  EXPECT_EQ(board_label(1, BoardZero::kTitleScreen), "B1") << "other boards untouched";
  // Everything else is the board as exported.
  board.settings.exit_north = 1;
  board.settings.exit_south = 2;
  board.settings.exit_west = 3;
  board.settings.exit_east = 4;
  // With the four exits put back, the packed forms must agree byte for byte. This also shows that
  // the passage still leads to board 1 and that its program survived, since an import clears only
  // the exits.
  EXPECT_EQ(open_board_packed(), original);
}

TEST_F(BoardTransferTest, DamagedBoardFileLeavesTheBoardAndTheWorldAsTheyWere) {
  struct DamageCase {
    const char* what;
    std::vector<uint8_t> bytes;
    bool error_box;  // a read that failed shows the error box
  };
  std::vector<uint8_t> too_large = {0xDD, 0xFF};  // 65501
  // Only 198 bytes follow the stated size, yet the file must be refused as too large and not as
  // cut short: the size is judged before the bytes are missed.
  too_large.resize(200, 0);
  std::vector<uint8_t> cut_short = {0xF4, 0x01};  // 500, then only 100 bytes
  cut_short.resize(102, 7);
  const DamageCase cases[] = {
      {"size above 65500", too_large, false},
      {"cut short", cut_short, true},
      {"no size", {0x05}, true},
      {"empty", {}, true},
  };
  for (const DamageCase& c : cases) {
    // Every case starts from a new world. Otherwise the boards would pile up and the last board
    // would no longer be 1 from the second case on.
    new_world();
    editor = EditorState{};
    make_rich_board();
    std::vector<uint8_t> before = open_board_packed();
    // The stored title board is compared as well, since a load that went wrong could harm a board
    // other than the open one.
    std::vector<uint8_t> title_board = stored_board(0);
    write_bytes("BAD.BRD", c.bytes);
    EXPECT_EQ(import_first(c.error_box), RunEnd::kReturned) << c.what << "\n" << screen_dump();
    EXPECT_EQ(open_board_packed(), before) << c.what;
    EXPECT_EQ(stored_board(0), title_board) << c.what;
    EXPECT_EQ(board_store.last_board, 1) << c.what;
    EXPECT_EQ(world_header.current_board, 1) << c.what;
    EXPECT_FALSE(world_changed) << c.what;
    EXPECT_EQ(io_result, 0) << c.what << ": the failure was reported and read";
  }
}

TEST_F(BoardTransferTest, ATooLargeBoardFileIsRefusedWithANoticeAndTheBeep) {
  make_rich_board();
  std::vector<uint8_t> too_large = {0xDD, 0xFF};  // 65501
  // Here the file really holds more bytes than it states, so the stated size is the only ground
  // for refusing it.
  too_large.resize(70000, 0);
  write_bytes("BIG.BRD", too_large);
  std::string first, second;
  // The notice is copied at the moment of the beep and compared after the command has returned, so
  // the checks do not depend on it still being on the screen.
  unit.test.headless.on_alert = [&] {
    first = screen_text(60, 4, 20);
    second = screen_text(60, 5, 20);
  };
  EXPECT_EQ(import_first(false), RunEnd::kReturned);
  // The hook refers to the two local strings, while the fixture that holds it lives on after this
  // function ends.
  unit.test.headless.on_alert = nullptr;
  EXPECT_EQ(first, "\xB3  Board too large! ");
  EXPECT_EQ(second, "\xB3  Nothing imported ");
  EXPECT_EQ(unit.test.headless.alerts(), 1);
  EXPECT_EQ(board.name.str(), "Treasure room") << "the open board stays";
}

TEST_F(BoardTransferTest, CutShortFileShowsTheErrorBox) {
  make_rich_board();
  // States 16 bytes and holds 2, so the read runs into the end of the file, which the box reports
  // as number 100.
  write_bytes("BAD.BRD", {0x10, 0x00, 1, 2});
  unit.test.script.key(KEY_LEFT).key(KEY_ENTER).key(KEY_ENTER).then([] {
    EXPECT_EQ(screen_text(24, 4, 11), "Error # 100") << screen_dump();
  });
  unit.test.script.key(KEY_ENTER);
  EXPECT_EQ(run_command(unit.test, 'T'), RunEnd::kReturned);
}

TEST_F(BoardTransferTest, FailedExportKeepsTheOldFileAndShowsTheErrorBox) {
  make_rich_board();
  // A complete small entry, size 3 and three bytes, whose contents can be told from anything the
  // export would write.
  write_bytes("TEMP.BRD", {3, 0, 'o', 'l', 'd'});
  files_fail_next_writes(1, 1);  // the size goes out, the board does not
  // The second Enter accepts the proposed name TEMP, so the export aims at the file that already
  // exists.
  unit.test.script.key(KEY_ENTER).key(KEY_ENTER).then([] {
    EXPECT_EQ(screen_text(24, 4, 11), "Error # 101") << screen_dump();
  });
  unit.test.script.key(KEY_ENTER);
  EXPECT_EQ(run_command(unit.test, 'T'), RunEnd::kReturned);
  // The new file is written beside the old one and takes its place only after every write
  // succeeded, so a failure halfway leaves these five bytes alone.
  EXPECT_EQ(read_bytes("TEMP.BRD"), (std::vector<uint8_t>{3, 0, 'o', 'l', 'd'}));
  EXPECT_EQ(passage_destination(20, 8), 1) << "the board is open again after the failed write";
  EXPECT_EQ(board.name.str(), "Treasure room");
}

TEST_F(BoardTransferTest, EscapeAtEitherStepTransfersNothing) {
  struct EscapeCase {
    const char* what;
    std::vector<KeyCode> keys;
  };
  // Each case goes one way into the command and leaves at a different prompt, so every point of
  // retreat is covered.
  const EscapeCase cases[] = {
      {"the choice", {KEY_ESCAPE}},
      {"the export name", {KEY_ENTER, KEY_ESCAPE}},
      {"the file list", {KEY_LEFT, KEY_ENTER, KEY_ESCAPE}},
  };
  for (const EscapeCase& c : cases) {
    new_world();
    make_rich_board();
    // The third case needs a file to list. Its name also differs from the proposed export name, so
    // a stray export would show up as a second file.
    write_bytes("OTHER.BRD", {0, 0});
    std::vector<uint8_t> before = open_board_packed();
    for (KeyCode key : c.keys) unit.test.script.key(key);
    EXPECT_EQ(run_command(unit.test, 'T'), RunEnd::kReturned) << c.what;
    EXPECT_EQ(open_board_packed(), before) << c.what;
    EXPECT_EQ(directory_names(), std::vector<std::string>{"OTHER.BRD"}) << c.what;
    EXPECT_EQ(screen_text(61, 5, 8), " S  Save") << c.what << ": legend back\n" << screen_dump();
  }
}

}  // namespace
