// The screens opened over the board (W, I, B, an actor's parameters) change
// the world while they stay open: a change made in one reaches the journal
// once the keys pause, with the screen still open, so that a session killed
// there gives the change back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/editor_loop.h"
#include "editor_fixture.h"
#include "support/temp_directory.h"
#include "world/actors.h"
#include "world/journal.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

// The ruffian stands right of the player, where the cursor starts.
constexpr int kRuffianCol = kStartCursorColumn + 1;
constexpr int kRuffianRow = kStartCursorRow;
constexpr uint8_t kRuffianIntelligence = 4;

struct ScreenCase {
  const char* screen;
  std::function<void(Script&)> keys;  // from the board to the change, the screen left open
  const char* open_text;              // on the screen while it is open
  std::function<void()> expect_open;  // of the world recovered from the journal then
  std::function<void(Script&)> close;  // the last of the change, and the screen closed
  std::function<void()> expect_closed;  // of the world recovered once it closed
  const char* step;                    // the undo step it makes, as ever
};

// HALL.MYR: the title board and "Hall", the world's current board, with a
// ruffian beside the player.
void save_hall() {
  board_store.last_board = 1;
  change_board(1);
  board.name.assign("Hall");
  Actor ruffian = kDefaultActor;
  ruffian.param1 = kRuffianIntelligence;
  add_actor(kRuffianCol, kRuffianRow, kRuffian, 0x0D, element_spec(kRuffian).cycle, ruffian);
  ASSERT_TRUE(save_world("HALL", ".MYR"));
  new_world();
  world_changed = false;
}

bool screen_shows(const std::string& text) { return screen_dump().find(text) != std::string::npos; }

// What the next start would recover from a journal's bytes, in memory.
bool recover(const std::vector<uint8_t>& journal) {
  JournalReading reading = read_journal(journal, read_journal_base("HALL.MYR"));
  if (reading.check != JournalCheck::kGood) return false;
  if (!load_world("HALL", ".MYR")) return false;
  apply_journal(reading);
  return true;
}

const Actor& ruffian() {
  change_board(1);
  int index = find_actor_at(kRuffianCol, kRuffianRow);
  EXPECT_GT(index, 0);
  return board.actors[index < 0 ? 0 : index];
}

TEST(ScreenJournal, AChangeInAnOpenScreenIsJournaledOnceTheKeysPause) {
  const ScreenCase cases[] = {
      {"W: starting health",
       [](Script& s) { s.key('W').key(KEY_ENTER).type("123").key(KEY_ENTER); },
       "World Information",
       [] { EXPECT_EQ(world_header.health, 123); },
       [](Script& s) { s.key(KEY_ESCAPE); },
       [] { EXPECT_EQ(world_header.health, 123); },
       "World information"},
      {"I: the board made dark",
       [](Script& s) { s.key('I').key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER); },
       "Board Information",
       [] {
         change_board(1);
         EXPECT_EQ(board.settings.is_dark, 1);
       },
       // The title, the last change, closes the screen.
       [](Script& s) { s.key(KEY_UP).key(KEY_UP).key(KEY_ENTER).type("Dark hall").key(KEY_ENTER); },
       [] {
         change_board(1);
         EXPECT_EQ(board.settings.is_dark, 1);
         EXPECT_EQ(board.name.str(), "Dark hall");
       },
       "Board information"},
      {"B: a new board, its title being typed",
       [](Script& s) { s.key('B').key(KEY_DOWN).key(KEY_ENTER).key('Y').type("Cel"); },
       "Room's Title:",
       [] {
         EXPECT_EQ(board_store.last_board, 2);
         EXPECT_EQ(world_header.current_board, 2);
         EXPECT_EQ(board.name.str(), "Cel") << "as Enter would store it";
       },
       [](Script& s) { s.type("lar").key(KEY_ENTER); },
       [] {
         EXPECT_EQ(world_header.current_board, 2);
         EXPECT_EQ(board.name.str(), "Cellar");
       },
       "Add board 2"},
      {"parameters: the first prompt answered, the second open",
       [](Script& s) { s.key(KEY_RIGHT).key(KEY_ENTER).key('7').key(KEY_ENTER); },
       "Resting time?",
       [] { EXPECT_EQ(ruffian().param1, 6); },
       [](Script& s) { s.key('3').key(KEY_ENTER); },
       [] {
         EXPECT_EQ(ruffian().param1, 6);
         EXPECT_EQ(ruffian().param2, 2);
       },
       "Ruffian parameters"},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.screen);
    TempDirectory folder;
    ScreenTest test;
    journal_mode = JournalMode::kOn;
    save_hall();
    c.keys(test.script);
    // The keys pause with the screen open: what a kill now would leave.
    std::vector<uint8_t> while_open, once_closed;
    test.script.wait(2).then([&] {
      EXPECT_TRUE(screen_shows(c.open_text)) << screen_dump();
      while_open = read_bytes(journal_file_name("HALL.MYR"));
    });
    c.close(test.script);
    test.script.wait(2).then([&] {
      EXPECT_FALSE(screen_shows(c.open_text)) << screen_dump();
      EXPECT_EQ(history_step_names(), std::vector<std::string>{c.step});
      once_closed = read_bytes(journal_file_name("HALL.MYR"));
    });
    EXPECT_EQ(test.run([] { run_world_editor("HALL"); }), RunEnd::kScriptEnded) << screen_dump();
    journal_end();

    if (recover(while_open)) {
      c.expect_open();
    } else {
      ADD_FAILURE() << "nothing journaled with the screen open";
    }
    if (recover(once_closed)) {
      c.expect_closed();
    } else {
      ADD_FAILURE() << "nothing journaled once the screen closed";
    }
  }
}

}  // namespace
