/*
 * Runs the actor parameter screen on scripted keys and checks three things: the side panel's text,
 * the values left in the actor, and what is remembered for the next actor of that element. Most
 * tests place an actor with existing_actor, queue the keys, call edit_screen and then read the
 * globals. Drawing alone is tested through walk_actor_prompts with PromptPass::kShow, which needs
 * no keys. One passage test drives the whole editor instead, because it follows the author on to a
 * newly added board.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/actor_params.h"
#include "editor/element_menus.h"
#include "editor_fixture.h"
#include "platform/input.h"
#include "world/actors.h"
#include "world/board_store.h"
#include "world/world.h"

namespace {

constexpr int kCol = 8;
constexpr int kRow = 3;

// Puts an actor of `element` on (kCol, kRow) with the cursor on it, as
// though the author had placed it earlier, and returns its index.
int16_t existing_actor(uint8_t element, uint8_t param1 = 0, uint8_t param2 = 0) {
  // Starts from the default actor, so a test that cares about the step or param3 sets it after the
  // actor is placed.
  Actor templ = kDefaultActor;
  templ.param1 = param1;
  templ.param2 = param2;
  add_actor(kCol, kRow, element, 0x0E, element_spec(element).cycle, templ);
  editor.cursor_col = kCol;
  editor.cursor_row = kRow;
  // The new actor is the last on the board, so the count is also its index; index 0 is the player.
  return board.actor_count;
}

Actor& actor(int16_t index) { return board.actors[index]; }

// The cast keeps character codes above 127 from turning negative where char is signed.
uint8_t screen_char(int x, int y) { return static_cast<uint8_t>(screen_text(x, y, 1)[0]); }

// RunEnd::kReturned means the screen came back by itself, not that the script ran out of keys.
RunEnd edit_screen(EditorUnit& unit, int16_t index) {
  return unit.test.run([index] { actor_parameter_screen(index); });
}

TEST(ActorParameters, HeadingIsTheMenuHeadingTheElementIsListedUnder) {
  struct HeadingCase {
    uint8_t element;
    const char* heading;
    const char* name;
  };
  const HeadingCase cases[] = {
      {kRuffian, "Creatures:", "Ruffian"}, {kTiger, "Beasts:", "Tiger"},     {kHead, "Centipedes:", "Head"},
      {kCounter, "Conveyors:", "Counter"}, {kTransporter, "Walls:", "Transporter"},
      {kBullet, "", "Bullet"},
  };
  for (const HeadingCase& c : cases) {
    EditorUnit unit;
    const int16_t index = existing_actor(c.element);
    // No keys are queued and the way the run ends is not checked: heading and name are drawn
    // before the first prompt.
    edit_screen(unit, index);
    const std::string heading = c.heading;
    // Padded to 12 cells, so leftovers behind a short heading would show: "Walls:" needs 6 blanks
    // after it, and the bullet, which has no heading, needs 12.
    EXPECT_EQ(screen_text(64, 6, 12), heading + std::string(12 - heading.size(), ' ')) << c.name;
    if (!heading.empty()) {
      EXPECT_EQ(screen_attr(64, 6), 0x1E) << c.name;
    }
    EXPECT_EQ(screen_text(64, 7, static_cast<int>(std::string(c.name).size())), c.name);
    EXPECT_EQ(screen_attr(64, 7), 0x1F) << c.name;
    EXPECT_TRUE(world_changed) << "opening the screen counts as a change";
  }
}

TEST(ActorParameters, PlayerScreenShowsOnlyHeadingAndName) {
  EditorUnit unit;
  editor.cursor_col = 30;
  editor.cursor_row = 12;
  ASSERT_EQ(edit_screen(unit, 0), RunEnd::kReturned) << "no prompt waits for a key";
  EXPECT_EQ(screen_text(64, 6, 6), "Items:");
  EXPECT_EQ(screen_text(64, 7, 6), "Player");
  // Row 9 is where the first prompt of other actors stands, so blanks there show that the player
  // has none.
  EXPECT_EQ(screen_text(61, 9, 19), std::string(19, ' '));
}

TEST(ActorParameters, InactivePassDrawsEveryPromptFourRowsApart) {
  EditorUnit unit;
  // 0x85 packs two answers into param2: the high bit 0x80 chooses stars and the low bits hold rate
  // 5.
  const int16_t index = existing_actor(kTiger, 3, 0x85);
  ASSERT_EQ(unit.test.run([index] { walk_actor_prompts(index, PromptPass::kShow); }), RunEnd::kReturned);
  EXPECT_EQ(screen_text(63, 9, 13), "Intelligence?");
  EXPECT_EQ(screen_attr(63, 9), 0x1E) << "inactive label";
  EXPECT_EQ(screen_text(63, 13, 12), "Firing rate?");
  EXPECT_EQ(screen_text(63, 17, 12), "Firing type?");
  EXPECT_EQ(screen_text(63, 19, 13), "Bullets Stars");
  // A marker stands one row below its label, at column 63 + value + 1, so value 3 is marked at
  // column 67.
  EXPECT_EQ(screen_char(63 + 3 + 1, 10), 31) << "intelligence marker over value 3";
  EXPECT_EQ(screen_char(63 + 5 + 1, 14), 31) << "rate marker over value 5, the type bit left out";
  // "Stars" begins 8 characters into "Bullets Stars", which puts its marker at column 63 + 8 = 71.
  EXPECT_EQ(screen_char(71, 18), 31) << "type marker over Stars";
  EXPECT_EQ(actor(index).param2, 0x85) << "drawing changes nothing";
}

// Rate and type share param2, so editing one must not disturb the other: 0x83 with '6' becomes
// rate 5 under the same high bit, 0x85.
TEST(ActorParameters, TigerRateKeepsTheBulletTypeAndStarsKeepTheRate) {
  struct TigerCase {
    uint8_t param2_before;
    KeyCode rate_key;  // a digit sets the rate to digit - 1, Enter keeps it
    KeyCode type_key;  // Right moves to Stars
    uint8_t param2_after;
  };
  const TigerCase cases[] = {
      {0x83, '6', KEY_ENTER, 0x85},
      {0x03, KEY_ENTER, KEY_RIGHT, 0x83},
      {0x80, '9', KEY_ENTER, 0x88},
  };
  for (const TigerCase& c : cases) {
    EditorUnit unit;
    const int16_t index = existing_actor(kTiger, 4, c.param2_before);
    // The first Enter passes the intelligence prompt. A digit then needs an Enter of its own to
    // confirm it, while Enter alone both keeps the rate and moves on; the type prompt works the
    // same way.
    unit.test.script.key(KEY_ENTER).key(c.rate_key);
    if (c.rate_key != KEY_ENTER) unit.test.script.key(KEY_ENTER);
    unit.test.script.key(c.type_key);
    if (c.type_key != KEY_ENTER) unit.test.script.key(KEY_ENTER);
    ASSERT_EQ(edit_screen(unit, index), RunEnd::kReturned);
    EXPECT_EQ(actor(index).param2, c.param2_after) << std::hex << int(c.param2_before);
    EXPECT_EQ(remembered_params[kTiger].param2, c.param2_after);
    EXPECT_EQ(actor(index).param1, 4);
  }
}

TEST(ActorParameters, EscapeOnTheDuplicatorsDirectionKeepsTheNewRate) {
  EditorUnit unit;
  editor.pattern_index = kFirstSlotPattern;
  const int16_t index = existing_actor(kDuplicator, 0, 2);
  actor(index).step_x = 0;
  actor(index).step_y = 1;
  // '7' stores rate 6 and Enter confirms it, so Escape arrives at the direction prompt, where the
  // step must stay (0, 1).
  unit.test.script.key('7').key(KEY_ENTER).key(KEY_ESCAPE);
  ASSERT_EQ(edit_screen(unit, index), RunEnd::kReturned);
  EXPECT_EQ(input.key, KEY_ESCAPE);
  EXPECT_EQ(actor(index).param2, 6);
  EXPECT_EQ(actor(index).step_x, 0);
  EXPECT_EQ(actor(index).step_y, 1);
  EXPECT_EQ(remembered_params[kDuplicator].param2, 6);
  // Slot 1 is the selected pattern, so a capture would have landed there.
  EXPECT_FALSE(slot_record(1).holds_actor) << "a cancelled screen captures nothing";
  EXPECT_EQ(board.actor_count, index) << "an actor placed earlier stays";
}

TEST(ActorParameters, RememberedValuesChangeOnlyForVisitedPrompts) {
  EditorUnit unit;
  const RememberedParams before = remembered_params[kBlinkWall];
  const int16_t index = existing_actor(kBlinkWall, 1, 7);
  actor(index).step_x = 1;
  actor(index).step_y = 0;
  // Escape comes while the first prompt is still open: '3' has already stored 2 without an Enter,
  // and the later prompts are never reached.
  unit.test.script.key('3').key(KEY_ESCAPE);
  ASSERT_EQ(edit_screen(unit, index), RunEnd::kReturned);
  EXPECT_EQ(actor(index).param1, 2) << "the value edited before Escape stays";
  EXPECT_EQ(remembered_params[kBlinkWall].param1, 2);
  // Compared with the values read before the run, since the actor's own 7 and (1, 0) must not leak
  // into what is remembered.
  EXPECT_EQ(remembered_params[kBlinkWall].param2, before.param2);
  EXPECT_EQ(remembered_params[kBlinkWall].step_x, before.step_x);
  EXPECT_EQ(remembered_params[kBlinkWall].step_y, before.step_y);
  EXPECT_EQ(actor(index).param2, 7);
}

TEST(ActorParameters, ConfirmedScreenRemembersEveryValueAndCapturesTheSquare) {
  EditorUnit unit;
  // Slots count from 1, so the first slot's pattern plus 2 is slot 3.
  editor.pattern_index = kFirstSlotPattern + 2;  // slot 3
  const int16_t index = existing_actor(kDuplicator, 0, 4);
  unit.test.script.key('2').key(KEY_ENTER).key(KEY_LEFT).key(KEY_ENTER);
  ASSERT_EQ(edit_screen(unit, index), RunEnd::kReturned);
  EXPECT_EQ(actor(index).param2, 1);
  // Up is the first arrow; Left from it changes nothing, so the step is up.
  EXPECT_EQ(remembered_params[kDuplicator].param2, 1);
  // Checked against the actor, because the rule here is that both hold the same step once the
  // direction is confirmed.
  EXPECT_EQ(remembered_params[kDuplicator].step_x, actor(index).step_x);
  EXPECT_EQ(remembered_params[kDuplicator].step_y, actor(index).step_y);
  EXPECT_TRUE(slot_record(3).holds_actor);
  EXPECT_EQ(slot_record(3).element, kDuplicator);
  EXPECT_EQ(slot_record(3).actor.param2, 1);
}

TEST(ActorParameters, BulletAsksForItsSourceAndGetsFullSpeed) {
  EditorUnit unit;
  const int16_t index = existing_actor(kBullet, 0, 3);
  // This check is queued ahead of the keys, so both prompts must already be drawn before the first
  // one is answered.
  unit.test.script.then([] {
    EXPECT_EQ(screen_text(63, 9, 7), "Source?");
    EXPECT_EQ(screen_text(63, 11, 15), "Player Creature");
    EXPECT_EQ(screen_text(63, 13, 10), "Direction?");
  });
  unit.test.script.key(KEY_RIGHT).key(KEY_ENTER).key(KEY_ENTER);
  ASSERT_EQ(edit_screen(unit, index), RunEnd::kReturned);
  EXPECT_EQ(actor(index).param1, 1) << "fired by a creature";
  // The speed was 3 and no prompt asks for it; the screen itself sets it to 100.
  EXPECT_EQ(actor(index).param2, 100);
  EXPECT_EQ(remembered_params[kBullet].param1, 1);
}

TEST(ActorParameters, ObjectWithCharacterZeroShowsTheRememberedOne) {
  EditorUnit unit;
  remembered_params[kObject].param1 = 'A';
  const int16_t index = existing_actor(kObject, 0);
  ASSERT_EQ(unit.test.run([index] { walk_actor_prompts(index, PromptPass::kShow); }), RunEnd::kReturned);
  // Unlike the tiger's drawing pass, this one does write to the actor: character 0 is replaced by
  // the remembered one.
  EXPECT_EQ(actor(index).param1, 'A');
  EXPECT_EQ(screen_text(63, 9, 10), "Character?");
  EXPECT_EQ(screen_char(68, 11), 'A') << "the value stands under the marker";
  // Board squares count from 1 and screen cells from 0, so square (8, 3) is drawn at cell (7, 2).
  EXPECT_EQ(screen_char(kCol - 1, kRow - 1), 'A') << "the square shows the character";
}

TEST(ActorParameters, ObjectCharacterIsChosenAndRemembered) {
  EditorUnit unit;
  const int16_t index = existing_actor(kObject, 'B');
  // Escape then closes the program editor, which cancels nothing.
  unit.test.script.key(KEY_RIGHT).key(KEY_RIGHT).key(KEY_ENTER).key(KEY_ESCAPE);
  ASSERT_EQ(edit_screen(unit, index), RunEnd::kReturned);
  // The key is back at 0 although the last one pressed was Escape, so the caller does not take the
  // screen for cancelled.
  EXPECT_EQ(input.key, 0);
  // Two steps right from 'B' give 'D'.
  EXPECT_EQ(actor(index).param1, 'D');
  EXPECT_EQ(remembered_params[kObject].param1, 'D');
  EXPECT_EQ(screen_char(kCol - 1, kRow - 1), 'D');
}

TEST(ActorParameters, PassageShowsItsDestinationCutToTenCharacters) {
  struct RoomCase {
    bool to_open_board;
    const char* shown;
  };
  const RoomCase cases[] = {{false, "Room: None"}, {true, "Room: Undergroun"}};
  for (const RoomCase& c : cases) {
    EditorUnit unit;
    board_store.last_board = 1;
    change_board(1);
    board.name.assign("Underground river");
    const int16_t index = existing_actor(kPassage);
    // Destination 0 reads as "None"; 1 is the board now open, whose name was set just above.
    actor(index).param3 = c.to_open_board ? 1 : 0;
    ASSERT_EQ(unit.test.run([index] { walk_actor_prompts(index, PromptPass::kShow); }), RunEnd::kReturned);
    const std::string shown = c.shown;
    // The cut name ends after 16 cells, so the 17th must be blank: an eleventh character would
    // show there.
    EXPECT_EQ(screen_text(63, 9, 17), shown + std::string(17 - shown.size(), ' '));
    EXPECT_EQ(screen_attr(63, 9), 0x1F);
  }
}

TEST(PassageDestination, AddNewBoardSetsTheDestinationAndOpensIt) {
  ScreenTest test;
  title_first_board(test.script, "Hall");
  // Boards: the title screen, Hall, then the "Add new board" line.
  test.script.key(KEY_RIGHT).key(KEY_F1).key('P').key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER);
  test.script.type("Cave").key(KEY_ENTER);
  // The editor itself never returns here; the run ends when the keys are used up.
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_EQ(board_store.last_board, 2);
  EXPECT_EQ(world_header.current_board, 2) << "the editor goes on on the new board";
  EXPECT_EQ(board.name.str(), "Cave");
  // Six characters from column 27 leave 27 on either side of 60 columns.
  EXPECT_EQ(screen_text(27, 0, 6), " Cave ") << "the new board's title on the top row\n" << screen_dump();
  EXPECT_EQ(remembered_params[kPassage].param3, 2);
  // Going back to Hall reads its stored copy, so the passage found there shows what was packed
  // before Cave opened.
  change_board(1);
  const int16_t passage = find_actor_at(31, 12);
  ASSERT_GT(passage, 0) << "the passage stays on the board it was placed on";
  EXPECT_EQ(board.actors[passage].param3, 2) << "stored with the board before the new one opened";
}

TEST(PassageDestination, FullWorldKeepsTheOldDestination) {
  EditorUnit unit;
  board_store.last_board = kMaxBoardNumber;
  const int16_t index = existing_actor(kPassage);
  // The two destinations differ, so copying either one over the other would be noticed.
  actor(index).param3 = 5;
  remembered_params[kPassage].param3 = 7;
  // Page Down far enough to reach the "Add new board" line after 256 boards.
  for (int page = 0; page < 40; ++page) unit.test.script.key(KEY_PAGE_DOWN);
  unit.test.script.key(KEY_ENTER);
  ASSERT_EQ(edit_screen(unit, index), RunEnd::kReturned);
  EXPECT_EQ(board_store.last_board, kMaxBoardNumber);
  EXPECT_EQ(actor(index).param3, 5) << "no board 256 to point at";
  EXPECT_EQ(remembered_params[kPassage].param3, 7);
}

TEST(PassageDestination, CancelledListCancelsTheScreen) {
  EditorUnit unit;
  editor.pattern_index = kFirstSlotPattern;
  const int16_t index = existing_actor(kPassage);
  actor(index).param3 = 0;
  // Down moves off the current line before Escape, so a destination still at 0 shows that moving
  // through the list chooses nothing.
  unit.test.script.key(KEY_DOWN).key(KEY_ESCAPE);
  ASSERT_EQ(edit_screen(unit, index), RunEnd::kReturned);
  EXPECT_EQ(input.key, KEY_ESCAPE);
  EXPECT_EQ(actor(index).param3, 0);
  EXPECT_FALSE(slot_record(1).holds_actor);
}

TEST(ActorParameters, DamagedIndexOrPositionIsHarmless) {
  EditorUnit unit;
  // No keys are queued in this test, so kReturned also shows that no prompt was waiting for one.
  ASSERT_EQ(edit_screen(unit, 7), RunEnd::kReturned) << "no actor 7";
  const int16_t index = existing_actor(kTiger);
  // Set only after the actor was placed normally, so its square still holds a tiger while its
  // position points elsewhere.
  actor(index).x = 200;  // off the grid, as a damaged file may hold
  ASSERT_EQ(edit_screen(unit, index), RunEnd::kReturned) << "no square, no prompts";
}

}  // namespace
