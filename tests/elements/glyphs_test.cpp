/*
 * Sets up small situations on the global board and checks which character code each glyph
 * procedure returns for them. Every test creates a ScreenTest first, then writes the cells or
 * actors at the coordinates it asks about. Where a case adds an actor it removes it again, so that
 * the next case at the same position cannot meet the old one. Procedures that depend on an actor
 * are called through element_catalog, which exercises the table's pointers as well.
 */
#include "elements/glyphs.h"

#include <gtest/gtest.h>

#include "support/harness.h"
#include "view/board_test_support.h"
#include "world/actors.h"

namespace {

// Places element e with an actor whose fields the caller then sets.
Actor& place_actor(int x, int y, uint8_t element) {
  add_actor(static_cast<int16_t>(x), static_cast<int16_t>(y), element, 0x0F, 1, kDefaultActor);
  // The new actor takes the last slot, whose index equals the count after the addition. Callers
  // rely on the same rule when they remove it with remove_actor(board.actor_count).
  return board.actors[board.actor_count];
}

}  // namespace

// Cells are indexed [x][y], so the mask bits mean north 1, south 2, west 4 and east 8. Mask 5 is
// north and west and picks by_mask[5], 188; mask 10 is south and east and picks 201.
TEST(LineGlyph, EachNeighbourMaskPicksItsCharacter) {
  ScreenTest test;
  const uint8_t by_mask[16] = {249, 208, 210, 186, 181, 188, 187, 185,
                               198, 200, 201, 204, 205, 202, 203, 206};
  for (int mask = 0; mask < 16; ++mask) {
    empty_board(1, 1);
    board.cells[20][10].element = kLine;
    // The unjoined neighbours are a different element on each side, which shows that walls, water
    // and empty cells all fail to join and only lines do.
    board.cells[20][9].element = (mask & 1) ? kLine : kSolid;
    board.cells[20][11].element = (mask & 2) ? kLine : kNormal;
    board.cells[19][10].element = (mask & 4) ? kLine : kEmpty;
    board.cells[21][10].element = (mask & 8) ? kLine : kWater;
    EXPECT_EQ(glyph_line(20, 10), by_mask[mask]) << "mask " << mask;
  }
}

// The board spans x 1 to 60 and y 1 to 25, and the cells just outside count as lines. At (1, 1)
// the north and west neighbours lie outside, giving the same 188 as mask 5 above.
TEST(LineGlyph, TheBoardEdgeJoinsLines) {
  ScreenTest test;
  empty_board(30, 12);
  struct EdgeCase { int x, y; uint8_t expected; };
  const EdgeCase cases[] = {
      {1, 13, 181},   // west edge only
      {60, 13, 198},  // east edge only
      {20, 1, 208},   // north edge only
      {20, 25, 210},  // south edge only
      {1, 1, 188},    // north and west
      {60, 25, 201},  // south and east
      {10, 10, 249},  // alone in open space
  };
  for (const EdgeCase& c : cases) {
    board.cells[c.x][c.y].element = kLine;
    EXPECT_EQ(glyph_line(c.x, c.y), c.expected) << c.x << "," << c.y;
    board.cells[c.x][c.y].element = kEmpty;
  }
}

// A duplicator shows 250 for each value outside 2 to 5. A bomb shows 11 for 0 and 1 and otherwise
// the digit, so 9 gives 48 + 9 = '9'. An object shows param1 unchanged, even 0 and 255.
TEST(ActorGlyphs, ParamOneSelectsTheCharacter) {
  ScreenTest test;
  empty_board();
  struct ParamCase { uint8_t element; uint8_t param1; uint8_t expected; };
  const ParamCase cases[] = {
      {kDuplicator, 0, 250}, {kDuplicator, 1, 250}, {kDuplicator, 2, 249},
      {kDuplicator, 3, 248}, {kDuplicator, 4, 'o'}, {kDuplicator, 5, 'O'},
      {kDuplicator, 6, 250}, {kBomb, 0, 11},        {kBomb, 1, 11},
      {kBomb, 2, '2'},       {kBomb, 9, '9'},       {kObject, 0, 0},
      {kObject, 'A', 'A'},   {kObject, 255, 255},
  };
  for (const ParamCase& c : cases) {
    place_actor(5, 5, c.element).param1 = c.param1;
    EXPECT_EQ(element_catalog[c.element].glyph_proc(5, 5), c.expected)
        << int(c.element) << " param1 " << int(c.param1);
    remove_actor(board.actor_count);
  }
}

