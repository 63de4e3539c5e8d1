// Deleting boards with their references renumbered, and the W key's world
// information dialog.
#include "editor/world_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_world_fixture.h"
#include "editor/board_list.h"
#include "editor/editor_loop.h"
#include "editor/editor_state.h"
#include "platform/input.h"
#include "view/text_panel.h"
#include "world/world.h"

namespace {

// Screen column where the text of a dialog line begins.
constexpr int kTextColumn = 9;
// Screen row of the selected line. The list moves past this row as the selection changes, so
// checks find other lines by their distance from it: kMiddleRow - 3 is the line three places above
// the selected one.
constexpr int kMiddleRow = 13;

// Runs the W command alone and not the whole editor. A result of kReturned therefore means that
// the dialog closed by itself, before the script ran out of keys.
RunEnd run_world_info(ScreenTest& test) { return test.run([] { dispatch_editor_command('W'); }); }

// Sets the exits of the open board only, so a caller has to switch boards first. An exit of 0
// means there is none.
void set_exits(uint8_t north, uint8_t south, uint8_t west, uint8_t east) {
  board.settings.exit_north = north;
  board.settings.exit_south = south;
  board.settings.exit_west = west;
  board.settings.exit_east = east;
}

// Plain ints in the same order as set_exits takes them, with the defaulted comparison, so that a
// board's four exits can be checked in a single EXPECT_EQ.
struct Exits {
  int north, south, west, east;
  bool operator==(const Exits&) const = default;
};
Exits exits_of_open_board() {
  const BoardSettings& s = board.settings;
  return {s.exit_north, s.exit_south, s.exit_west, s.exit_east};
}

// Boards 0-3 with exits and passages to boards 1, 2 and 3 on several boards.
void make_linked_world(int open) {
  // Each group of exits and passages is set while its board is the open one, and change_board
  // moves on to the next. Every board gets a passage at {5,5}, which later checks rely on
  // whichever board ends up open.
  make_numbered_world(3, 0);
  set_exits(1, 2, 3, 0);
  place_passage(5, 5, 2);
  place_passage(6, 5, 3);
  change_board(1);
  set_exits(0, 0, 2, 3);
  place_passage(5, 5, 1);
  change_board(2);
  set_exits(3, 1, 0, 0);
  place_passage(5, 5, 3);
  change_board(3);
  set_exits(2, 2, 1, 0);
  place_passage(5, 5, 2);
  change_board(static_cast<int16_t>(open));
}

TEST(ShiftedBoardNumber, BeforeAtAndAfterTheDeletedBoard) {
  struct ShiftCase {
    int v, removed, expected;
  };
  // Numbers below the removed one stay, numbers above it drop by one, and the removed one itself
  // gives -1 so that callers can tell a lost reference from board 0. The pair 255 and 1 tries the
  // largest number a byte can hold.
  const ShiftCase cases[] = {{0, 2, 0}, {1, 2, 1}, {2, 2, -1}, {3, 2, 2}, {255, 1, 254}, {1, 1, -1}};
  for (const ShiftCase& c : cases) EXPECT_EQ(shifted_board_number(c.v, c.removed), c.expected) << c.v;
}

TEST(RemoveBoard, DeletingBoardTwoRenumbersExitsAndPassagesOnEveryBoard) {
  EditorUnit unit;
  make_linked_world(1);
  // False reports that at least one passage led to the deleted board. Here board 0 and board 3
  // both had one.
  EXPECT_FALSE(remove_board(2)) << "a passage to board 2 lost its destination";
  ASSERT_EQ(board_store.last_board, 2);
  EXPECT_EQ(world_header.current_board, 1);
  EXPECT_EQ(board.name.str(), "B1");

  change_board(0);
  // Board 0 had exits 1, 2, 3 and 0. The 1 stays, the 2 pointed to the deleted board and becomes
  // 0, and the 3 becomes 2.
  EXPECT_EQ(exits_of_open_board(), (Exits{1, 0, 2, 0}));
  EXPECT_EQ(passage_destination(5, 5), 0) << "to the deleted board: board 0";
  EXPECT_EQ(passage_destination(6, 5), 2);
  change_board(1);
  EXPECT_EQ(exits_of_open_board(), (Exits{0, 0, 0, 2}));
  EXPECT_EQ(passage_destination(5, 5), 1);
  change_board(2);
  EXPECT_EQ(board.name.str(), "B3") << "board 3 is now board 2";
  EXPECT_EQ(exits_of_open_board(), (Exits{0, 0, 1, 0}));
  EXPECT_EQ(passage_destination(5, 5), 0);
  // The store shrank from last board 3 to 2, so the entry that board 3 used must be emptied and
  // not keep a second copy of it.
  EXPECT_EQ(board_store.sizes[3], 0) << "nothing left past the last board";
  EXPECT_EQ(board_store.blocks[3].kind, 0);
}

TEST(RemoveBoard, EditorStaysOnTheBoardItWasOnUnderItsNewNumber) {
  struct CurrentCase {
    int open, removed, expected_current;
    const char* expected_name;
  };
  const CurrentCase cases[] = {
      {2, 2, 0, "Title screen"},  // the deleted board was open
      {3, 1, 2, "B3"},            // a board before the open one
      {1, 3, 1, "B1"},            // a board after it
  };
  for (const CurrentCase& c : cases) {
    EditorUnit unit;
    make_linked_world(c.open);
    remove_board(c.removed);
    EXPECT_EQ(world_header.current_board, c.expected_current) << c.removed;
    EXPECT_EQ(board.name.str(), c.expected_name) << c.removed;
    // There was a passage at {5,5} on every board, so a result below 0 would mean that the open
    // board came back without its actors.
    EXPECT_GE(passage_destination(5, 5), 0) << "the open board is whole again, actors included";
    for (int n = 0; n <= board_store.last_board; ++n) {
      // Boards before the removed one keep their names and the later ones move down by one. With
      // board 1 removed, board 1 is now "B2" and board 2 is "B3".
      EXPECT_EQ(board_label(n, BoardZero::kTitleScreen), n == 0 ? "Title screen" : "B" + std::to_string(n < c.removed ? n : n + 1))
          << n;
    }
  }
}

TEST(RemoveBoard, NoPassageToTheDeletedBoardKeepsEveryDestination) {
  EditorUnit unit;
  make_numbered_world(3, 0);
  place_passage(5, 5, 2);
  place_passage(6, 5, 3);
  // Renumbering alone is not a loss: both passages get a new number but still lead to the same
  // boards, so the result is true.
  EXPECT_TRUE(remove_board(1));
  EXPECT_EQ(passage_destination(5, 5), 1) << "was 2";
  EXPECT_EQ(passage_destination(6, 5), 2) << "was 3";
}

TEST(RemoveBoard, TheSpinnerTurnsOnceForEachBoardAndOnceMore) {
  EditorUnit unit;
  make_linked_world(0);
  remove_board(3);
  // The word takes columns 62 to 68, so the spinner's frames start right behind it at column 69.
  EXPECT_EQ(screen_text(62, 5, 7), "Editing");
  // Boards 0..3 and the closing turn: five frames, the last one frame 4.
  EXPECT_EQ(screen_text(69, 5, 5), "*...|");
  EXPECT_EQ(screen_attr(69, 5), 0x16);
}

TEST(WorldInfo, DeletingAPassageTargetWarnsAndEndsTheDialog) {
  EditorUnit unit;
  make_linked_world(3);
  unit.test.script.then([] {
    EXPECT_EQ(screen_text(21, 4, 17), "World Information") << screen_dump();
    EXPECT_EQ(screen_text(kTextColumn, kMiddleRow, 22), " Starting health: 100 ");
    EXPECT_EQ(screen_text(14, kMiddleRow + 2, 12), "Delete board");
    EXPECT_EQ(screen_text(14, kMiddleRow + 3, 4), "Exit");
  });
  // Delete board stands two lines below Starting health, so two Down keys bring it to the middle
  // row.
  unit.test.script.key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER).then([] {
    EXPECT_EQ(screen_text(24, 4, 12), "Delete board") << screen_dump();
    EXPECT_EQ(screen_text(kTextColumn, kMiddleRow, 2), "B3") << "starts on the current board";
    // The list runs None, B1, B2, B3. None takes the place of board 0, so the title screen can't
    // be picked for deletion.
    EXPECT_EQ(screen_text(kTextColumn, kMiddleRow - 3, 4), "None");
    EXPECT_EQ(screen_text(7, kMiddleRow + 1, static_cast<int>(row_end.size())), row_end) << "no Add new board";
  });
  // One step up from B3 selects B2. Boards 1 to 3 are still linked as set up, with passages to
  // board 2 on boards 0 and 3, so the warning has to appear.
  unit.test.script.key(KEY_UP).key(KEY_ENTER).then([] {
    EXPECT_EQ(screen_text(26, kMiddleRow, 7), "Warning") << screen_dump();
    EXPECT_EQ(screen_text(kTextColumn, kMiddleRow + 2, 40), "Some passages have had their destination");
    EXPECT_EQ(screen_text(kTextColumn, kMiddleRow + 3, 13), "boards reset.");
  });
  // This Enter closes the warning, and the dialog is expected to end with it. No further key is
  // queued to close it.
  unit.test.script.key(KEY_ENTER);
  EXPECT_EQ(run_world_info(unit.test), RunEnd::kReturned) << screen_dump();
  EXPECT_EQ(board_store.last_board, 2);
  // Board 3 was open and is now number 2, so the number changes while the name stays.
  EXPECT_EQ(world_header.current_board, 2);
  EXPECT_EQ(board.name.str(), "B3");
  EXPECT_TRUE(world_changed);
  EXPECT_EQ(screen_text(61, 5, 8), " S  Save") << "legend back over the spinner";
}

