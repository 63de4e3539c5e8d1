/*
 * Tests the world in memory: what a new or unloaded world resets, how the ten flag slots are
 * searched and filled, and two small helpers for words and list positions. All of it works on
 * global state, so the fixture makes a new world before each test. Flag slots are numbered from 1
 * in results but from 0 in the array, and a slot of length 0 is free. Setting a flag searches for
 * the name first, which explains the results for repeated, cut and empty names.
 */
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>

#include "elements/catalog.h"
#include "world/board_store.h"
#include "world/records.h"

namespace {

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    io_buffer_obtain(kIoBufferStartSize);
    new_world();
  }
  // Fills slots 1..n with the names F1..Fn.
  static void fill_slots(int n) {
    // Overwrites slots 1 to n and leaves the later ones as they were.
    for (int slot = 1; slot <= n; ++slot) world_header.flags[slot - 1].assign("F" + std::to_string(slot));
  }
};

TEST_F(WorldTest, NewWorldIsOneTitleBoardWithFrameAndPlayer) {
  // Leave a world of several boards with changed values behind first.
  board_store.last_board = 3;
  change_board(2);
  world_header.health = 5;
  world_header.ammo = 9;
  world_header.keys[3] = 1;
  world_header.saved_game = 1;
  world_header.reserved_word = 0x4242;
  set_flag("DOOR");
  world_file_name.assign("OLD");
  world_header.world_name.assign("OLD");
  remembered_params[kObject].param1 = 65;
  use_editing_catalog();

  new_world();
  EXPECT_EQ(board_store.last_board, 0);
  EXPECT_EQ(world_header.current_board, 0);
  // Starts at 1 because board 0 has a stored block of its own.
  for (int i = 1; i < kMaxBoards; ++i) EXPECT_EQ(board_store.blocks[i].kind, 0) << i;
  EXPECT_EQ(board.name.str(), "Title screen");
  // Cells are indexed by column, then row, so these are opposite corners of the 60 by 25 frame.
  EXPECT_EQ(board.cells[1][1], (Cell{kNormal, 0x0E}));
  EXPECT_EQ(board.cells[60][25], (Cell{kNormal, 0x0E}));
  EXPECT_EQ(board.cells[30][12].element, kPlayer);
  EXPECT_EQ(board.actors[0].x, 30);
  EXPECT_EQ(board.actors[0].y, 12);
  EXPECT_EQ(board.actor_count, 0);
  EXPECT_EQ(world_header.health, 100);
  EXPECT_EQ(world_header.ammo, 0);
  EXPECT_EQ(world_header.keys[3], 0);
  EXPECT_EQ(world_header.saved_game, 0);
  EXPECT_EQ(world_header.reserved_word, 0x4242) << "the reserved word is left as it was";
  EXPECT_EQ(find_flag("DOOR"), -1);
  for (const auto& flag : world_header.flags) EXPECT_TRUE(flag.empty());
  EXPECT_TRUE(world_file_name.empty());
  EXPECT_TRUE(world_header.world_name.empty());
  EXPECT_EQ(remembered_params[kObject].param1, 1);
  EXPECT_FALSE(editing_catalog);
}

TEST_F(WorldTest, RememberedParametersReset) {
  struct Case {
    int element;
    int param1;
  } cases[] = {{kObject, 1}, {kBear, 8}, {kEmpty, 4}, {kPlayer, 4}};
  // None of these values is expected afterwards, so a field the reset skipped would show.
  for (auto& params : remembered_params) params = RememberedParams{9, 9, 9, 1, 1};
  reset_remembered_params();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    const RememberedParams& p = remembered_params[c.element];
    EXPECT_EQ(p.param1, c.param1);
    EXPECT_EQ(p.param2, 4);
    EXPECT_EQ(p.param3, 0);
    EXPECT_EQ(p.step_x, 0);
    EXPECT_EQ(p.step_y, -1);
  }
}

TEST_F(WorldTest, UnloadThenNewWorldLeavesExactlyOneStoredBoard) {
  board_store.last_board = 2;
  change_board(1);
  change_board(2);
  unload_world();
  for (int i = 0; i <= 2; ++i) EXPECT_EQ(board_store.blocks[i].kind, 0) << i;
  new_world();
  int stored = 0;
  // Looks through the whole store, so a block left over from the old boards would be counted too.
  for (const MemBlock& block : board_store.blocks) stored += block.kind == 1;
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(board_store.last_board, 0);
}

