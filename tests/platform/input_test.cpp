/*
 * Feeds keys, pastes, joystick and mouse readings to the input layer through a headless backend
 * and checks what comes out. An update publishes its result in the global input state, and the
 * tests copy it at once because the next update overwrites it. The run call carries a loop until
 * it returns or the script is used up, which is what ends the endless loops here. Calibration and
 * mouse accumulators are globals too, so cases set or reset them first. The last group goes
 * through detecting, choosing and calibrating a controller and compares the screen text as well.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/input.h"
#include "support/harness.h"

namespace {

// A copy of what one update delivered, so that several can be collected during a run and compared
// afterwards.
struct Update {
  int key;
  int dx, dy;
  bool fire;
};

// A field added to Update has to be added here too, or a difference in it goes unnoticed.
bool operator==(const Update& a, const Update& b) {
  return a.key == b.key && a.dx == b.dx && a.dy == b.dy && a.fire == b.fire;
}

// Found by the test library when a comparison fails, so the message shows fields instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Update& u) {
  return out << "{key " << u.key << ", (" << u.dx << ", " << u.dy << "), fire " << u.fire << "}";
}

Update current() { return Update{input.key, input.delta_x, input.delta_y, input.fire}; }

// Runs input_wait_key until the script ends and returns every update seen.
std::vector<Update> deliver(ScreenTest& test) {
  std::vector<Update> seen;
  test.run([&] {
    // The loop has no exit of its own. It is ended from outside while waiting for a key, so the
    // results are kept in a vector outside the callback.
    for (;;) {
      input_wait_key();
      seen.push_back(current());
    }
  });
  return seen;
}

struct KeyCase {
  uint8_t code;
  bool shift;
  Update expected;
};

TEST(InputKeys, KeysGiveTheirCodeDirectionAndFire) {
  // Codes from 128 up are extended keys: F1 is 59 behind a prefix, and 59 + 128 = 187. The digits
  // 8, 2, 4 and 6 steer like the arrows, while 5 gives no direction.
  const KeyCase cases[] = {
      {KEY_UP, false, {200, 0, -1, false}},
      {KEY_UP, true, {200, 0, -1, true}},
      {KEY_DOWN, false, {208, 0, 1, false}},
      {KEY_LEFT, true, {203, -1, 0, true}},
      {KEY_RIGHT, false, {205, 1, 0, false}},
      {'8', false, {56, 0, -1, false}},
      {'2', false, {50, 0, 1, false}},
      {'4', false, {52, -1, 0, false}},
      {'6', true, {54, 1, 0, true}},
      {'5', false, {53, 0, 0, false}},
      {'a', true, {'a', 0, 0, false}},  // Shift without a direction never fires
      {KEY_F1, false, {187, 0, 0, false}},
      {KEY_ALT_P, false, {153, 0, 0, false}},
  };
  for (const KeyCase& c : cases) {
    // A new screen and script for each case, so exactly one update is expected from its one key.
    ScreenTest test;
    test.headless.push_key(c.code, c.shift);
    std::vector<Update> seen = deliver(test);
    // The conversion to int prints the code as a number; a uint8_t would be written as a
    // character.
    ASSERT_EQ(seen.size(), 1u) << int{c.code};
    EXPECT_EQ(seen[0], c.expected) << int{c.code};
  }
}

TEST(InputKeys, PrefixCharactersMakeTheNextKeyExtended) {
  ScreenTest test;
  // 'x' is 120, and 120 + 128 = 248 after either prefix. The prefix holds for one key only, so 'y'
  // comes through plain.
  test.script.key(ctrl_key('A')).key('x').key(ctrl_key('B')).key('x').key('y');
  test.headless.push_raw({0, 59});  // the PC's own extended form: F1
  std::vector<int> keys;
  for (const Update& u : deliver(test)) keys.push_back(u.key);
  EXPECT_EQ(keys, (std::vector<int>{248, 248, 'y', KEY_F1})) << "no key 1 or 2 is ever delivered";
}

TEST(InputKeys, AnEscapeAfterAPrefixIsNoLongerEscape) {
  ScreenTest test;
  test.script.key(ctrl_key('A')).key(KEY_ESCAPE);
  std::vector<Update> seen = deliver(test);
  ASSERT_EQ(seen.size(), 1u);
  // 27 | 128 is 155, so a loop that compares with KEY_ESCAPE does not take it for an escape.
  EXPECT_EQ(seen[0].key, 27 | 128);
}

// 2000 keys arriving at once (a long paste, or keys typed ahead while the
// program was busy) are all delivered, in order: what the key buffer cannot
// hold yet waits in the backend.
TEST(InputKeys, ABurstLongerThanTheKeyBufferLosesNoKey) {
  ScreenTest test;
  std::vector<uint8_t> burst(2000);
  // The letters repeat every 26 keys, so one lost key shifts all that follow and the comparison
  // fails.
  for (size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<uint8_t>('a' + i % 26);
  test.headless.push_raw(burst);
  std::vector<uint8_t> seen;
  test.run([&] {
    // Each update delivers one key, so 2000 updates must bring out all 2000, with the buffer's
    // limit checked after each.
    for (size_t i = 0; i < burst.size(); ++i) {
      input_update();
      seen.push_back(input.key);
      EXPECT_LE(input.key_buffer.size(), static_cast<size_t>(kKeyBufferCapacity));
    }
  });
  EXPECT_EQ(seen, burst);
}

// A paste is delivered as typed where a loop types text, and dropped (and
// noted) everywhere else; keys typed after it are taken either way.
TEST(InputKeys, PastedKeysAreTypedOnlyWhereTextIsTyped) {
  for (PasteUse use : {PasteUse::kType, PasteUse::kDrop}) {
    ScreenTest test;
    test.script.paste("ab\r").key('z');
    std::string seen;
    test.run([&] {
      // The typing scope exists in one of the two modes only. It lives inside the callback, so it
      // has ended by the time paste_use is checked below.
      std::optional<PasteTyping> typing;
      if (use == PasteUse::kType) typing.emplace();
      // 'z' is typed and not pasted, so it arrives in both modes and can end the loop. An update
      // without a key leaves 0, which is not collected.
      do {
        input_update();
        if (input.key) seen.push_back(static_cast<char>(input.key));
      } while (input.key != 'z');
    });
    EXPECT_EQ(seen, use == PasteUse::kType ? "ab\rz" : "z");
    EXPECT_EQ(input.paste_dropped, use == PasteUse::kDrop);
    EXPECT_EQ(input.paste_use, PasteUse::kDrop) << "the typing scope has ended";
  }
}

TEST(InputKeys, KeysTypedBetweenUpdatesComeOutInOrderOnce) {
  ScreenTest test;
  test.headless.push_raw({'a', 'b', 'c'});  // all three available in one poll
  std::vector<int> keys;
  test.run([&] {
    input_update();
    keys.push_back(input.key);
    // The first update has fetched all three keys, delivered 'a' and kept the rest; the next ones
    // take from the front.
    EXPECT_EQ(input.key_buffer, "bc");
    input_update();
    keys.push_back(input.key);
    input_update();
    keys.push_back(input.key);
    EXPECT_TRUE(input.key_buffer.empty());
  });
  EXPECT_EQ(keys, (std::vector<int>{'a', 'b', 'c'}));
}

// What the pause hooks saw: for each call, which hook, the keys taken
// before it and whether the screen had been presented since the last key.
struct PauseCall {
  // 'O' for the outer hook, 'I' for the inner one.
  char hook;
  std::string keys;
  bool presented;
  bool operator==(const PauseCall&) const = default;
};
std::ostream& operator<<(std::ostream& out, const PauseCall& c) {
  return out << "{" << c.hook << " after \"" << c.keys << "\", presented " << c.presented << "}";
}
struct PauseLog {
  std::vector<PauseCall> calls;
  std::string keys;
  // The backend's count when the last key was taken. A higher count in called means the screen was
  // presented since then.
  int presentations_at_key = 0;
  // Points into the running test's own screen and has to be set before the first key, because
  // take_key uses it unchecked.
  HeadlessBackend* headless = nullptr;
  void take_key() {
    input_wait_key();
    keys.push_back(static_cast<char>(input.key));
    // Counted after the wait has returned, so presentations made during the wait do not pass for
    // ones made after the key.
    presentations_at_key = headless->presentations();
  }
  void called(char hook) { calls.push_back({hook, keys, headless->presentations() > presentations_at_key}); }
};
// The hooks take no arguments and can reach the log only as a global. Each pause test starts with
// a new one, since the old pointer refers to a screen that is gone.
PauseLog pause_log;
void outer_pause() { pause_log.called('O'); }
void inner_pause() { pause_log.called('I'); }

TEST(InputPauses, TheHookIsCalledOncePerPauseAfterTheKeysTypedAheadWithTheScreenPresented) {
  ScreenTest test;
  pause_log = PauseLog{};
  pause_log.headless = &test.headless;
  // 'a' and 'b' arrive together, so no pause lies between them and the first call comes after
  // "ab". Each wait lasts three ticks, yet gives one call.
  test.script.burst("ab").wait(3).key('c').wait(3);
  test.run([] {
    InputPauseWatch watch(outer_pause);
    for (;;) pause_log.take_key();
  });
  EXPECT_EQ(pause_log.calls, (std::vector<PauseCall>{{'O', "ab", true}, {'O', "abc", true}}));
}

TEST(InputPauses, TheInnermostWatchHoldsAndTheOuterLooksAgainAfterIt) {
  ScreenTest test;
  pause_log = PauseLog{};
  pause_log.headless = &test.headless;
  test.script.key('x').wait(2).key('y').wait(2).key('z').wait(2);
  // 'x' is ready at once, so the outer hook is not called for it. The wait before 'y' falls under
  // the inner watch and gives 'I' after "x"; the wait before 'z' is the outer's again and gives
  // 'O' after "xy".
  EXPECT_EQ(test.run([] {
    {
      InputPauseWatch outer(outer_pause);
      pause_log.take_key();
      {
        InputPauseWatch inner(inner_pause);
        pause_log.take_key();
      }
      pause_log.take_key();
    }
    // No watch: nothing is called.
    input_update();
  }), RunEnd::kReturned);
  EXPECT_EQ(pause_log.calls, (std::vector<PauseCall>{{'I', "x", true}, {'O', "xy", true}}))
      << "the inner watch is called as it begins, the outer again once it ends";
}

// A calibrated joystick centred at (100, 100) with corners 100 away.
struct JoystickTest : ::testing::Test {
  ScreenTest test;
  JoystickTest() {
    test.headless.joystick_attached = true;
    input.joystick_enabled = true;
    // The corners are offsets from the centre, not positions: left_x -100 means a corner at 0. A
    // direction needs more than half the offset, so here more than 50 counts from 100.
    joystick_calibration = {.centre_x = 100, .centre_y = 100, .left_x = -100, .right_x = 100, .top_y = -100, .bottom_y = 100};
  }
  Update update_at(int x, int y, bool button = false) {
    test.headless.joystick_x = x;
    test.headless.joystick_y = y;
    test.headless.joystick_button = button;
    // The queued wait holds no key, so any direction in this update comes from the stick.
    test.headless.push_wait(1);
    input_update();
    return current();
  }
};

struct StickCase {
  int x, y;
  int dx, dy;
};

TEST_F(JoystickTest, TheDominantAxisPastHalfTheCornerGivesTheDirection) {
  // The axis with the larger deflection is judged. (151, 110) is 51 right and 10 down, so it goes
  // right; (40, 40) is 60 off on both axes, and the tie goes up.
  const StickCase cases[] = {
      {49, 100, -1, 0},  // 51 left of centre, past -100 / 2
      {50, 100, 0, 0},   // 50 is not past it
      {151, 110, 1, 0},
      {150, 100, 0, 0},
      {100, 49, 0, -1},
      {95, 151, 0, 1},
      {40, 40, 0, -1},   // equal deflection is judged vertically
      {160, 160, 0, 1},
      {-1, -1, 0, 0},    // no answer: no direction
  };
  for (const StickCase& c : cases) {
    Update u = update_at(c.x, c.y);
    EXPECT_EQ(u.key, 0);
    EXPECT_EQ(u.dx, c.dx) << c.x << "," << c.y;
    EXPECT_EQ(u.dy, c.dy) << c.x << "," << c.y;
    EXPECT_EQ(input.joystick_moved, c.dx != 0 || c.dy != 0) << c.x << "," << c.y;
  }
}

TEST_F(JoystickTest, DivisionTruncatesTowardZero) {
  joystick_calibration.left_x = -3;  // -3 / 2 is -1: two counts left are needed
  // 99 is one count left, which equals the threshold of -1 and is not past it; 98 is two counts
  // left. Rounding down would give -2 and ask for three.
  EXPECT_EQ(update_at(99, 100).dx, 0);
  EXPECT_EQ(update_at(98, 100).dx, -1);
}

TEST_F(JoystickTest, TheButtonFiresOncePerPressWhenTheConsumerHoldsIt) {
  EXPECT_TRUE(update_at(100, 100, true).fire);
  // Marking the press as used is the consumer's part; the input code only clears the mark when it
  // sees the button up.
  input.fire_held = true;  // the consumer acted on it
  EXPECT_FALSE(update_at(100, 100, true).fire) << "still down: no second fire";
  EXPECT_FALSE(update_at(100, 100, false).fire);
  EXPECT_FALSE(input.fire_held) << "released: the hold is cleared";
  EXPECT_TRUE(update_at(100, 100, true).fire);
}

TEST_F(JoystickTest, AKeyDirectionSuppressesTheJoystick) {
  test.headless.joystick_button = true;
  // 100 counts left of centre, far past the 50 needed, so only the key's own direction can keep
  // the stick out.
  test.headless.joystick_x = 0;
  test.headless.joystick_y = 100;
  test.headless.push_key(KEY_UP);
  input_update();
  // The whole joystick is passed over in this update: neither its direction nor its button shows.
  EXPECT_EQ(current(), (Update{KEY_UP, 0, -1, false}));
  EXPECT_FALSE(input.joystick_moved);
  test.headless.push_key('z');
  input_update();
  EXPECT_EQ(current(), (Update{'z', -1, 0, true})) << "a key without a direction leaves the joystick its say";
}

struct MouseCase {
  int16_t motion_x, motion_y;
  int dx, dy;
  int16_t acc_x, acc_y;  // accumulators afterwards
};

TEST(InputMouse, MotionPastTheThresholdOnTheDominantAxisSteps) {
  // A step needs more than 60 counts on the larger axis. It then empties that axis and leaves the
  // other: (61, 10) ends at (0, 10), not at (1, 10), while 60 gives no step and stays for the next
  // reading.
  const MouseCase cases[] = {
      {61, 10, 1, 0, 0, 10},
      {60, 0, 0, 0, 60, 0},
      {-61, 0, -1, 0, 0, 0},
      {5, -70, 0, -1, 5, 0},
      {30, 30, 0, 0, 30, 30},
      {-40, 40, 0, 0, -40, 40},
  };
  for (const MouseCase& c : cases) {
    input = InputState{};
    // The accumulators have to be empty for each case. The 60 left by the second would turn the
    // third's -61 into -1, and no step would come.
    input_init();
    mouse_step(MouseReading{.motion_x = c.motion_x, .motion_y = c.motion_y});
    EXPECT_EQ(input.delta_x, c.dx) << c.motion_x << "," << c.motion_y;
    EXPECT_EQ(input.delta_y, c.dy) << c.motion_x << "," << c.motion_y;
    EXPECT_EQ(mouse_tracking.mouse_acc_x, c.acc_x) << c.motion_x << "," << c.motion_y;
    EXPECT_EQ(mouse_tracking.mouse_acc_y, c.acc_y) << c.motion_x << "," << c.motion_y;
  }
}

TEST(InputMouse, MotionAccumulatesAcrossReadings) {
  input_init();
  mouse_step(MouseReading{.motion_x = 40});
  EXPECT_EQ(input.delta_x, 0);
  // 40 + 21 = 61 passes the threshold, though neither reading does alone.
  mouse_step(MouseReading{.motion_x = 21});
  EXPECT_EQ(input.delta_x, 1);
}

TEST(InputMouse, HoldingRightOrMiddleRepeatsTheLastDirection) {
  input_init();
  auto step = [](int16_t motion_x, bool right, bool middle) {
    // Cleared first, so the value returned comes from this reading and not from the one before.
    input.delta_x = input.delta_y = 0;
    mouse_step(MouseReading{.motion_x = motion_x, .right = right, .middle = middle});
    return input.delta_x;
  };
  EXPECT_EQ(step(-70, true, false), -1);
  EXPECT_EQ(step(0, true, false), -1);
  // Changing from the right button to the middle one with no reading between that has both up
  // keeps the direction.
  EXPECT_EQ(step(0, false, true), -1);
  EXPECT_EQ(step(0, false, false), 0) << "release forgets the direction";
  // Pressing again repeats nothing until new motion has made a step.
  EXPECT_EQ(step(0, true, false), 0);
}

TEST(InputMouse, TheLeftButtonFiresOncePerPress) {
  input_init();
  mouse_step(MouseReading{.left = true});
  EXPECT_TRUE(input.fire);
  // mouse_step is called here without an update around it, so the old fire is cleared by hand;
  // otherwise it would look like a second one.
  input.fire = false;
  input.fire_held = true;
  mouse_step(MouseReading{.left = true});
  EXPECT_FALSE(input.fire);
  mouse_step(MouseReading{});
  EXPECT_FALSE(input.fire_held);
}

// The configuration screen's question area, starting at the top left.
struct ControllerTest : ::testing::Test {
  ScreenTest test;
  // The window and the cursor count from 1, while row counts from 0: row(1) is the line where
  // cursor_y is 2.
  ControllerTest() { console_window(1, 1, 80, 25); }
  std::string row(int y) { return screen_text(0, y, 80); }
  static std::string padded(std::string_view text) {
    std::string line(text);
    // Rows are read at the full width of 80, so the expected text is filled up with blanks.
    line.resize(80, ' ');
    return line;
  }
  // Puts the stick at (x, y), then presses and releases the button, and
  // lets a tick pass so that a key typed next is not swallowed by the step.
  void press_at(int x, int y) {
    HeadlessBackend& h = test.headless;
    // The step runs later, when press_at has returned, so x and y are captured by value; the
    // backend lives as long as the fixture.
    test.script.then([&h, x, y] {
      h.joystick_x = x;
      h.joystick_y = y;
      h.joystick_button = false;
    });
    // The button goes down a tick after the stick has moved, so the reading taken at the press
    // sees the new position.
    test.script.wait(1).then([&h] { h.joystick_button = true; }).wait(1).then([&h] { h.joystick_button = false; }).wait(1);
  }
  void attach_joystick() {
    test.headless.joystick_attached = true;
    test.headless.joystick_x = test.headless.joystick_y = 500;
    detect_controllers();
  }
};

TEST_F(ControllerTest, WithNothingDetectedTheQuestionIsNotAsked) {
  detect_controllers();
  ASSERT_FALSE(input.joystick_enabled);
  // Starts as false, so the true below must come from the call: having nothing to choose counts as
  // going on.
  bool result = false;
  EXPECT_EQ(test.run([&] { result = choose_controller(); }), RunEnd::kReturned);
  EXPECT_TRUE(result);
  EXPECT_EQ(console.cursor_y, 1) << "nothing printed";
  EXPECT_EQ(row(0), padded(""));
}

TEST_F(ControllerTest, AJoystickThatDoesNotAnswerIsNotDetected) {
  test.headless.joystick_attached = true;
  // The 0 on this axis counts as no answer, even though the other axis gives 40.
  test.headless.joystick_x = 0;
  test.headless.joystick_y = 40;
  detect_controllers();
  EXPECT_FALSE(input.joystick_enabled);
}

TEST_F(ControllerTest, KeyboardIsChosenAndOtherKeysAreIgnored) {
  attach_joystick();
  ASSERT_TRUE(input.joystick_enabled);
  test.script.type("xm").key('k');
  bool result = false;
  EXPECT_EQ(test.run([&] { result = choose_controller(); }), RunEnd::kReturned);
  EXPECT_TRUE(result);
  EXPECT_FALSE(input.joystick_enabled);
  EXPECT_EQ(row(1), padded("  Game controller:  K)eyboard,  J)oystick?  "));
  EXPECT_EQ(console.cursor_y, 4) << "the line ended, then an empty line";
}

TEST_F(ControllerTest, EscapeAbandonsStartUp) {
  attach_joystick();
  test.script.key(KEY_ESCAPE);
  // Starts as true, so the false below must come from the call.
  bool result = true;
  test.run([&] { result = choose_controller(); });
  EXPECT_FALSE(result);
  EXPECT_FALSE(input.joystick_enabled);
}

TEST_F(ControllerTest, JoystickIsCalibratedAndAccepted) {
  attach_joystick();
  test.script.key('j');
  press_at(500, 500);
  press_at(400, 400);
  press_at(502, 502);  // lower right 2 past centre on both axes: the least accepted
  bool result = false;
  EXPECT_EQ(test.run([&] { result = choose_controller(); }), RunEnd::kReturned);
  EXPECT_TRUE(result);
  EXPECT_TRUE(input.joystick_enabled);
  const JoystickCalibration& cal = joystick_calibration;
  EXPECT_EQ(cal.centre_x, 500);
  EXPECT_EQ(cal.centre_y, 500);
  // Offsets from the centre: 400 - 500 = -100 here, and 502 - 500 = 2 for the lower right.
  EXPECT_EQ(cal.left_x, -100);
  EXPECT_EQ(cal.top_y, -100);
  EXPECT_EQ(cal.right_x, 2);
  EXPECT_EQ(cal.bottom_y, 2);
  EXPECT_EQ(row(3), padded("  Joystick calibration:  Press ESCAPE to abort."));
  EXPECT_EQ(row(5), padded("  Center joystick and press button: "));
  EXPECT_EQ(row(7), padded("  Move joystick to UPPER LEFT corner and press button: "));
  EXPECT_EQ(row(9), padded("  Move joystick to LOWER RIGHT corner and press button: "));
}

TEST_F(ControllerTest, ACornerOneCountPastCentreIsRejectedAndRetried) {
  test.headless.joystick_attached = true;
  press_at(500, 500);
  // The upper left repeats the centre and gives offsets of 0. The second round does the same and
  // is accepted, so the first fails only because 501 - 500 = 1.
  press_at(500, 500);
  press_at(501, 502);  // right_x 1: too little travel
  test.script.key('y');
  press_at(500, 500);
  press_at(500, 500);
  press_at(502, 502);
  EXPECT_EQ(test.run([] { calibrate_joystick(); }), RunEnd::kReturned);
  EXPECT_TRUE(input.joystick_enabled);
  EXPECT_EQ(row(9), padded("  Calibration failed - try again (y/N)? "));
  EXPECT_EQ(row(11), padded("  Joystick calibration:  Press ESCAPE to abort."));
}

TEST_F(ControllerTest, DecliningTheRetryLeavesTheKeyboard) {
  test.headless.joystick_attached = true;
  press_at(500, 500);
  press_at(600, 500);  // left_x +100: not left of centre at all
  // 700 - 500 = 200 is ample travel, so the left corner alone causes the rejection.
  press_at(700, 700);
  test.script.key('n');
  EXPECT_EQ(test.run([] { calibrate_joystick(); }), RunEnd::kReturned);
  EXPECT_FALSE(input.joystick_enabled);
}

TEST_F(ControllerTest, EscapeDuringAStepDisablesTheJoystick) {
  test.headless.joystick_attached = true;
  press_at(500, 500);
  // The centre is already taken, but one finished step is not enough: leaving the second one turns
  // the joystick off.
  test.script.key(KEY_ESCAPE);
  EXPECT_EQ(test.run([] { calibrate_joystick(); }), RunEnd::kReturned);
  EXPECT_FALSE(input.joystick_enabled);
  EXPECT_EQ(row(5), padded("  Move joystick to UPPER LEFT corner and press button: "));
  EXPECT_EQ(console.cursor_y, 8) << "the abandoned prompt is closed with two line ends";
}

TEST_F(ControllerTest, AStepKeepsTheReadingTakenAsTheButtonWentDown) {
  test.headless.joystick_attached = true;
  HeadlessBackend& h = test.headless;
  test.script.then([&h] { h.joystick_x = 300; h.joystick_y = 310; });
  test.script.wait(1).then([&h] { h.joystick_button = true; });
  // Moving the stick while the button is still held changes nothing.
  test.script.wait(1).then([&h] { h.joystick_x = 900; }).wait(1).then([&h] { h.joystick_button = false; });
  int16_t x = 0, y = 0;
  bool completed = false;
  test.run([&] { completed = calibration_step("  Center joystick and press button: ", x, y); });
  EXPECT_TRUE(completed);
  // 900 was the value at the release, so 300 shows that the reading from the press was kept.
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 310);
}

}  // namespace