TEST(WorldInfo, DeleteListCancelledOrOnNoneDeletesNothing) {
  struct KeepCase {
    const char* what;
    std::vector<KeyCode> keys;
  };
  const KeepCase cases[] = {
      {"escape", {KEY_ESCAPE}},
      {"none", {KEY_UP, KEY_UP, KEY_ENTER}},
  };
  for (const KeepCase& c : cases) {
    EditorUnit unit;
    make_linked_world(2);
    unit.test.script.key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER);
    for (KeyCode key : c.keys) unit.test.script.key(key);
    EXPECT_EQ(run_world_info(unit.test), RunEnd::kReturned) << c.what << ": the dialog ends";
    EXPECT_EQ(board_store.last_board, 3) << c.what;
    EXPECT_EQ(world_header.current_board, 2) << c.what;
  }
}

TEST(WorldInfo, HealthStoresTheEnteredValueIn16Bits) {
  struct HealthCase {
    const char* typed;
    KeyCode last;
    int expected;
    bool changed;
  };
  const HealthCase cases[] = {
      {"0", KEY_ENTER, 0, true},
      {"40000", KEY_ENTER, -25536, true},
      {"5", KEY_ESCAPE, 100, true},  // Enter on the line marks it; Escape keeps the value
  };
  for (const HealthCase& c : cases) {
    EditorUnit unit;
    make_numbered_world(1, 1);
    // Enter on the first line opens the entry, the digits are typed into it, and the last key
    // either accepts or drops them.
    unit.test.script.key(KEY_ENTER).type(c.typed).key(c.last);
    std::string shown = " Starting health: " + std::to_string(c.expected);
    unit.test.script.then([shown] {
      EXPECT_EQ(screen_text(kTextColumn, kMiddleRow, static_cast<int>(shown.size())), shown) << screen_dump();
    });
    // Closes the dialog. In the last case the earlier Escape ended only the entry, so a second one
    // is needed here.
    unit.test.script.key(KEY_ESCAPE);
    EXPECT_EQ(run_world_info(unit.test), RunEnd::kReturned) << c.typed;
    EXPECT_EQ(world_header.health, c.expected) << c.typed;
    EXPECT_EQ(world_changed, c.changed) << c.typed;
  }
}

TEST(WorldInfo, LeavingWithoutChoosingChangesNothing) {
  EditorUnit unit;
  make_numbered_world(1, 1);
  // Exit is three lines below the first one. Enter there has to close the dialog without marking
  // the world as changed, unlike Enter on the health line.
  unit.test.script.key(KEY_DOWN).key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER);
  EXPECT_EQ(run_world_info(unit.test), RunEnd::kReturned);
  EXPECT_FALSE(world_changed) << "Enter on Exit";
}

}  // namespace