TEST_F(WorldTest, SetFlagOfANameAlreadySetChangesNothing) {
  set_flag("DOOR");
  set_flag("DOOR");
  EXPECT_EQ(find_flag("DOOR"), 1);
  EXPECT_TRUE(world_header.flags[1].empty());
}

TEST_F(WorldTest, FlagsAreComparedWithLetterCase) {
  set_flag("Door");
  EXPECT_EQ(find_flag("DOOR"), -1);
  set_flag("DOOR");
  EXPECT_EQ(find_flag("DOOR"), 2);
}

TEST_F(WorldTest, SetFlagTakesTheFirstFreeSlotAndElseReplacesSlotTen) {
  fill_slots(10);
  // Setting the length to 0 is enough to free slot 5, even though its characters remain.
  world_header.flags[4].length = 0;
  set_flag("NEW");
  EXPECT_EQ(find_flag("NEW"), 5);
  // Slot 5 is taken again and the table is full, so the new name replaces F10.
  set_flag("NEWER");
  EXPECT_EQ(find_flag("NEWER"), 10);
  EXPECT_EQ(find_flag("F10"), -1);

  fill_slots(9);
  // Slot 10 still holds "NEWER" and has to be freed by hand.
  world_header.flags[9].length = 0;
  set_flag("TENTH");
  EXPECT_EQ(find_flag("TENTH"), 10) << "slot 10 is taken when 1..9 are full";
}

TEST_F(WorldTest, LongNameIsCutTo20AndNeverMatches) {
  const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  set_flag(name);
  EXPECT_EQ(world_header.flags[0].str(), name.substr(0, 20));
  EXPECT_EQ(find_flag(name), -1);
  // The stored name has 20 letters and the search compares all 26, so the flag is not found and
  // slot 2 is filled as well.
  set_flag(name);
  EXPECT_EQ(world_header.flags[1].str(), name.substr(0, 20)) << "setting it twice fills two slots";
  // Slots 1 and 2 now hold the same name, and the search reports the higher one.
  EXPECT_EQ(find_flag(name.substr(0, 20)), 2);
}

TEST_F(WorldTest, EmptyNameFindsTheHighestFreeSlot) {
  EXPECT_EQ(find_flag(""), 10);
  fill_slots(3);
  // The empty name matches a free slot and so counts as already set.
  set_flag("");
  EXPECT_EQ(find_flag("F3"), 3) << "an empty name changes nothing while a slot is free";
  EXPECT_EQ(find_flag(""), 10);
  fill_slots(10);
  EXPECT_EQ(find_flag(""), -1);
  // No slot is free, so the empty name is not found and goes into slot 10 like any other new name.
  set_flag("");
  EXPECT_TRUE(world_header.flags[9].empty()) << "with all ten in use it empties slot 10";
  EXPECT_EQ(find_flag("F9"), 9);
}

TEST_F(WorldTest, ClearFlagEmptiesTheHighestMatchingSlot) {
  fill_slots(3);
  // F2 is now in slots 2 and 7. One call clears only slot 7, and the search then falls back to
  // slot 2.
  world_header.flags[6].assign("F2");
  clear_flag("F2");
  EXPECT_TRUE(world_header.flags[6].empty());
  EXPECT_EQ(find_flag("F2"), 2);
  clear_flag("MISSING");
  EXPECT_EQ(find_flag("F1"), 1);
}

TEST_F(WorldTest, CleanWordKeepsLettersUpperCasedAndDigits) {
  struct Case {
    const char* text;
    const char* word;
  } cases[] = {
      {"Dark Blue", "DARKBLUE"},
      {"light-green 2!", "LIGHTGREEN2"},
      {"  ", ""},
      {"a1B2-c3.\xE9z", "A1B2C3Z"},
  };
  // Spaces, punctuation and the byte 0xE9 are dropped without a substitute, so text made only of
  // spaces gives an empty word.
  for (const Case& c : cases) EXPECT_EQ(clean_word(c.text), c.word) << c.text;
}

TEST_F(WorldTest, ResetListPositionsRewindsAllThree) {
  // None of the three starts at 1, so a position that was not rewound would be noticed.
  worlds_list_position = 4;
  boards_list_position = 7;
  text_files_list_position = 2;
  reset_list_positions();
  EXPECT_EQ(worlds_list_position, 1);
  EXPECT_EQ(boards_list_position, 1);
  EXPECT_EQ(text_files_list_position, 1);
}

}  // namespace
