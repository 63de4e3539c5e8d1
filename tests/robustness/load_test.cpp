// The editor under its largest world: 256 boards, each with a busy floor,
// 151 actors and long programs (about 55 kB stored per board). Switching,
// deleting a board's worth of store, saving and loading stay correct.
#include <gtest/gtest.h>

#include <string>

#include "robustness/world_fixtures.h"
#include "support/harness.h"
#include "support/temp_directory.h"
#include "world/board_store.h"
#include "world/consistency.h"
#include "world/world_files.h"

namespace {

constexpr int kProgramLength = 450;

class LoadTest : public ::testing::Test {
 protected:
  void SetUp() override { fixtures::full_world(kMaxBoards, kProgramLength); }
  TempDirectory directory;
  ScreenTest test;
};

// Board n as the fixture made it: its title and a text that names it.
void expect_board(int n) {
  SCOPED_TRACE(n);
  EXPECT_EQ(board.name.str(), "Board " + std::to_string(n));
  EXPECT_EQ(board.actor_count, kActorLimit);
  EXPECT_EQ(*board.actors[149].program, *fixtures::program_for(n, 149, kProgramLength));
  EXPECT_EQ(board.actors[150].program, board.actors[149].program);
}

TEST_F(LoadTest, EveryBoardIsFullAndTheWorldHoldsTogether) {
  EXPECT_EQ(board_store.last_board, kMaxBoardNumber);
  EXPECT_GT(board_store.sizes[200], 50000);
  EXPECT_LE(board_store.sizes[200], kMaxPackedBoardSize);
  EXPECT_EQ(world_consistency_problem(), nullptr);
}

TEST_F(LoadTest, SwitchingThroughEveryBoardKeepsEachOne) {
  for (int16_t n : {255, 0, 128, 17, 254, 1}) {
    change_board(n);
    expect_board(n);
  }
  EXPECT_EQ(world_consistency_problem(), nullptr);
}

TEST_F(LoadTest, SavingAndLoadingGivesTheSameStore) {
  change_board(77);
  ASSERT_TRUE(save_world("BIG", ".MYR"));
  auto sizes = board_store.sizes;
  ASSERT_TRUE(load_world("BIG", ".MYR"));
  EXPECT_EQ(world_header.current_board, 77);
  EXPECT_EQ(board_store.sizes, sizes);
  EXPECT_EQ(world_consistency_problem(), nullptr);
  expect_board(77);
  change_board(255);
  expect_board(255);
}

TEST_F(LoadTest, ClosingTheGapOfADeletedBoardKeepsTheOthers) {
  // What deleting board 10 does to the store: every later block moves down
  // a place, and the last one is dropped.
  change_board(0);
  block_free(board_store.blocks[10], board_store.sizes[10]);
  for (int n = 10; n < kMaxBoardNumber; ++n) {
    block_copy_handle(board_store.blocks[n + 1], board_store.blocks[n]);
    board_store.sizes[n] = board_store.sizes[n + 1];
  }
  board_store.blocks[kMaxBoardNumber] = MemBlock{};
  board_store.sizes[kMaxBoardNumber] = 0;
  board_store.last_board = kMaxBoardNumber - 1;
  EXPECT_EQ(world_consistency_problem(), nullptr);
  change_board(10);
  expect_board(11);
  change_board(254);
  expect_board(255);
  ASSERT_TRUE(save_world("SMALLER", ".MYR"));
  ASSERT_TRUE(load_world("SMALLER", ".MYR"));
  EXPECT_EQ(board_store.last_board, 254);
  EXPECT_EQ(world_consistency_problem(), nullptr);
}

}  // namespace
