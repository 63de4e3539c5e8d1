/*
 * Checks the operations on the open board's actor table: adding, removing, finding, erasing and
 * moving. The tests fill the shared globals board and world_header by hand, run the operation,
 * then compare the table, the cells and the logged screen writes with worked-out values. Slot 0 is
 * the player and the others are numbered from 1, so board.actor_count is also the index of the
 * last actor. A ScreenTest comes first in each test, then the board is prepared, because the
 * operations draw while they change cells.
 */
#include "world/actors.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

#include "support/harness.h"
#include "view/board_test_support.h"
#include "view/board_view.h"

namespace {

using Position = std::pair<int, int>;  // board column, row

// Adds a plain object at (x, y) and returns its index.
int16_t add_object(int x, int y, const Actor& templ = kDefaultActor) {
  add_actor(static_cast<int16_t>(x), static_cast<int16_t>(y), kObject, 0x0F, 3, templ);
  return board.actor_count;
}

// The board cells the logged writes touched, in board coordinates.
std::set<Position> drawn_cells() {
  std::set<Position> cells;
  for (const ScreenWrite& w : screen_write_log()) cells.insert({w.x + 1, w.y + 1});
  return cells;
}

}  // namespace

TEST(AddActor, CopiesTheTemplateAndTakesTheCellItCovers) {
  ScreenTest test;
  empty_board();
  Actor templ;
  // Differs from the column passed below, so the position check fails if the template's own place
  // is copied.
  templ.x = 9;
  templ.step_x = 1;
  templ.param1 = 'Q';
  templ.param2 = 0x85;
  templ.link_a = 4;
  templ.program_pos = 77;
  templ.reserved = {1, 2, 3, 4, 5, 6, 7, 8};
  board.cells[20][10] = Cell{kFake, 0x3A};
  add_actor(20, 10, kObject, 0x0E, 3, templ);
  ASSERT_EQ(board.actor_count, 1);
  const Actor& actor = board.actors[1];
  EXPECT_EQ(Position(actor.x, actor.y), Position(20, 10));
  EXPECT_EQ(actor.cycle, 3);
  EXPECT_EQ(actor.step_x, 1);
  EXPECT_EQ(actor.param1, 'Q');
  EXPECT_EQ(actor.param2, 0x85);
  EXPECT_EQ(actor.link_a, 4);
  // The template's 77 is not carried over: a new actor starts at the beginning of its program.
  EXPECT_EQ(actor.program_pos, 0);
  EXPECT_EQ(actor.reserved, templ.reserved);
  EXPECT_EQ(actor.under_element, kFake);
  EXPECT_EQ(actor.under_colour, 0x3A);
  EXPECT_EQ(board.cells[20][10].element, kObject);
  EXPECT_EQ(screen_text(19, 9, 1), "Q") << "the new actor is drawn";
}

TEST(AddActor, AFloorKeepsItsBackgroundOtherCellsTakeTheColourWhole) {
  ScreenTest test;
  empty_board();
  // On a floor the result is the background bits 0x70 of the cell plus the low four bits of the
  // new colour: 0xF9 and 0x0E give 0x70 + 0x0E = 0x7E. The top bit of 0xF9 is dropped from the
  // drawn colour, yet removal must bring the full 0xF9 back.
  struct ColourCase { Cell present; uint8_t colour; uint8_t expected; };
  const ColourCase cases[] = {
      {{kWater, 0xF9}, 0x0E, 0x7E},
      {{kFake, 0x2B}, 0xCD, 0x2D},
      {{kEmpty, 0x00}, 0x4E, 0x4E},
      {{kSolid, 0x1F}, 0x4E, 0x4E},
  };
  for (const ColourCase& c : cases) {
    board.cells[5][5] = c.present;
    add_actor(5, 5, kBear, c.colour, 3, kDefaultActor);
    EXPECT_EQ(board.cells[5][5].colour, c.expected) << "on element " << int(c.present.element);
    remove_actor(board.actor_count);
    EXPECT_EQ(board.cells[5][5], c.present) << "removal gives the cell back";
  }
}

