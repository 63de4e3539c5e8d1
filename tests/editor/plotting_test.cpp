/*
 * Exercises plotting, the copy slots and region fill on the global board and editor state, mostly
 * by direct calls under an EditorUnit and once through a scripted key. The slot tests follow one
 * order: put_cursor, capture_into_slot, select_slot, then stamp_pattern, since a capture reads the
 * square under the cursor and a stamp places what pattern_index selects. Cells are indexed by
 * column first, then row. Actor 0 is the player and is not included in actor_count, so the first
 * added actor has index 1.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/copy_slots.h"
#include "editor/plotting.h"
#include "editor_fixture.h"
#include "platform/input.h"
#include "world/actors.h"
#include "world/board_store.h"
#include "world/world.h"

namespace {

Actor template_with(uint8_t param1, std::vector<uint8_t> program = {}) {
  Actor actor = kDefaultActor;
  actor.param1 = param1;
  if (!program.empty()) {
    // The size has to be read before the program is moved from on the next line. It must also fit
    // in 16 signed bits, at most 32767.
    actor.program_length = static_cast<int16_t>(program.size());
    actor.program = make_program(std::move(program));
  }
  return actor;
}

void put_cursor(int col, int row) {
  editor.cursor_col = static_cast<int16_t>(col);
  editor.cursor_row = static_cast<int16_t>(row);
}

// Slots count from 1, so slot 3 is pattern kFirstSlotPattern + 2.
void select_slot(int slot) { editor.pattern_index = static_cast<int16_t>(kFirstSlotPattern + slot - 1); }

TEST(Placement, ColourRulesOfTheCatalog) {
  struct PlacementCase {
    uint8_t element;
    bool override_colours;
    uint8_t expected;
  };
  // For the door, paint 0x4C has foreground 0xC, whose low three bits are 4; as the background
  // under white, 0xF, they give 0x4F.
  const PlacementCase cases[] = {
      {kPlayer, true, 0x1F},     // the player keeps its own colour even under override
      {kBomb, false, 0x4C},      // catalog 0xFF: the paint colour
      {kDoor, false, 0x4F},      // catalog 0xFE: white on the paint's foreground bits
      {kScroll, false, 0x0F},    // a fixed colour
      {kScroll, true, 0x4C},     // overridden
  };
  for (const PlacementCase& c : cases) {
    EditorUnit unit;
    editor.paint_colour = 0x4C;
    editor.override_colours = c.override_colours;
    EXPECT_EQ(placement_colour(c.element), c.expected) << int(c.element) << " " << c.override_colours;
  }
}

TEST(Plotting, BuiltInPatternsPaintInThePaintColour) {
  const uint8_t elements[] = {kSolid, kNormal, kBreakable, kWater, kEmpty, kLine};
  for (int pattern = 1; pattern <= 6; ++pattern) {
    EditorUnit unit;
    editor.pattern_index = static_cast<int16_t>(pattern);
    editor.paint_colour = 0x2A;
    stamp_pattern(10, 10);
    EXPECT_EQ(cell_at(10, 10), (Cell{elements[pattern - 1], 0x2A})) << "pattern " << pattern;
    EXPECT_TRUE(world_changed);
  }
}

TEST(Plotting, ThePlayersSquareIsNeverOverwritten) {
  EditorUnit unit;
  // Column 30, row 12 is where the player stands on the fresh board; stamping and typing are both
  // tried there.
  stamp_pattern(30, 12);
  put_cursor(30, 12);
  type_text_char('x');
  EXPECT_EQ(cell_at(30, 12).element, kPlayer);
  EXPECT_FALSE(world_changed) << "nothing changed";
}

TEST(Plotting, TypingAtTheLastColumnKeepsTheCursorThere) {
  EditorUnit unit;
  put_cursor(60, 5);
  type_text_char('Q');
  step_cursor(CursorGlyph::kLeave);
  // A text square keeps its character in the colour byte, and the element number carries the
  // text's colour.
  EXPECT_EQ(cell_at(60, 5), (Cell{52, 'Q'}));
  EXPECT_EQ(editor.cursor_col, 60);
}

TEST(CopySlots, PlayerSlotMovesThePlayer) {
  EditorUnit unit;
  put_cursor(30, 12);
  capture_into_slot(1);
  EXPECT_TRUE(slot_record(1).holds_player);
  select_slot(1);
  // Stamping a player slot moves actor 0 and empties the square it left, rather than adding a
  // second player.
  stamp_pattern(10, 10);
  EXPECT_EQ(board.actors[0].x, 10);
  EXPECT_EQ(board.actors[0].y, 10);
  EXPECT_EQ(cell_at(10, 10).element, kPlayer);
  EXPECT_EQ(cell_at(30, 12).element, kEmpty);
  stamp_pattern(10, 10);
  EXPECT_EQ(board.actor_count, 0) << "plotting on the player's own square does nothing";
  EXPECT_EQ(cell_at(10, 10).element, kPlayer);
}

TEST(CopySlots, LionSlotCreatesAnIndependentLion) {
  EditorUnit unit;
  add_actor(20, 5, kLion, 0x0C, 2, template_with(7));
  put_cursor(20, 5);
  capture_into_slot(3);
  select_slot(3);
  stamp_pattern(25, 5);
  ASSERT_EQ(board.actor_count, 2);
  const Actor& copy = board.actors[2];
  EXPECT_EQ(copy.x, 25);
  EXPECT_EQ(copy.param1, 7);
  EXPECT_EQ(copy.cycle, 2);
  EXPECT_EQ(cell_at(25, 5), (Cell{kLion, 0x0C}));
  // Changing the copy afterwards shows that the two lions don't share a record.
  board.actors[2].param1 = 1;
  EXPECT_EQ(board.actors[1].param1, 7) << "the first lion keeps its own";
}

TEST(CopySlots, ActorSlotPlacesNothingWhenTheTableIsFull) {
  EditorUnit unit;
  add_actor(20, 5, kLion, 0x0C, 2, template_with(7));
  put_cursor(20, 5);
  capture_into_slot(3);
  select_slot(3);
  // Only the count is raised, after the capture, which is enough to make the table look full.
  board.actor_count = kActorLimit;
  // A wall on the target would reveal a stamp that cleared the square before finding that no actor
  // could be added.
  board.cells[25][5] = Cell{kNormal, 0x0E};
  stamp_pattern(25, 5);
  EXPECT_EQ(board.actor_count, kActorLimit);
  EXPECT_EQ(cell_at(25, 5), (Cell{kNormal, 0x0E})) << "the square is left as it was";
}

TEST(CopySlots, CopyThatWouldMakeTheBoardTooLargeIsRefused) {
  EditorUnit unit;
  // A 20000-byte program: the original and two copies fit in 65500 bytes,
  // a third copy would not.
  add_actor(20, 5, kObject, 0x0F, 3, template_with(1, std::vector<uint8_t>(20000, 'x')));
  put_cursor(20, 5);
  capture_into_slot(3);
  select_slot(3);
  stamp_pattern(21, 5);
  stamp_pattern(22, 5);
  ASSERT_EQ(board.actor_count, 3);
  board.cells[23][5] = Cell{kNormal, 0x0E};
  stamp_pattern(23, 5);
  EXPECT_EQ(board.actor_count, 3) << "the copy that would not fit is not placed";
  EXPECT_EQ(cell_at(23, 5), (Cell{kNormal, 0x0E})) << "and its square is left as it was";
  EXPECT_LE(packed_board_size(), static_cast<uint32_t>(kMaxPackedBoardSize));
  pack_board();  // storable: no run-time stop
  // Reading the packed board back shows that the original and both copies survive storage.
  unpack_board(world_header.current_board);
  EXPECT_EQ(board.actor_count, 3);
}

TEST(CopySlots, SlotOwnsAProgramCopyReleasedExactlyOnce) {
  EditorUnit unit;
  add_actor(20, 5, kObject, 0x0F, 3, template_with(1, {'#', 'e', 'n', 'd', 13}));
  board.cells[21][5] = Cell{kNormal, 0x0E};
  put_cursor(20, 5);
  capture_into_slot(2);
  ProgramText& slot_program = slot_record(2).actor.program;
  ASSERT_TRUE(slot_program);
  EXPECT_NE(slot_program, board.actors[1].program) << "a private copy";
  EXPECT_EQ(*slot_program, *board.actors[1].program);
  // A weak pointer doesn't add to the count, so 1 means the slot is the sole owner, and expiry
  // later shows that the text was released.
  std::weak_ptr<std::vector<uint8_t>> watched = slot_program;
  EXPECT_EQ(watched.use_count(), 1) << "nothing else refers to it";

  select_slot(2);
  stamp_pattern(22, 5);
  ASSERT_EQ(board.actor_count, 2);
  EXPECT_NE(board.actors[2].program, slot_record(2).actor.program) << "each plotted object gets its own";

  put_cursor(21, 5);
  // Capturing over a full slot must drop the old program and reset its length, or the slot would
  // claim text it no longer has.
  capture_into_slot(2);  // a plain wall replaces the object
  EXPECT_TRUE(watched.expired());
  EXPECT_FALSE(slot_record(2).holds_actor);
  EXPECT_EQ(slot_record(2).actor.program_length, 0);
  ASSERT_TRUE(board.actors[1].program) << "the board's object keeps its program";
  clear_slot(2, SlotClearing::kRelease);  // as the editor's exit does
  EXPECT_EQ(board.actors[1].program->size(), 5u);
}

TEST(CopySlots, SharedOrMissingProgramsAreNotCopied) {
  Actor shared = template_with(1, {'a', 'b'});
  // A negative length refers to another actor's text. The duplicate gets neither text nor length,
  // even though this actor has a program attached.
  shared.program_length = -1;  // uses actor 1's text
  EXPECT_FALSE(duplicate_actor(shared).program);
  EXPECT_EQ(duplicate_actor(shared).program_length, 0);
  Actor claims = kDefaultActor;
  claims.program_length = 40;  // a length with no text behind it
  EXPECT_FALSE(duplicate_actor(claims).program);
  EXPECT_EQ(duplicate_actor(claims).program_length, 0);
}

TEST(CopySlots, SidebarShowsWhatTheSlotHolds) {
  struct ShownCase {
    Cell cell;
    uint8_t shown_char;
    uint8_t shown_colour;
  };
  // Cyan is colour 3, so text on it shows as 3 * 16 + 15, or 0x3F. For both text squares the
  // character shown comes from the cell's colour byte.
  const ShownCase cases[] = {
      {{kSolid, 0x0E}, 219, 0x0E},
      {{49, 'A'}, 'A', 0x3F},  // text on cyan: white on that colour
      {{kTextWhite, 'Z'}, 'Z', 0x0F},
  };
  for (const ShownCase& c : cases) {
    EditorUnit unit;
    board.cells[5][5] = c.cell;
    put_cursor(5, 5);
    capture_into_slot(4);
    EXPECT_EQ(slot_record(4).shown_char, c.shown_char) << int(c.cell.element);
    EXPECT_EQ(slot_record(4).shown_colour, c.shown_colour) << int(c.cell.element);
  }
}

TEST(CopySlots, SpaceOnWaterPlacesTheSlotsActorOnTop) {
  ScreenTest test;
  title_first_board(test.script);
  // The board is set up from inside the session, once the script has opened the first board. The
  // lion captured at column 35 is actor 1, so the plotted one must be actor 2.
  test.script.then([] {
    board.cells[31][12] = Cell{kWater, 0x9F};
    add_actor(35, 12, kLion, 0x0C, 2, template_with(7));
    put_cursor(35, 12);
    capture_into_slot(3);
    select_slot(3);
    put_cursor(31, 12);
  });
  test.script.key(' ');
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  ASSERT_EQ(find_actor_at(31, 12), 2);
  // Of the water's 0x9F only the three background bits, 0x10, are kept; with the lion's foreground
  // 0x0C they make 0x1C.
  EXPECT_EQ(cell_at(31, 12), (Cell{kLion, 0x1C})) << "the water's background stays, the lion's foreground";
  EXPECT_EQ(board.actors[2].under_element, kWater);
}

TEST(Fill, CoversAWholeEmptyBoard) {
  EditorUnit unit;
  for (int row = 1; row <= kBoardHeight; ++row) {
    for (int col = 1; col <= kBoardWidth; ++col) {
      // Each column gets a different colour, so the fill covers the board only if it ignores the
      // colour of empty squares.
      if (cell_at(col, row).element != kPlayer) board.cells[col][row] = Cell{kEmpty, static_cast<uint8_t>(col)};
    }
  }
  fill_region(1, 1, RegionValue{kEmpty, 1});
  int filled = 0;
  for (int row = 1; row <= kBoardHeight; ++row) {
    for (int col = 1; col <= kBoardWidth; ++col) filled += cell_at(col, row) == Cell{kSolid, 0x0E};
  }
  EXPECT_EQ(filled, kBoardWidth * kBoardHeight - 1) << "every square but the player's";
  EXPECT_EQ(cell_at(0, 1).element, kBoardEdge) << "the border ring is never filled";
  EXPECT_EQ(cell_at(61, 25).element, kBoardEdge);
}

// Squares already painted still match the region here, so a fill that relied on them changing
// would not end. The empty square in row 3 shows that it didn't leak out of the strip.
TEST(Fill, PatternEqualToTheRegionChangesNothing) {
  EditorUnit unit;
  for (int col = 2; col <= 59; ++col) board.cells[col][2] = Cell{kSolid, 0x0E};
  fill_region(10, 2, RegionValue{kSolid, 0x0E});
  for (int col = 2; col <= 59; ++col) EXPECT_EQ(cell_at(col, 2), (Cell{kSolid, 0x0E}));
  EXPECT_EQ(cell_at(10, 3).element, kEmpty);
}

TEST(Fill, PlayerSlotFillEnds) {
  EditorUnit unit;
  put_cursor(30, 12);
  capture_into_slot(1);
  select_slot(1);
  // The player hops from square to square; the fill must still end.
  fill_region(5, 5, RegionValue{kEmpty, 0});
  EXPECT_EQ(board.actor_count, 0);
  EXPECT_EQ(cell_at(board.actors[0].x, board.actors[0].y).element, kPlayer);
}

}  // namespace
