// Every kind of command an author makes a step with, undone and redone
// through the keys: undoing every step gives back the world as it was
// before, byte for byte on every board and in the header; redoing them all
// gives back the world they made; and undone to its start the world needs no
// saving.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board_world_fixture.h"
#include "editor/history.h"
#include "editor_fixture.h"
#include "platform/input.h"
#include "support/temp_directory.h"
#include "world/consistency.h"
#include "world/world.h"

namespace {

// Plays tables of key sequences through a scripted editor session and judges them by the world
// they leave behind. The test bodies only queue keys and callbacks; run_editor() then plays them,
// and the callbacks read the shared globals (board, board_store, world_header, world_changed)
// between keys. One table compares stored_world() snapshots taken before the keys, after them,
// after undoing and after redoing, while another asks that harmless keys leave nothing to save.
// Both start from make_busy_world(), which must run before the keys. The last two tables compare
// the names the history gives its steps.
constexpr KeyCode kUndo = ctrl_key('Z');
constexpr KeyCode kRedo = ctrl_key('Y');

// The world as stored: the header (less the open board) and every board,
// the open one packed as it stands.
struct StoredWorld {
  std::vector<uint8_t> header;
  std::vector<std::vector<uint8_t>> boards;
  bool operator==(const StoredWorld&) const = default;
};

// Snapshots are compared whole with ==, so a difference in the number of boards, in one board's
// bytes or in the header fails the test. The open board is packed from memory because its stored
// block may be older than the edits made to it.
StoredWorld stored_world() {
  StoredWorld world;
  WorldHeader header = world_header;
  // Works on a copy, so the live header keeps its value. Undo may leave another board open than
  // the one the keys ended on, and with the number zeroed that alone does not make two snapshots
  // differ.
  header.current_board = 0;
  world.header.resize(WorldHeader::kStoredSize);
  header.encode(world.header.data());
  // Read from the live header, not from the copy zeroed above, or board 0 would be taken for the
  // open one.
  int16_t open = world_header.current_board;
  // last_board is the highest number, not a count: with last_board 2 the loop stores boards 0, 1
  // and 2.
  for (int n = 0; n <= board_store.last_board; ++n) {
    world.boards.push_back(n == open ? open_board_packed() : stored_board(n));
  }
  return world;
}

// Three boards, the open one (1) with an object, a lion and a wall line,
// board 2 with walls and a lion, taken as loaded.
void make_busy_world() {
  make_numbered_world(2, 2);
  for (int col = 10; col <= 20; ++col) board.cells[col][5] = Cell{kSolid, 0x0E};
  add_actor(15, 8, kLion, 0x0C, 2, kDefaultActor);
  board.cells[15][8] = Cell{kLion, 0x0C};
  // Leaving board 2 stores what was just built on it, and the edits below then fall on board 1.
  // Moving this line would put them on the wrong board.
  change_board(1);
  for (int col = 20; col <= 40; ++col) board.cells[col][14] = Cell{kSolid, 0x0E};
  Actor object = kDefaultActor;
  object.param1 = 'B';
  add_actor(33, 12, kObject, 0x0F, 1, object);
  board.cells[33][12] = Cell{kObject, 0x0F};
  add_actor(36, 10, kLion, 0x0C, 2, kDefaultActor);
  board.cells[36][10] = Cell{kLion, 0x0C};
  // Comes last so that the building above counts as the loaded state. Otherwise undoing back to no
  // steps would not find world_changed false.
  take_world_as_loaded();
}

// The parentheses pick the vector constructor that takes a count and a value; braces could make a
// list of two elements instead.
std::vector<KeyCode> repeated(KeyCode key, int times) { return std::vector<KeyCode>(static_cast<size_t>(times), key); }

std::vector<KeyCode> joined(std::initializer_list<std::vector<KeyCode>> parts) {
  std::vector<KeyCode> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

std::vector<KeyCode> text(const std::string& typed) { return std::vector<KeyCode>(typed.begin(), typed.end()); }

TEST(HistoryOfEveryCommand, UndoingEveryStepGivesTheWorldBackAndRedoingGivesWhatTheStepsMade) {
  const std::vector<KeyCode> up4 = repeated(KEY_UP, 4), right4 = repeated(KEY_RIGHT, 4);
  // The coordinates decide what a case covers. The box runs from (30, 12) to (34, 15), so its top
  // edge meets the object at (33, 12) and its sides cross the wall line in row 14. The ellipse
  // spans (30, 12) to (38, 8), centred on (34, 10), with the lion at (36, 10) inside it.
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;  // from the cursor at (30, 12) on board 1
  } cases[] = {
      {"a box over the wall line and the object", joined({{'R', 'B'}, right4, repeated(KEY_DOWN, 3), {KEY_ENTER}})},
      {"a filled ellipse over the lion", joined({{'R', 'O'}, repeated(KEY_RIGHT, 8), up4, {KEY_ENTER}})},
      {"a line, then a box on another board",
       joined({{'R', 'L'}, right4, {KEY_ENTER, KEY_PAGE_DOWN, 'R', 'F'}, right4, {KEY_ENTER}})},
      {"a shape cancelled between two plots", joined({{' ', KEY_DOWN, 'R', 'E'}, right4, {KEY_ESCAPE, KEY_DOWN, ' '}})},
      {"replace of every solid square on every board", joined({{'P', 'F'}, text("solid"), {KEY_ENTER, 'R', 'Y'}})},
      {"a plot, the world map to another board, a plot",
       joined({{' ', 'M', KEY_RIGHT, KEY_ENTER, KEY_DOWN, ' '}})},
      {"board information: the board made dark", {'I', KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_ESCAPE}},
      {"a new board through the list", joined({{'B', KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER, 'Y'}, text("Cave"), {KEY_ENTER, ' '}})},
      {"the object's program typed", joined({{KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_ENTER, KEY_ENTER}, text("@guard"),
                                           {KEY_ENTER, KEY_ESCAPE}})},
      {"cut over the object and pasted elsewhere",
       joined({{'P', ctrl_key('X')}, right4, repeated(KEY_DOWN, 2), {KEY_ENTER}, up4, {ctrl_key('V'), KEY_ENTER}})},
      {"a board exported, then imported over another", joined({{KEY_PAGE_DOWN, 'T', KEY_ENTER}, repeated(KEY_BACKSPACE, 4),
                                                              text("CAVE"), {KEY_ENTER, KEY_PAGE_UP, 'T', KEY_LEFT,
                                                              KEY_ENTER, KEY_ENTER}})},
      {"?dark, then ?zap on the open board", joined({{'?'}, text("dark"), {KEY_ENTER, '?'}, text("zap"), {KEY_ENTER}})},
      {"?health, ?keys, ?notorches, ?time and ?gems", joined({{'?'}, text("health"), {KEY_ENTER, '?'}, text("keys"),
                                                           {KEY_ENTER, '?'}, text("gems 7"), {KEY_ENTER, '?'}, text("time"),
                                                           {KEY_ENTER}})},
  };
  for (const Case& c : cases) {
    TempDirectory folder;  // for the boards exported
    ScreenTest test;
    title_first_board(test.script);
    test.script.then(make_busy_world);
    // Filled by callbacks that hold references to them, so they have to outlive run_editor() at
    // the end of the loop body.
    StoredWorld start, made;
    size_t steps = 0;
    test.script.wait(1).then([&] { start = stored_world(); });
    for (KeyCode key : c.keys) test.script.key(key);
    test.script.wait(1).then([&] {
      made = stored_world();
      // The number of steps differs from case to case, so it is read here and compared after the
      // redo instead of being written in the table.
      steps = history_steps_applied();
      // Guards the rest of the case: keys that did nothing would let the comparisons after undo
      // pass without proving anything.
      EXPECT_NE(made, start) << c.what << ": the keys change the world\n" << screen_dump();
      EXPECT_TRUE(world_changed) << c.what;
    });
    // Through the keys, more Ctrl-Z than there are steps, then as many Ctrl-Y.
    for (int i = 0; i < 8; ++i) test.script.key(kUndo);
    test.script.wait(1).then([&] {
      EXPECT_EQ(history_steps_applied(), 0u) << c.what;
      EXPECT_EQ(stored_world(), start) << c.what << ": every step undone\n" << screen_dump();
      EXPECT_FALSE(world_changed) << c.what << ": back at the world as loaded";
      const char* problem = world_consistency_problem();
      EXPECT_EQ(problem, nullptr) << c.what << ": " << (problem ? problem : "");
    });
    for (int i = 0; i < 8; ++i) test.script.key(kRedo);
    test.script.wait(1).then([&] {
      EXPECT_EQ(history_steps_applied(), steps) << c.what;
      EXPECT_EQ(stored_world(), made) << c.what << ": every step redone\n" << screen_dump();
      EXPECT_TRUE(world_changed) << c.what;
    });
    // The queued script plays here. kScriptEnded says the editor was still running when the keys
    // ran out, so none of them made it quit.
    EXPECT_EQ(run_editor(test), RunEnd::kScriptEnded) << c.what;
  }
}

}  // namespace