TEST(AddActor, AFullTableLeavesTableAndCellAlone) {
  ScreenTest test;
  empty_board();
  // Lays the actors out row by row on distinct cells: i = 59 lands on (60, 1), i = 60 on (1, 2)
  // and i = 150 on (31, 3). Cell (50, 20) therefore stays free for the refused one.
  for (int i = 1; i <= kActorLimit; ++i) add_object(1 + i % 60, 1 + i / 60);
  ASSERT_EQ(board.actor_count, 150);
  board.cells[50][20] = Cell{kSolid, 0x0E};
  // The slot just past the last usable actor. An add that wrote its record before checking the
  // limit would leave x = 50 here.
  Actor before = board.actors[151];
  add_object(50, 20);
  EXPECT_EQ(board.actor_count, 150);
  EXPECT_EQ(board.cells[50][20], (Cell{kSolid, 0x0E}));
  EXPECT_EQ(board.actors[151].x, before.x);
}

TEST(AddActor, GivesTheNewActorItsOwnCopyOfTheProgram) {
  ScreenTest test;
  empty_board();
  Actor templ;
  templ.program = make_program({'#', 'E', 'N', 'D', 13});
  templ.program_length = 5;
  add_object(3, 3, templ);
  const Actor& actor = board.actors[1];
  ASSERT_TRUE(actor.program);
  EXPECT_NE(actor.program, templ.program) << "a copy, not the template's text";
  EXPECT_EQ(*actor.program, *templ.program);
  EXPECT_EQ(actor.program_length, 5);
}

TEST(AddActor, ATemplateWithoutUsableTextGivesNoProgram) {
  ScreenTest test;
  empty_board();
  struct ProgramCase { bool has_text; int16_t length; int16_t expected_length; size_t expected_size; };
  const ProgramCase cases[] = {
      {false, 12, 0, 0},  // a length but no text
      {true, 0, 0, 0},    // a text of no length
      {true, -2, 0, 0},   // a stored share mark, meaningless here
      {true, 6, 6, 6},    // a text shorter than its length is padded with zeros
  };
  for (const ProgramCase& c : cases) {
    Actor templ;
    if (c.has_text) templ.program = make_program({'a', 'b', 13});
    templ.program_length = c.length;
    // Cell (4, 4) serves every case, which works because the actor is removed at the end of the
    // round.
    int16_t i = add_object(4, 4, templ);
    const Actor& actor = board.actors[i];
    EXPECT_EQ(actor.program_length, c.expected_length) << c.length;
    EXPECT_EQ(actor.program ? actor.program->size() : 0, c.expected_size) << c.length;
    if (c.expected_size == 6) {
      EXPECT_EQ(*actor.program, (std::vector<uint8_t>{'a', 'b', 13, 0, 0, 0}));
    }
    remove_actor(i);
  }
}

TEST(RemoveActor, RenumbersLinksAndRecordsButNeverThePlayers) {
  ScreenTest test;
  empty_board();
  for (int i = 1; i <= 5; ++i) add_object(i, 2);
  // Actor 3 is about to go. A link to 3 must become -1, a link above 3 must drop by one, and a
  // link below 3 must stay. The player's links, 3 and 5, cover the first two kinds and must still
  // keep their values.
  board.actors[0].link_a = 3;
  board.actors[0].link_b = 5;
  board.actors[1].link_a = 3;
  board.actors[1].link_b = 5;
  board.actors[2].link_a = 2;
  board.actors[4].link_a = 4;
  board.actors[5].link_b = 1;
  // Tags each record with its old number, so the checks can tell which record moved into which
  // slot.
  for (int i = 1; i <= 5; ++i) board.actors[i].param1 = static_cast<uint8_t>('0' + i);
  remove_actor(3);
  ASSERT_EQ(board.actor_count, 4);
  EXPECT_EQ(board.actors[0].link_a, 3);
  EXPECT_EQ(board.actors[0].link_b, 5);
  EXPECT_EQ(board.actors[1].link_a, -1);
  EXPECT_EQ(board.actors[1].link_b, 4);
  EXPECT_EQ(board.actors[2].link_a, 2);
  EXPECT_EQ(board.actors[3].param1, '4');
  EXPECT_EQ(board.actors[3].link_a, 3) << "former actor 4's link to itself";
  EXPECT_EQ(board.actors[4].param1, '5');
  EXPECT_EQ(board.actors[4].link_b, 1);
  EXPECT_EQ(board.cells[3][2].element, kEmpty);
  EXPECT_EQ(screen_text(2, 1, 1), " ") << "the freed cell is redrawn";
  EXPECT_EQ(find_actor_at(4, 2), 3);
}