// For a transporter step_x decides first, so (1, 1) gives 41, and a zero step gives 94. A pusher
// with no step shows 31, and its step of (2, -1) is decided by step_y, giving 30. The extremes of
// int16_t must not upset the choice.
TEST(ActorGlyphs, StepSelectsTheCharacter) {
  ScreenTest test;
  empty_board();
  struct StepCase { uint8_t element; int16_t step_x, step_y; uint8_t expected; };
  const StepCase cases[] = {
      {kTransporter, 0, -1, 94},  {kTransporter, 0, 1, 118},  {kTransporter, -1, 0, 40},
      {kTransporter, 1, 0, 41},   {kTransporter, 0, 0, 94},   {kTransporter, 1, 1, 41},
      // Steps a stored board may hold beyond -1..1 take the nearest direction.
      {kTransporter, 0, -300, 94}, {kTransporter, 0, 7, 118}, {kTransporter, -32768, 0, 40},
      {kTransporter, 32767, 0, 41},
      {kPusher, 1, 0, 16},        {kPusher, -1, 0, 17},       {kPusher, 0, -1, 30},
      {kPusher, 0, 1, 31},        {kPusher, 0, 0, 31},        {kPusher, 2, -1, 30},
  };
  for (const StepCase& c : cases) {
    Actor& actor = place_actor(7, 8, c.element);
    actor.step_x = c.step_x;
    actor.step_y = c.step_y;
    EXPECT_EQ(element_catalog[c.element].glyph_proc(7, 8), c.expected)
        << int(c.element) << " step " << c.step_x << "," << c.step_y;
    remove_actor(board.actor_count);
  }
}

TEST(ActorGlyphs, WithoutAnActorTheCatalogGlyphShows) {
  ScreenTest test;
  empty_board();
  const std::pair<uint8_t, uint8_t> cases[] = {
      {kDuplicator, 250}, {kBomb, 11}, {kTransporter, 197}, {kObject, 2}, {kPusher, 16}};
  for (const auto& [element, glyph] : cases) {
    // The cell is written directly, without add_actor, so the procedure finds no actor here and
    // must fall back: a transporter then shows 197, not the 94 of an actor with a zero step.
    board.cells[9][9] = Cell{element, 0x0E};
    EXPECT_EQ(element_catalog[element].glyph_proc(9, 9), glyph) << int(element);
  }
}

// The position is one that no line here has prepared, since these four results do not depend on
// the cell.
TEST(FixedGlyphs, ConveyorsBlinkWallAndGunDoNotVary) {
  ScreenTest test;
  EXPECT_EQ(glyph_clockwise(3, 3), 179);
  EXPECT_EQ(glyph_counter_clockwise(3, 3), 92);
  EXPECT_EQ(glyph_blink_wall(3, 3), 206);
  EXPECT_EQ(glyph_spinning_gun(3, 3), 24);
}

// The call has a side effect: it stores colour + 1 in the cell, or 9 when that exceeds 15. The
// case of 255 shows that the sum is not cut to a byte first, which would give 0. The glyph stays
// 179 throughout.
TEST(StarGlyph, EachCallAdvancesTheColourThroughNineToFifteen) {
  ScreenTest test;
  struct ColourCase { uint8_t before, after; };
  const ColourCase cases[] = {{0, 1}, {9, 10}, {14, 15}, {15, 9}, {0x4F, 9}, {255, 9}};
  for (const ColourCase& c : cases) {
    board.cells[4][4] = Cell{kStar, c.before};
    EXPECT_EQ(glyph_star(4, 4), 179);
    EXPECT_EQ(board.cells[4][4].colour, c.after) << int(c.before);
  }
}
