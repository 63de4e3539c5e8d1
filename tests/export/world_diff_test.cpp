// What `myrtool diff` says: one line per changed fact, in the author's terms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/world_diff.h"
#include "export/world_json.h"
#include "support/harness.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"
#include "editor/world_info.h"
#include "elements/catalog.h"
#include "world/actors.h"

namespace {

using Lines = std::vector<std::string>;

// A title board and a dock with two objects, the second with a program.
void make_world() {
  board_store.last_board = 1;
  change_board(1);
  board.name.assign("Dock");
  for (int i = 1; i <= 2; ++i) {
    board.actors[i] = kDefaultActor;
    board.actors[i].x = static_cast<uint8_t>(10 + i);
    board.actors[i].y = 3;
    board.actors[i].param1 = 4;
  }
  // Carriage returns split these 13 bytes into three lines. Index 7 is the n of the second line,
  // which the program case below overwrites, so changing this text moves that index and the
  // expected line number.
  board.actors[2].program = make_program({'@', 'g', 'u', 'l', 'l', '\r', '/', 'n', '\r', '#', 'e', 'n', 'd'});
  board.actors[2].program_length = 13;
  board.actor_count = 2;
}

// A change to a world and the lines the diff is expected to say.
struct DiffCase {
  const char* label;
  // A plain function pointer: the lambdas capture nothing and act on the global world and its open
  // board.
  void (*change)();
  Lines says;
};

// Builds the world afresh for each case, so no change leaks into the next. The snapshot has to be
// independent of the globals, because change() edits them in place, program bytes included.
Lines differences_after(void (*change)()) {
  new_world();
  make_world();
  WorldParts before = world_parts();
  change();
  return world_differences(before, world_parts());
}

TEST(WorldDiff, SaysWhatChangedAsAnAuthorSeesIt) {
  ScreenTest test;
  DiffCase cases[] = {
      {"nothing", [] {}, {}},
      {"one square", [] { board.cells[7][9] = Cell{kPlayer + 1, 0x1F}; },
       {"board 1 \"Dock\": 1 square changed at (7, 9)"}},
      {"a block of squares",
       [] {
         // Two squares far apart are reported as one line: the count is of changed squares, while
         // the range is the box around them, from the lowest to the highest column and row.
         board.cells[3][4] = Cell{kPlayer + 1, 0x1F};
         board.cells[10][9] = Cell{kPlayer + 1, 0x1F};
       },
       {"board 1 \"Dock\": 2 squares changed within (3, 4)-(10, 9)"}},
      {"one actor's parameter", [] { board.actors[1].param1 = 7; },
       {"board 1 \"Dock\": actor 1 at (11, 3): \"param1\" 4 -> 7"}},
      {"one program line", [] { board.actors[2].program->at(7) = 's'; },
       {"board 1 \"Dock\": actor 2 at (12, 3): program changed", "    -2: \"/n\"", "    +2: \"/s\""}},
      {"one added board",
       [] {
         change_board(0);
         board_store.last_board = 2;
         change_board(2);
         board.name.assign("Cave");
         // Board 1 was open when the first snapshot was taken, so going back to it leaves the
         // added board as the only difference.
         change_board(1);
       },
       {"board 2 \"Cave\" added"}},
      {"an actor removed", [] { board.actor_count = 1; }, {"board 1 \"Dock\": actor 2 at (12, 3) removed"}},
      {"a setting and the header",
       [] {
         // The board is changed before the header here, yet the world line is expected first: the
         // order of lines does not follow the order of edits.
         board.settings.time_limit = 60;
         world_header.health = 50;
       },
       {"world: \"health\" 100 -> 50", "board 1 \"Dock\": \"time_limit\" 0 -> 60"}},
  };
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(differences_after(c.change), c.says);
  }
}

// Four boards that refer to each other: the dock's east exit leads to the
// cave and its passage to the tower; the cave's west exit back to the dock,
// the tower's south exit to the cave. Each holds a wall of its own, as real
// boards differ in what they hold.
void make_linked_world() {
  new_world();
  board_store.last_board = 3;
  const char* titles[] = {"", "Dock", "Cave", "Tower"};
  for (int n = 1; n <= 3; ++n) {
    change_board(n);
    board.name.assign(titles[n]);
    // The walls lie in rows 3, 4 and 5 for boards 1, 2 and 3, so no two boards have the same
    // contents.
    for (int x = 1; x <= 10; ++x) board.cells[x][n + 2] = Cell{kNormal, 0x0E};
  }
  change_board(1);
  board.settings.exit_east = 2;
  Actor passage;
  passage.param3 = 3;
  add_actor(30, 10, kPassage, 0x0F, 0, passage);
  change_board(2);
  board.settings.exit_west = 1;
  change_board(3);
  board.settings.exit_south = 2;
  change_board(1);
}