TEST(RemoveActor, ASharedProgramGoesOnlyWithItsLastUser) {
  ScreenTest test;
  empty_board();
  add_object(5, 5);
  add_object(6, 5);
  add_object(7, 5);
  ProgramText text = make_program({'@', 'x', 13});
  // The weak pointer watches the text without owning it. Once the local pointer is reset below,
  // the actors are the only owners left, and expired() tells whether the last of them has let go.
  std::weak_ptr<std::vector<uint8_t>> watch = text;
  for (int i : {1, 3}) {
    board.actors[i].program = text;
    board.actors[i].program_length = 3;
  }
  text.reset();
  remove_actor(1);
  ASSERT_FALSE(watch.expired()) << "the other user keeps the text";
  EXPECT_EQ(board.actors[2].program.get(), watch.lock().get());
  // Index 2 is the former actor 3, moved down by the first removal; the actor that stays never had
  // the text.
  remove_actor(2);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(board.actor_count, 1);
}

TEST(RemoveActor, IndicesOutsideTheTableAreIgnored) {
  ScreenTest test;
  empty_board();
  add_object(5, 5);
  // The player's slot, the first index past the last actor, a negative one and one beyond the
  // table.
  for (int16_t i : {0, 2, -1, 200}) remove_actor(i);
  EXPECT_EQ(board.actor_count, 1);
  EXPECT_EQ(board.cells[5][5].element, kObject);
}

// The same answers whether the squares are indexed (as while the board is
// redrawn) or not.
TEST(FindActorAt, FindsTheLowestIndexOrNone) {
  ScreenTest test;
  empty_board(30, 12);
  add_object(8, 8);
  add_object(9, 8);
  add_object(10, 8);
  add_object(11, 8);
  board.actors[2].x = 8;   // two actors claiming one cell
  board.actors[4].x = 70;  // a stored board's actor beyond the grid
  struct FindCase { int16_t x, y, expected; };
  // The lookup goes by the actors' coordinates, not by the cells: (9, 8) still shows an object,
  // but actor 2 was moved off it by hand, so the answer is -1.
  const FindCase cases[] = {
      {30, 12, 0}, {8, 8, 1}, {9, 8, -1}, {10, 8, 3}, {70, 8, 4}, {-1, 8, -1}, {8, 256, -1}, {0, 0, -1},
  };
  for (const FindCase& c : cases) EXPECT_EQ(find_actor_at(c.x, c.y), c.expected) << c.x << "," << c.y;
  // From here to the end of the scope the lookups are answered through the index, so it must be
  // built after the actors have their final places.
  ActorSquareIndex index;
  for (const FindCase& c : cases) EXPECT_EQ(find_actor_at(c.x, c.y), c.expected) << c.x << "," << c.y << " indexed";
}

