// A stored board of exactly 65500 bytes made of runs of 256 cells (count 0),
// which packs larger in runs of at most 255: loaded, edited, left, saved and
// imported, it never stops the program and keeps what the author sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/board_list.h"
#include "editor/editor_fixture.h"
#include "robustness/world_fixtures.h"
#include "support/harness.h"
#include "support/temp_directory.h"
#include "world/board_store.h"
#include "world/consistency.h"
#include "world/world_files.h"

namespace {

class LongRunsTest : public ::testing::Test {
 protected:
  TempDirectory directory;
  ScreenTest test;

  // Steps the editor's cursor from its start (30, 12) to (col, row).
  void cursor_to(int from_col, int from_row, int col, int row) {
    for (int c = from_col; c > col; --c) test.script.key(KEY_LEFT);
    for (int c = from_col; c < col; ++c) test.script.key(KEY_RIGHT);
    for (int r = from_row; r > row; --r) test.script.key(KEY_UP);
    for (int r = from_row; r < row; ++r) test.script.key(KEY_DOWN);
  }
};

// The long-run board as stored: its runs of walls and floor and the
// player's program.
void expect_long_run_board() {
  EXPECT_EQ(board.name.str(), "Long runs");
  EXPECT_EQ(board.cells[3][1], (Cell{kNormal, 0x0E}));
  EXPECT_EQ(board.cells[22][22], (Cell{kNormal, 0x0E})) << "the last run of walls ends at cell 1282";
  EXPECT_EQ(board.cells[23][22], (Cell{kEmpty, 0}));
  EXPECT_EQ(board.actors[0].program_length, fixtures::kLongRunPlayerProgram);
  EXPECT_EQ(world_consistency_problem(), nullptr);
}

TEST_F(LongRunsTest, LoadedEditedChangedAndSavedInTheEditor) {
  write_bytes("LONG.MYR", fixtures::long_run_world_bytes());
  new_world();
  title_first_board(test.script);
  test.script.type("l").key(KEY_ENTER).then([] { expect_long_run_board(); });
  // Deletes the object at (2, 1), which makes room, then plots a wall into
  // the floor at (31, 6) and goes to board 1 and back.
  cursor_to(30, 12, 2, 1);
  test.script.key(KEY_DELETE);
  cursor_to(2, 1, 31, 6);
  test.script.key(' ')
      .key(KEY_PAGE_DOWN)
      .then([] { EXPECT_EQ(world_header.current_board, 1); })
      .key(KEY_PAGE_UP)
      .then([] { EXPECT_EQ(world_header.current_board, 0); })
      .type("s")
      .key(KEY_ENTER)
      .key('q');
  ASSERT_EQ(run_editor(test), RunEnd::kReturned) << screen_dump();
  ASSERT_TRUE(load_world("LONG", ".MYR"));
  EXPECT_EQ(board.actor_count, 0) << "the object was deleted";
  EXPECT_EQ(board.cells[2][1].element, kEmpty);
  EXPECT_EQ(board.cells[31][6].element, kSolid) << "the plotted square was saved";
  EXPECT_EQ(*board.actors[0].program, *fixtures::program_for(0, 0, fixtures::kLongRunPlayerProgram));
  EXPECT_EQ(world_consistency_problem(), nullptr);
}

// At the limit every edit that would split a run, and every new actor, is
// refused with a notice: a plotted wall, a typed character, an erased wall,
// an object from the menu, the player moved into the walls. The board is left as stored and changes board
// without a stop.
TEST_F(LongRunsTest, EditsThatWouldNotFitAreRefused) {
  std::vector<uint8_t> world = fixtures::long_run_world_bytes();
  write_bytes("LONG.MYR", world);
  new_world();
  title_first_board(test.script);
  test.script.type("l").key(KEY_ENTER);
  auto refused = [this](const char* what) {
    test.script.then([what] {
      EXPECT_EQ(screen_text(63, 4, 16), "Board too large!") << what << "\n" << screen_dump();
      EXPECT_EQ(screen_text(63, 5, 14), "Nothing placed") << what;
    });
  };
  cursor_to(30, 12, 31, 6);  // the floor of the second run
  test.script.key(' ');
  refused("a wall plotted");
  test.script.key(KEY_F4).type("A");
  refused("a character typed");
  test.script.key(KEY_ENTER);
  cursor_to(31, 6, 3, 1);  // the walls of the first run
  test.script.key(KEY_DELETE);
  refused("a wall erased");
  test.script.key(KEY_DOWN).key(KEY_DOWN).key(KEY_DOWN).key(KEY_F2).type("o");
  refused("an object placed");
  test.script.key(KEY_F1).type("z");
  refused("the player moved");
  test.script.key(KEY_PAGE_DOWN).key(KEY_PAGE_UP).key('q');
  ASSERT_EQ(run_editor(test), RunEnd::kReturned) << screen_dump();
  expect_long_run_board();
  EXPECT_EQ(board.actor_count, 1);
  EXPECT_EQ(board.actors[0].x, 1) << "the player stayed";
  pack_board();
  std::vector<uint8_t> stored(board_store.sizes[0]);
  block_load(board_store.blocks[0], stored.data(), board_store.sizes[0]);
  EXPECT_EQ(stored, fixtures::long_run_board_bytes());
}

// A player standing on a square that does not show it (here a wall of the
// first run of 256) is written onto its square when the board is left; on
// this board that write would split a run and not fit. Every way of leaving
// works, and the board is stored as it was read.
TEST_F(LongRunsTest, LeftWithThePlayerOnAWallSquare) {
  struct Case {
    const char* how;
    std::vector<KeyCode> keys;  // from board 0 to board 1
  };
  const Case cases[] = {
      {"PgDn", {KEY_PAGE_DOWN}},
      {"the B list", {'b', KEY_DOWN, KEY_ENTER}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    write_bytes("WALL.MYR", fixtures::long_run_world_bytes(3));
    new_world();
    title_first_board(test.script);
    test.script.type("l").key(KEY_ENTER);
    for (KeyCode key : c.keys) test.script.key(key);
    test.script.then([] { EXPECT_EQ(world_header.current_board, 1); })
        .key(KEY_PAGE_UP)
        .then([] { EXPECT_EQ(world_header.current_board, 0); })
        .key('q');
    ASSERT_EQ(run_editor(test), RunEnd::kReturned) << screen_dump();
    EXPECT_EQ(board.actors[0].x, 3);
    EXPECT_EQ(board.cells[3][1], (Cell{kNormal, 0x0E})) << "the wall square still shows the wall";
    change_board(1);
    std::vector<uint8_t> stored(board_store.sizes[0]);
    block_load(board_store.blocks[0], stored.data(), board_store.sizes[0]);
    EXPECT_EQ(stored, fixtures::long_run_board_bytes(3)) << "the board is stored as it was read";
  }
}

TEST_F(LongRunsTest, SavedUnchangedTheWorldKeepsItsBytes) {
  std::vector<uint8_t> bytes = fixtures::long_run_world_bytes();
  write_bytes("LONG.MYR", bytes);
  ASSERT_TRUE(load_world("LONG", ".MYR"));
  expect_long_run_board();
  change_board(1);
  change_board(0);
  expect_long_run_board();
  ASSERT_TRUE(save_world("BACK", ".MYR"));
  EXPECT_EQ(read_bytes("BACK.MYR"), bytes);
}

TEST_F(LongRunsTest, ImportedAsABoardFileAndLeft) {
  std::vector<uint8_t> entry = fixtures::long_run_board_bytes();
  uint8_t size[2];
  put_u16(size, static_cast<uint16_t>(entry.size()));
  entry.insert(entry.begin(), size, size + 2);
  write_bytes("LONG.BRD", entry);
  new_world();
  board_store.last_board = 1;
  test.script.key(KEY_LEFT).key(KEY_ENTER).key(KEY_ENTER);  // Import, the first file of the list
  ASSERT_EQ(test.run([] { import_export_board(); }), RunEnd::kReturned) << screen_dump();
  EXPECT_EQ(board.name.str(), "Long runs");
  change_board(1);
  change_board(0);
  expect_long_run_board();
  EXPECT_EQ(board_store.sizes[0], kMaxPackedBoardSize);
}

}  // namespace
