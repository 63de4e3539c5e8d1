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

namespace {

using Lines = std::vector<std::string>;

// A title board and a dock with two objects, the second with a program.
void make_world() {
  // The board count is raised before board 1 is entered. It stays the current board afterwards, so
  // the cases below can edit it directly through board.
  board_store.last_board = 1;
  change_board(1);
  board.name.assign("Dock");
  for (int i = 1; i <= 2; ++i) {
    board.actors[i] = kDefaultActor;
    board.actors[i].x = static_cast<uint8_t>(10 + i);
    board.actors[i].y = 3;
    board.actors[i].param1 = 4;
  }
  board.actors[2].program = make_program({'@', 'g', 'u', 'l', 'l', '\r', '/', 'n', '\r', '#', 'e', 'n', 'd'});
  board.actors[2].program_length = 13;
  // The slots were filled by hand, so the count must be set to match.
  board.actor_count = 2;
}

// Each change starts from a newly built world, so no case sees the edits of another. The first
// form is taken before the change runs.
Lines differences_after(void (*change)()) {
  new_world();
  make_world();
  TextForm before = world_form();
  change();
  return world_differences(before, world_form());
}

// The empty case shows that an untouched world yields no lines at all.
TEST(WorldDiff, SaysWhatChangedAsAnAuthorSeesIt) {
  ScreenTest test;
  struct Case {
    const char* label;
    void (*change)();
    Lines says;
  };
  Case cases[] = {
      {"nothing", [] {}, {}},
      {"one square", [] { board.cells[7][9] = Cell{kPlayer + 1, 0x1F}; },
       {"board 1 \"Dock\": 1 square changed at (7, 9)"}},
      {"a block of squares",
       [] {
         // Two opposite corners show that the range is the bounding rectangle, while the count
         // covers only the squares that changed.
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
         // Ends on board 1 again, so both forms are taken with the same current board.
         change_board(1);
       },
       {"board 2 \"Cave\" added"}},
      {"an actor removed", [] { board.actor_count = 1; }, {"board 1 \"Dock\": actor 2 at (12, 3) removed"}},
      {"a setting and the header",
       [] {
         // The board is changed first, yet the world's line is expected first: the output has its
         // own order.
         board.settings.time_limit = 60;
         world_header.health = 50;
       },
       {"world: \"health\" 100 -> 50", "board 1 \"Dock\": \"time_limit\" 0 -> 60"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(differences_after(c.change), c.says);
  }
}

}  // namespace
