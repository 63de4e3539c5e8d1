#include "world/world_layout.h"

#include <gtest/gtest.h>

#include <map>

#include "support/linked_world.h"

namespace {

using Spots = std::map<int, std::pair<int, int>>;

Spots spots_of(const WorldLayout& layout) {
  Spots spots;
  for (const MapSpot& spot : layout.spots) spots[spot.board] = {spot.column, spot.row};
  return spots;
}

BoardLinks exits(uint8_t north, uint8_t south, uint8_t west, uint8_t east) { return {{north, south, west, east}, {}}; }

// The loop sits as its exits say (5 above 2, placed by 2's one-way exit);
// the boards joined to none (the title board, 6 and 7) in rows below.
TEST(WorldLayoutTest, TheHandMadeWorldIsLaidOutByItsExits) {
  ScreenTest test;
  make_linked_world();
  WorldLayout layout = lay_out_world();
  Spots expected = {{5, {1, 0}}, {1, {0, 1}}, {2, {1, 1}}, {3, {0, 2}}, {4, {1, 2}},
                    {0, {0, 3}}, {6, {1, 3}}, {7, {0, 4}}};
  EXPECT_EQ(spots_of(layout), expected);
  EXPECT_EQ(layout.columns, 2);
  EXPECT_EQ(layout.rows, 5);
  EXPECT_EQ(layout.group_rows, 3);
  EXPECT_EQ(layout.spots.front().board, 1);
}

TEST(WorldLayoutTest, GroupsAndClashes) {
  struct Case {
    const char* name;
    std::vector<BoardLinks> links;
    Spots expected;
  };
  const Case cases[] = {
      // Only 2's exit joins it to 1: it still goes where that exit says.
      {"placed by an exit leading in", {exits(0, 0, 0, 0), exits(0, 0, 0, 0), exits(0, 0, 0, 1)},
       {{2, {0, 0}}, {1, {1, 0}}, {0, {0, 1}}}},
      // The title board's group comes first even when another is larger.
      {"title group first",
       {exits(0, 0, 0, 1), exits(0, 0, 0, 0), exits(0, 0, 0, 3), exits(0, 0, 0, 4), exits(0, 0, 0, 0)},
       {{0, {0, 0}}, {1, {1, 0}}, {2, {3, 0}}, {3, {4, 0}}, {4, {5, 0}}}},
      // 3 and 2 both want the spot east of 1: the later one starts a block beside.
      {"clash", {exits(0, 0, 0, 0), exits(0, 0, 0, 2), exits(0, 0, 0, 0), exits(0, 0, 1, 0)},
       {{1, {0, 0}}, {2, {1, 0}}, {3, {3, 0}}, {0, {0, 1}}}},
      {"exits to missing boards and to itself join nothing", {exits(200, 0, 0, 0), exits(1, 0, 0, 0)},
       {{0, {0, 0}}, {1, {1, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(spots_of(lay_out_world(c.links)), c.expected);
  }
}

TEST(WorldLayoutTest, ManyLoneBoardsWrapIntoRowsOfAboutTheSquareRoot) {
  WorldLayout layout = lay_out_world(std::vector<BoardLinks>(101));
  EXPECT_EQ(layout.columns, 11);
  EXPECT_EQ(layout.rows, 10);
  EXPECT_EQ(layout.spot_of(100)->column, 1);
  EXPECT_EQ(layout.spot_of(100)->row, 9);
}

}  // namespace
