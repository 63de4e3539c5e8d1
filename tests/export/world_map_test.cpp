#include "export/world_map.h"

#include <gtest/gtest.h>

#include <map>

namespace {

enum Direction { kNorth = 0, kSouth = 1, kWest = 2, kEast = 3 };

// A hand-made world: 1 west of 0 (0 east of 1), 2 south of 0, a loop back
// through 3 (2 west to 3, 3 north to 1, 1 east to 0), 4 reached by no exit,
// and 5 sent by 3's east exit onto the spot 2 already holds.
std::vector<BoardExits> hand_made_world() {
  std::vector<BoardExits> exits(6);
  exits[0].to[kWest] = 1;
  exits[0].to[kSouth] = 2;
  exits[1].to[kEast] = 0;  // "none": the title board is never an exit's target
  exits[1].to[kSouth] = 3;
  exits[2].to[kWest] = 3;
  exits[2].to[kNorth] = 0;
  exits[3].to[kNorth] = 1;
  exits[3].to[kEast] = 5;
  exits[4].to[kNorth] = 2;  // leads out, but nothing leads in
  exits[5].to[kWest] = 3;
  return exits;
}

std::map<int, std::pair<int, int>> spots_of(const WorldMap& map) {
  std::map<int, std::pair<int, int>> spots;
  for (const MapSpot& spot : map.placed) spots[spot.board] = {spot.column, spot.row};
  return spots;
}

TEST(WorldMapTest, BoardsSitWhereTheExitsSay) {
  WorldMap map = lay_out_world_map(hand_made_world());
  std::map<int, std::pair<int, int>> expected = {{0, {0, 0}}, {1, {-1, 0}}, {2, {0, 1}}, {3, {-1, 1}}};
  EXPECT_EQ(spots_of(map), expected);
  EXPECT_EQ(map.placed.front().board, 0);
  EXPECT_EQ(map.left_over, (std::vector<int>{4, 5}));  // unreachable, and the clash
  EXPECT_EQ(map.first_column, -1);
  EXPECT_EQ(map.first_row, 0);
  EXPECT_EQ(map.columns, 2);
  EXPECT_EQ(map.rows, 2);
}

TEST(WorldMapTest, ExitsToMissingBoardsAreIgnoredAndALoneBoardIsItsOwnMap) {
  std::vector<BoardExits> exits(2);
  exits[0].to[kEast] = 200;
  WorldMap map = lay_out_world_map(exits);
  EXPECT_EQ(spots_of(map), (std::map<int, std::pair<int, int>>{{0, {0, 0}}}));
  EXPECT_EQ(map.left_over, (std::vector<int>{1}));
  EXPECT_EQ(map.columns, 1);
  EXPECT_EQ(map.rows, 1);
}

TEST(WorldMapTest, ManyLeftOverBoardsWrapIntoRowsOfAboutTheSquareRoot) {
  std::vector<BoardExits> exits(101);  // only the title board placed
  WorldMap map = lay_out_world_map(exits);
  EXPECT_EQ(map.left_over.size(), 100u);
  EXPECT_EQ(map.left_over_per_row, 10);
}

}  // namespace
