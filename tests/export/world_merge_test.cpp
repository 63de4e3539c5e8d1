// Three-way merge of worlds: each side's changes taken where only it made
// them, a clash (ours kept) where both changed one thing differently.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/world_info.h"
#include "elements/catalog.h"
#include "export/world_merge.h"
#include "support/harness.h"
#include "world/actors.h"
#include "world/board_store.h"
#include "world/consistency.h"
#include "world/records.h"
#include "world/world.h"

namespace {

using Lines = std::vector<std::string>;

// Board 1, the dock: a lion at (20, 5), an object at (30, 8) and a passage
// at (40, 10); its east exit and the passage lead to board 2, the cave,
// which holds a wall.
void make_base() {
  new_world();
  board_store.last_board = 2;
  change_board(2);
  board.name.assign("Cave");
  for (int x = 2; x <= 12; ++x) board.cells[x][4] = Cell{kNormal, 0x0E};
  // The dock is filled in last so that it stays open for the callers, which edit it directly.
  change_board(1);
  board.name.assign("Dock");
  board.settings.exit_east = 2;
  // The order of these calls fixes the numbers the cases rely on: the lion is actor 1, the object
  // 2 and the passage 3.
  add_actor(20, 5, kLion, 0x0C, 2, Actor{});
  Actor object;
  object.param1 = 4;
  add_actor(30, 8, kObject, 0x0F, 3, object);
  Actor passage;
  passage.param3 = 2;
  add_actor(40, 10, kPassage, 0x0F, 0, passage);
}

// The object's program as lines ended by carriage returns.
void set_program(const std::string& text) {
  // Text and length are replaced together, because the length is stored in the actor separately
  // from the shared text.
  board.actors[2].program = make_program(std::vector<uint8_t>(text.begin(), text.end()));
  board.actors[2].program_length = static_cast<int16_t>(text.size());
}
std::string program_text() { return std::string(board.actors[2].program->begin(), board.actors[2].program->end()); }

// The base's program, changed by each side.
void base_program() { set_program("@Guard\r/n\r#end\r"); }

// Each version is made from scratch on the same base, so two versions differ only by what their
// change did. Board 1 is open when change() runs, and is opened again before the snapshot so that
// the current board is the same in all of them.
WorldParts version(void (*change)()) {
  make_base();
  change_board(1);
  base_program();
  change();
  change_board(1);
  return world_parts();
}

// Stands in as the change for the base, which is thereby built by exactly the same steps as both
// sides.
void nothing() {}

struct MergeCase {
  const char* label;
  void (*ours)();
  void (*theirs)();
  Lines clashes;
  // Runs with the merged world in the globals; checks on another board have to open it first.
  void (*expect)();  // on the merged world, board 1 open
};

TEST(WorldMerge, TakesEachSidesChangesAndListsClashes) {
  ScreenTest test;
  MergeCase cases[] = {
      {"different boards",
       [] { board.settings.time_limit = 60; },
       [] {
         change_board(2);
         board.name.assign("Grotto");
       },
       {},
       [] {
         EXPECT_EQ(board.settings.time_limit, 60);
         change_board(2);
         EXPECT_EQ(board.name.str(), "Grotto");
       }},
      {"different squares of one board",
       [] { board.cells[3][3] = Cell{kSolid, 0x0F}; },
       [] { board.cells[50][20] = Cell{kWater, 0x1F}; },
       {},
       [] {
         // Squares are merged one by one: both boards changed, but no square was changed twice, so
         // there is no clash.
         EXPECT_EQ(board.cells[3][3], (Cell{kSolid, 0x0F}));
         EXPECT_EQ(board.cells[50][20], (Cell{kWater, 0x1F}));
       }},
      {"the same square both ways",
       [] { board.cells[3][3] = Cell{kSolid, 0x0F}; },
       [] { board.cells[3][3] = Cell{kWater, 0x1F}; },
       {"board 1 \"Dock\": square (3, 3): ours 150F, theirs 131F"},
       [] { EXPECT_EQ(board.cells[3][3], (Cell{kSolid, 0x0F})); }},
      {"an actor's parameter both ways",
       [] { board.actors[2].param1 = 5; },
       [] { board.actors[2].param1 = 7; },
       {"board 1 \"Dock\": actor 2: \"param1\": ours 5, theirs 7"},
       [] { EXPECT_EQ(board.actors[2].param1, 5); }},
      {"two parameters of one actor",
       [] { board.actors[2].param1 = 5; },
       [] { board.actors[2].param2 = 9; },
       {},
       [] {
         // Actors are merged field by field, so ours' param1 and theirs' param2 both survive in
         // the same actor.
         EXPECT_EQ(board.actors[2].param1, 5);
         EXPECT_EQ(board.actors[2].param2, 9);
       }},
      {"a board added, another changed",
       [] {
         board_store.last_board = 3;
         change_board(3);
         board.name.assign("Hut");
       },
       [] {
         change_board(2);
         board.settings.message.assign("Dark in here");
       },
       {},
       [] {
         // The hut exists only in ours and must come through along with theirs' message on the
         // cave.
         EXPECT_EQ(board_store.last_board, 3);
         change_board(2);
         EXPECT_EQ(board.settings.message.str(), "Dark in here");
         change_board(3);
         EXPECT_EQ(board.name.str(), "Hut");
       }},
      {"a board deleted, another changed",
       [] { remove_board(2); },
       [] { board.settings.time_limit = 30; },
       {},
       [] {
         // Only the title board and the dock are left. Theirs still holds 2 in the exit and the
         // passage, as the base does, so ours' cleared values are the ones to take.
         EXPECT_EQ(board_store.last_board, 1);
         EXPECT_EQ(board.settings.time_limit, 30);
         EXPECT_EQ(board.settings.exit_east, 0) << "the exit to the deleted board, as W's delete leaves it";
         EXPECT_EQ(board.actors[3].param3, 0) << "and the passage";
       }},
      {"a board deleted by theirs and changed by ours",
       [] {
         change_board(2);
         board.settings.time_limit = 10;
       },
       [] { remove_board(2); },
       {"board 2 \"Cave\": changed in ours, deleted in theirs (ours kept)"},
       [] {
         EXPECT_EQ(board_store.last_board, 2);
         // Theirs' delete set this exit to 0 while ours left it at the base's 2, so a plain field
         // merge would take 0. Since the clash keeps the cave, the references to it must be kept
         // as well.
         EXPECT_EQ(board.settings.exit_east, 2) << "the kept board is still where the exit leads";
         EXPECT_EQ(board.actors[3].param3, 2) << "and where the passage leads";
         change_board(2);
         EXPECT_EQ(board.settings.time_limit, 10);
       }},
      {"different lines of one program",
       [] { set_program("#cycle 1\r@Guard\r/n\r#end\r"); },
       [] { set_program("@Guard\r/n\r#end\r:touch\r/s\r"); },
       {},
       [] { EXPECT_EQ(program_text(), "#cycle 1\r@Guard\r/n\r#end\r:touch\r/s\r"); }},
      {"one line of one program both ways",
       [] { set_program("@Guard\r/e\r#end\r"); },
       [] { set_program("#cycle 1\r@Guard\r/w\r#end\r"); },
       {"board 1 \"Dock\": actor 2: \"program\" line 2: ours [\"/e\"], theirs [\"/w\"] (ours kept)"},
       [] { EXPECT_EQ(program_text(), "@Guard\r/e\r#end\r"); }},
      {"the dock deleted, the cave retitled and changed and a board added by ours, the cave changed by theirs",
       [] {
         remove_board(1);
         // With the dock gone the cave has moved from 2 to 1, so this opens the cave. The hut then
         // takes number 2, which is still the cave's number in the base and in theirs.
         change_board(1);
         board.name.assign("Grotto");
         board.cells[50][20] = Cell{kWater, 0x1F};
         board_store.last_board = 2;
         change_board(2);
         board.name.assign("Hut");
       },
       [] {
         change_board(2);
         board.cells[3][3] = Cell{kSolid, 0x0F};
       },
       {},
       [] {
         // The title board, the cave as 1 and the hut as 2. Matching boards by number alone would
         // put theirs' square on the hut, which the last check rules out.
         EXPECT_EQ(board_store.last_board, 2);
         EXPECT_EQ(board.name.str(), "Grotto");
         EXPECT_EQ(board.cells[50][20], (Cell{kWater, 0x1F}));
         EXPECT_EQ(board.cells[3][3], (Cell{kSolid, 0x0F})) << "theirs' change to the cave is on the cave";
         change_board(2);
         EXPECT_EQ(board.cells[3][3], (Cell{kEmpty, 0x00})) << "not on the board ours added";
       }},
      {"a header field both ways",
       [] { world_header.health = 50; },
       [] { world_header.health = 80; },
       {"world: \"health\": ours 50, theirs 80"},
       [] { EXPECT_EQ(world_header.health, 50); }},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The three versions are built one after another in the same globals, so each snapshot must
    // outlive the next rebuild. Afterwards the globals hold theirs, not the base.
    WorldParts base = version(nothing), ours = version(c.ours), theirs = version(c.theirs);
    // The return value lists only the clashes; the merged world itself is left in the globals,
    // where the checks below read it.
    EXPECT_EQ(merge_worlds(base, ours, theirs), c.clashes);
    // A null result means no problem was found, so the merged world must be well formed even when
    // there were clashes.
    EXPECT_EQ(world_consistency_problem(), nullptr);
    change_board(1);
    c.expect();
  }
}

// Merging a world with itself and an unchanged copy gives it byte for byte.
TEST(WorldMerge, AWorldWithItselfIsItself) {
  ScreenTest test;
  WorldParts base = version([] { board.actors[2].program = make_program({'@', 'x', '\r'}); });
  // With one world as base, ours and theirs, neither side has a change to take. The comparison
  // below therefore tests that taking the world apart and putting it back loses no byte of the
  // boards or the header.
  merge_worlds(base, base, base);
  WorldParts merged = world_parts();
  EXPECT_EQ(merged.boards, base.boards);
  EXPECT_EQ(merged.header, base.header);
}

}  // namespace