namespace {

bool asks_save_first() { return screen_text(63, 5, 12) == "Save first? "; }

// Some cases change the world and take the change back, some leave a dialog, and some open another
// board, which alone must not count as a change. Each is checked by the flag and by what Q does.
TEST(HistoryOfEveryCommand, WhatChangesNothingLeavesQuitAskingNothing) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
  } cases[] = {
      {"a shape cancelled", joined({{'R', 'F'}, repeated(KEY_RIGHT, 4), repeated(KEY_DOWN, 2), {KEY_ESCAPE}})},
      {"a find, its list left", joined({{'F'}, text("lion"), {KEY_ENTER, KEY_ESCAPE}})},
      {"a find gone to a match on another board", joined({{'F'}, text("lion"), {KEY_ENTER, KEY_DOWN, KEY_DOWN, KEY_ENTER}})},
      {"a replace declined", joined({{'F'}, text("solid"), {KEY_ENTER, 'R', 'N', KEY_ESCAPE}})},
      {"the world map left", {'M', KEY_RIGHT, KEY_ESCAPE}},
      {"the world map to another board", {'M', KEY_RIGHT, KEY_ENTER}},
      {"a play-test with no player set", {KEY_F9}},
      {"a copy", joined({{ctrl_key('C')}, repeated(KEY_RIGHT, 5), {KEY_ENTER}})},
      {"the history window", {'U', KEY_HOME, KEY_END, KEY_ESCAPE}},
      {"?nodark on a lit board", joined({{'?'}, text("nodark"), {KEY_ENTER}})},
      {"the board cleared, answered no", {'Z', 'N'}},
      {"a fill over a wall of the same pattern", {KEY_DOWN, KEY_DOWN, 'X'}},
      {"a plot on a wall of the same pattern, undone", {KEY_DOWN, KEY_DOWN, ' ', kUndo}},
      {"the transfer menu left", {'T', KEY_ESCAPE}},
      {"the board list left", {'B', KEY_DOWN, KEY_ESCAPE}},
      {"the world's settings left", {'W', KEY_DOWN, KEY_ESCAPE}},
      {"a load cancelled", {'L', KEY_ESCAPE}},
      {"a board exported", joined({{'T', KEY_ENTER}, repeated(KEY_BACKSPACE, 4), text("TOWN"), {KEY_ENTER}})},
      {"?nokeys with no keys", joined({{'?'}, text("nokeys"), {KEY_ENTER}})},
      {"?blink, ?debug and ?speed", joined({{'?'}, text("blink"), {KEY_ENTER, '?'}, text("debug"), {KEY_ENTER, '?'},
                                           text("speed 3"), {KEY_ENTER}})},
      {"?zap away from anything", joined({{'?'}, text("zap"), {KEY_ENTER}})},
      {"?health 0", joined({{'?'}, text("health 0"), {KEY_ENTER}})},
      {"board information left unchanged", {'I', KEY_DOWN, KEY_DOWN, KEY_ESCAPE}},
      {"the object's program opened and left", {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_ENTER, KEY_ENTER, KEY_ESCAPE}},
      {"the object's program typed in and undone inside",
       joined({{KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_ENTER, KEY_ENTER}, text("abc"), {ctrl_key('Z'), KEY_ESCAPE}})},
      {"a box, undone", joined({{'R', 'B'}, repeated(KEY_RIGHT, 4), repeated(KEY_DOWN, 3), {KEY_ENTER, kUndo}})},
      {"a replace across boards, undone", joined({{'P', 'F'}, text("solid"), {KEY_ENTER, 'R', 'Y', kUndo}})},
      {"a board added, undone", joined({{'B', KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER, 'Y'}, text("Cave"), {KEY_ENTER, kUndo}})},
  };
  for (const Case& c : cases) {
    TempDirectory folder;  // for the boards exported
    ScreenTest test;
    title_first_board(test.script);
    test.script.then(make_busy_world);
    for (KeyCode key : c.keys) test.script.key(key);
    test.script.then([&] { EXPECT_FALSE(world_changed) << c.what << "\n" << screen_dump(); });
    test.script.key('Q').then([&] { EXPECT_FALSE(asks_save_first()) << c.what; });
    // Q returns from the editor when nothing needs saving. Had it asked, the script would have run
    // out at the question and the result would be kScriptEnded.
    EXPECT_EQ(run_editor(test), RunEnd::kReturned) << c.what << ": Q asks nothing\n" << screen_dump();
  }
}

}  // namespace