TEST(EraseAt, MakesRoomByTheKindOfCell) {
  ScreenTest test;
  empty_board(30, 12);
  board.cells[3][3] = Cell{kSolid, 0x4E};
  board.cells[4][3] = Cell{kWater, 0xF9};
  board.cells[6][3] = Cell{kFake, 0x0E};
  // Set before the bear is added, so that it becomes the cell kept under the bear.
  board.cells[5][3] = Cell{kBreakable, 0x0A};
  add_actor(5, 3, kBear, 0x06, 3, kDefaultActor);
  struct EraseCase { int16_t x, y; bool result; Cell after; };
  const EraseCase cases[] = {
      {3, 3, true, {kEmpty, 0x4E}},     // the wall's colour byte stays
      {4, 3, true, {kWater, 0xF9}},     // a floor stays
      {6, 3, true, {kFake, 0x0E}},
      {5, 3, true, {kBreakable, 0x0A}}, // the actor goes, its under-cell comes back
      {30, 12, false, {kPlayer, 0x1F}},
  };
  for (const EraseCase& c : cases) {
    log_screen_writes();
    EXPECT_EQ(erase_at(c.x, c.y), c.result) << c.x;
    EXPECT_EQ(board.cells[c.x][c.y], c.after) << c.x;
    EXPECT_TRUE(drawn_cells().count({c.x, c.y})) << "cell " << c.x << " redrawn";
  }
  EXPECT_EQ(board.actor_count, 0);
  EXPECT_EQ(screen_text(29, 11, 1), "\x02");
}

TEST(MoveActor, CarriesTheElementAndGivesBackWhatLayUnder) {
  ScreenTest test;
  empty_board(30, 12);
  // The moved actor takes its foreground 6 from 0x46. Onto 0xF9 it becomes 0x70 + 0x06 = 0x76;
  // onto empty the background is 0, even though that cell's colour is 0x70.
  struct MoveCase { uint8_t element; Cell from; Cell to; uint8_t expected_colour; };
  const MoveCase cases[] = {
      {kBear, {kBear, 0x46}, {kEmpty, 0x70}, 0x06},   // onto empty: foreground only
      {kBear, {kBear, 0x46}, {kWater, 0xF9}, 0x76},   // the destination's background
      {kBear, {kBear, 0x46}, {kFake, 0x2E}, 0x26},
  };
  for (const MoveCase& c : cases) {
    board.cells[10][10] = Cell{kBreakable, 0x0A};
    add_actor(10, 10, c.element, 0x46, 3, kDefaultActor);
    board.cells[10][10] = c.from;
    board.cells[11][10] = c.to;
    int16_t i = board.actor_count;
    move_actor(i, 11, 10);
    EXPECT_EQ(board.cells[11][10], (Cell{c.element, c.expected_colour})) << int(c.to.element);
    EXPECT_EQ(board.cells[10][10], (Cell{kBreakable, 0x0A}));
    EXPECT_EQ(Position(board.actors[i].x, board.actors[i].y), Position(11, 10));
    EXPECT_EQ(board.actors[i].under_element, c.to.element);
    EXPECT_EQ(board.actors[i].under_colour, c.to.colour);
    remove_actor(i);
    EXPECT_EQ(board.cells[11][10], c.to);
  }
}

TEST(MoveActor, ThePlayerKeepsItsWholeColour) {
  ScreenTest test;
  empty_board(30, 12);
  board.actors[0].under_element = kForest;
  board.actors[0].under_colour = 0x20;
  // A floor with its own background: another actor would take on 0x70 from it, but the player must
  // arrive as 0x1F.
  board.cells[31][12] = Cell{kWater, 0xF9};
  move_actor(0, 31, 12);
  EXPECT_EQ(board.cells[31][12], (Cell{kPlayer, 0x1F}));
  EXPECT_EQ(board.cells[30][12], (Cell{kForest, 0x20}));
  EXPECT_EQ(screen_text(30, 11, 1), "\x02");
  EXPECT_EQ(screen_attr(30, 11), 0x1F);
}