// The world as its boards would stand in the given order (old numbers),
// references renumbered to follow them.
void reorder_boards(const std::vector<int>& order) {
  // Edits to the open board live outside the store until packed; without this the bytes collected
  // below would miss them.
  pack_board();
  std::vector<std::vector<uint8_t>> stored;
  // All boards are copied out before any slot is written, since a later slot may need a board
  // whose old slot has been overwritten by then.
  for (int n : order) stored.push_back(stored_board_bytes(static_cast<int16_t>(n)));
  // Turns an old board number into its place in the order. With {0, 1, 4, 2, 3}, 2 becomes 3, 3
  // becomes 4 and 4 becomes 2. 0, which means no exit, stays 0 as long as the title board comes
  // first; a number not in the order also becomes 0.
  auto renumbered = [&](uint8_t v) {
    for (size_t k = 0; k < order.size(); ++k) {
      if (order[k] == v) return static_cast<uint8_t>(k);
    }
    return static_cast<uint8_t>(0);
  };
  board_store.last_board = static_cast<int16_t>(order.size() - 1);
  for (size_t k = 0; k < stored.size(); ++k) {
    unpack_board_bytes(stored[k].data(), static_cast<uint32_t>(stored[k].size()));
    for (int direction = 0; direction < 4; ++direction) {
      board.settings.exit(direction) = renumbered(board.settings.exit(direction));
    }
    // Renumbers param3 without looking at the element. That suits the linked world, whose only
    // added actor is a passage; an actor using param3 for something else would be altered too.
    for (int i = 1; i <= board.actor_count; ++i) board.actors[i].param3 = renumbered(board.actors[i].param3);
    // pack_board() takes no board number, so the header must name slot k before the call.
    world_header.current_board = static_cast<int16_t>(k);
    pack_board();
  }
  // The loop ends with the last board open; the header and the open board are set back to 0
  // together so that they agree.
  world_header.current_board = 0;
  unpack_board(0);
}

TEST(WorldDiff, FollowsBoardsThroughDeletionsInsertionsAndMoves) {
  ScreenTest test;
  DiffCase cases[] = {
      {"W deletes the cave", [] { remove_board(2); },
       {"board 2 \"Cave\" removed", "board 3 \"Tower\" renumbered 3 \u2192 2"}},
      {"W deletes the cave and the tower's time is set",
       [] {
         remove_board(2);
         change_board(2);
         board.settings.time_limit = 60;
       },
       {"board 2 \"Cave\" removed", "board 3 \"Tower\" renumbered 3 \u2192 2",
        "board 2 \"Tower\": \"time_limit\" 0 -> 60"}},
      {"W deletes the cave and the tower's exit is set again",
       [] {
         remove_board(2);
         change_board(2);
         // Deleting the cave cleared this exit, so the expected line starts from 0 although the
         // old world held 2. The references a deletion adjusts by itself get no lines, as the
         // first case shows for the dock's exit and passage.
         board.settings.exit_south = 1;
       },
       {"board 2 \"Cave\" removed", "board 3 \"Tower\" renumbered 3 \u2192 2",
        "board 2 \"Tower\": \"exit_south\" 0 -> 1"}},
      {"a board inserted before the cave",
       [] {
         board_store.last_board = 4;
         change_board(4);
         board.name.assign("Hut");
         // The hut is made as board 4 and then moved to place 2, which pushes the cave from 2 to 3
         // and the tower from 3 to 4.
         reorder_boards({0, 1, 4, 2, 3});
       },
       {"board 2 \"Cave\" renumbered 2 \u2192 3", "board 3 \"Tower\" renumbered 3 \u2192 4", "board 2 \"Hut\" added"}},
      {"W deletes the cave, the tower is retitled and changed, a board is added after it",
       [] {
         remove_board(2);
         change_board(2);
         // Neither number nor title still ties the tower to its old self, and its old number 3
         // goes to the hut below. What remains to match on is its contents, such as the wall in
         // row 5.
         board.name.assign("High Tower");
         board.cells[40][20] = Cell{kSolid, 0x0F};
         board_store.last_board = 3;
         change_board(3);
         board.name.assign("Hut");
       },
       {"board 2 \"Cave\" removed", "board 3 \"Tower\" renumbered 3 \u2192 2",
        "board 2 \"High Tower\": \"title\" \"Tower\" -> \"High Tower\"",
        "board 2 \"High Tower\": 1 square changed at (40, 20)", "board 3 \"Hut\" added"}},
      {"the cave and the tower swapped", [] { reorder_boards({0, 1, 3, 2}); },
       {"board 2 \"Cave\" renumbered 2 \u2192 3", "board 3 \"Tower\" renumbered 3 \u2192 2"}},
      {"the cave retitled in place",
       [] {
         change_board(2);
         board.name.assign("Grotto");
       },
       {"board 2 \"Grotto\": \"title\" \"Cave\" -> \"Grotto\""}},
      {"the cave retitled shorter, its old letters left as padding",
       [] {
         change_board(2);
         // Den covers three letters of Cave and leaves the final e in the field; the single
         // expected line means that leftover byte is not reported.
         board.name.assign("Den");
       },
       {"board 2 \"Den\": \"title\" \"Cave\" -> \"Den\""}},
  };
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(c.label);
    make_linked_world();
    WorldParts before = world_parts();
    c.change();
    change_board(1);  // the dock, board 1 throughout, as the current board
    EXPECT_EQ(world_differences(before, world_parts()), c.says);
  }
}

}  // namespace