namespace {

// Each step is named by what it did: the history window lists nothing as
// a bare "Change".
TEST(HistoryOfEveryCommand, EachStepIsNamedByWhatItDid) {
  struct Case {
    std::vector<KeyCode> keys;  // from the cursor at (30, 12), right of the player
    const char* name;
  } cases[] = {
      {{KEY_RIGHT, KEY_RIGHT, KEY_F1, 'Z'}, "Move player"},
      {{KEY_RIGHT, KEY_RIGHT, KEY_F5, 'F'}, "Place Fake player"},
      {{KEY_RIGHT, KEY_RIGHT, KEY_F5, 'C'}, "Place Player clone"},
      {{KEY_RIGHT, KEY_RIGHT, KEY_F5, 'E'}, "Place Board edge"},
      {{KEY_RIGHT, KEY_RIGHT, KEY_F3, 'W'}, "Place Water"},
  };
  for (const Case& c : cases) {
    ScreenTest test;
    title_first_board(test.script);
    for (KeyCode key : c.keys) test.script.key(key);
    test.script.wait(1).then([&] {
      // The list must hold exactly one name, so the two cursor moves before the command may not
      // appear as steps.
      EXPECT_EQ(history_step_names(), std::vector<std::string>{c.name}) << screen_dump();
    });
    EXPECT_EQ(run_editor(test), RunEnd::kScriptEnded) << c.name;
  }
}

}  // namespace

