// The history's rule, checked at the end of every turn: an edit that does
// not mark the world changed stops the program, naming the turn's key and
// what it changed; the same edit marked is a step like any other.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/history.h"
#include "editor/history_rule.h"
#include "editor_fixture.h"
#include "world/board_store.h"
#include "world/world.h"

namespace {

// A command as a careless one would be written: it edits and may forget to
// mark. It runs in the turn of the key that follows it in the script, as a
// command runs in its key's turn.
struct FakeCommand {
  const char* what;
  std::function<void()> edit;
  const char* change;  // what the check names
};

const FakeCommand kFakeCommands[] = {
    {"a square of the open board", [] { board.cells[40][5] = Cell{kSolid, 0x0F}; }, "board 1"},
    {"a counter of the header", [] { world_header.health = 7; }, "the world's header"},
    {"a board added",
     [] {
       store_open_board();
       board_store.last_board = 2;
       board_store.blocks[2] = board_store.blocks[1];
       board_store.sizes[2] = board_store.sizes[1];
     },
     "the number of boards"},
};

void run_fake_command(const FakeCommand& command, bool marks) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.key(KEY_RIGHT).then([&command, marks] {
    command.edit();
    if (marks) mark_world_changed();
  });
  test.script.key('c').then([] { history_step_names(); });
  run_editor(test);
}

TEST(HistoryRuleTest, AnUnmarkedEditStopsTheProgramNamingTheTurnsKeyAndTheChange) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const FakeCommand& command : kFakeCommands) {
    std::string message = "the turn of key 99 'c' changed " + std::string(command.change) +
                          " without calling mark_world_changed";
    EXPECT_DEATH(run_fake_command(command, false), message) << command.what;
  }
}

TEST(HistoryRuleTest, TheSameEditMarkedIsAStepAndUndoes) {
  for (const FakeCommand& command : kFakeCommands) {
    std::vector<uint8_t> start;
    ScreenTest test;
    title_first_board(test.script);
    test.script.key(KEY_RIGHT).then([&] {
      start = open_board_bytes();
      command.edit();
      mark_world_changed();
    });
    test.script.key('c').then([&] { EXPECT_EQ(history_step_names().size(), 1u) << command.what; });
    test.script.key(ctrl_key('Z')).then([&] {
      EXPECT_EQ(history_steps_applied(), 0u) << command.what;
      EXPECT_EQ(open_board_bytes(), start) << command.what;
      EXPECT_EQ(world_header.health, 100) << command.what;
      EXPECT_EQ(board_store.last_board, 1) << command.what;
    });
    EXPECT_EQ(run_editor(test), RunEnd::kScriptEnded) << command.what;
  }
}

}  // namespace