TEST(MoveActor, OntoItsOwnCellChangesNothing) {
  ScreenTest test;
  empty_board(30, 12);
  board.actors[0].under_element = kForest;
  board.actors[0].under_colour = 0x20;
  // Were this treated as a normal move, the player's own cell would be saved as the one under it
  // and the forest would be lost.
  move_actor(0, 30, 12);
  EXPECT_EQ(board.cells[30][12], (Cell{kPlayer, 0x1F}));
  EXPECT_EQ(board.actors[0].under_element, kForest);
}

TEST(MoveActor, AStepInTheDarkRedrawsOnlyTheLightsCrescents) {
  ScreenTest test;
  empty_board(30, 12);
  board.settings.is_dark = 1;
  world_header.torch_ticks = 100;
  for (int x = 1; x <= 60; ++x) {
    for (int y = 1; y <= 25; ++y) {
      // Gives the board something visible, so lit and dark cells differ on the screen; the
      // player's cell is not empty and stays.
      if (board.cells[x][y].element == kEmpty) board.cells[x][y] = Cell{kNormal, 0x0E};
    }
  }
  redraw_board();
  log_screen_writes();
  move_actor(0, 31, 12);

  std::set<Position> expected = {{31, 12}, {30, 12}};
  for (int x = 1; x <= 60; ++x) {
    for (int y = 1; y <= 25; ++y) {
      // Only cells lit from one of the two places count. On row 12 the light reaches 7 columns:
      // (38, 12) is 8 from column 30 but 7 from column 31.
      if (in_torch_light(x, y, 30, 12) != in_torch_light(x, y, 31, 12)) expected.insert({x, y});
    }
  }
  EXPECT_EQ(drawn_cells(), expected);
  EXPECT_TRUE(expected.count({38, 12})) << "enters the light";
  EXPECT_TRUE(expected.count({23, 12})) << "leaves the light";
  EXPECT_EQ(screen_cell(37, 11).character, 178) << "(38, 12) now lit";
  EXPECT_EQ(screen_cell(22, 11).character, 176) << "(23, 12) now dark";
}

TEST(MoveActor, AJumpInTheDarkRedrawsBothTorchAreas) {
  ScreenTest test;
  empty_board(20, 12);
  board.settings.is_dark = 1;
  world_header.torch_ticks = 100;
  log_screen_writes();
  move_actor(0, 40, 12);
  // The two cells of the move plus two areas of 19 by 13 cells: 2 + 494 = 496 writes. The areas do
  // not overlap, and the two moved cells lie inside them, so 494 distinct cells remain.
  EXPECT_EQ(screen_write_log().size(), 2u + 2u * 19u * 13u);
  EXPECT_EQ(drawn_cells().size(), 2u * 19u * 13u);

  screen_write_log().clear();
  world_header.torch_ticks = 0;
  move_actor(0, 41, 12);
  EXPECT_EQ(screen_write_log().size(), 2u) << "without a torch only the two cells";
}

TEST(ActorOperations, StayInsideGridAndTableWhateverABoardHolds) {
  ScreenTest test;
  scramble_board(777);
  uint32_t seed = 99;
  // A small generator with a fixed seed, so the moves are the same on every run. Unsigned
  // arithmetic wraps, and the byte is taken from bits 16 to 23.
  auto next = [&seed] { seed = seed * 1103515245u + 12345u; return static_cast<uint8_t>(seed >> 16); };
  board.settings.is_dark = 1;
  world_header.torch_ticks = 3;
  // The ranges overshoot on purpose: indices up to 159, columns up to 69 and rows up to 29.
  for (int i = 0; i < 40; ++i) move_actor(static_cast<int16_t>(next() % 160), next() % 70, next() % 30);
  for (int16_t x = -2; x <= 63; ++x) {
    for (int16_t y = -2; y <= 28; ++y) erase_at(x, y);
  }
  while (board.actor_count > 0) remove_actor(board.actor_count);
  add_actor(-1, 5, kObject, 0x0F, 3, kDefaultActor);
  add_actor(5, 300, kObject, 0x0F, 3, kDefaultActor);
  EXPECT_EQ(board.actor_count, 0) << "no actor is placed off the grid";
}