namespace {

// Draw mode plots on the square a move reached as the next turn begins. The
// plot is the stroke's, whether the editor idled after the move or the next
// key had been typed ahead; the key then acts as a step of its own.
TEST(HistoryOfEveryCommand, DrawModeMakesTheSameStepsWithKeysTypedAheadOrApart) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
  } cases[] = {
      {"a move, then a key that is no command", {KEY_DOWN, KEY_TAB, KEY_RIGHT, 'G'}},
      {"a move, then the colour stepped and a move", {KEY_DOWN, KEY_TAB, KEY_RIGHT, 'C', KEY_RIGHT, KEY_RIGHT}},
      {"a move, then a fill", {KEY_DOWN, KEY_TAB, KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_DOWN, 'X'}},
  };
  for (const Case& c : cases) {
    // names[0] comes from keys queued back to back, names[1] from the same keys with a pause after
    // each, in which draw mode can plot the square just reached.
    std::vector<std::string> names[2];
    for (int apart = 0; apart < 2; ++apart) {
      ScreenTest test;
      title_first_board(test.script);
      for (KeyCode key : c.keys) {
        test.script.key(key);
        if (apart) test.script.wait(2);
      }
      // Both runs wait here, because the last move's plot is made only as the next turn begins;
      // without the wait the list could lack that square.
      test.script.wait(2).then([&] { names[apart] = history_step_names(); });
      EXPECT_EQ(run_editor(test), RunEnd::kScriptEnded) << c.what;
    }
    EXPECT_EQ(names[0], names[1]) << c.what;
    for (const std::string& name : names[0]) EXPECT_NE(name, "Change") << c.what;
  }
}

}  // namespace
