// The controller question and the joystick calibration of the
// configuration screen, printed as console text.
#include <cctype>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/input.h"
#include "platform/timer.h"

namespace {

constexpr int kNoKey = -1;
constexpr int kSettleMs = 25;

// Takes one character if one is waiting (an extended key reads as 0);
// kNoKey when none is.
int poll_raw_key() {
  if (!backend->key_available()) return kNoKey;
  uint8_t c = backend->read_char();
  if (c == 0) {
    backend->read_char();
    return 0;
  }
  return c;
}

// Reads raw keys, upper-cased, until one the question accepts.
int read_controller_answer() {
  for (;;) {
    int c = std::toupper(console_read_raw_key());
    if (c == 'K' || c == KEY_ESCAPE) return c;
    if (c == 'J' && input.joystick_enabled) return c;
    if (c == 'M' && input.mouse_enabled) return c;
  }
}

// Waits for the button to go down, keeping the reading taken just before it
// was seen down; false on Escape.
bool wait_for_press(int16_t& x, int16_t& y) {
  for (;;) {
    int key = poll_raw_key();
    read_joystick(x, y);
    if (key == KEY_ESCAPE) return false;
    if (joystick_button_down()) return true;
    backend->wait_for_input(1);
  }
}

// Waits for the button to come up again; false on Escape.
bool wait_for_release() {
  for (;;) {
    if (poll_raw_key() == KEY_ESCAPE) return false;
    if (!joystick_button_down()) return true;
    backend->wait_for_input(1);
  }
}

// Runs the three steps into the calibration; false on Escape.
bool read_calibration_points() {
  JoystickCalibration& cal = joystick_calibration;
  return calibration_step("  Center joystick and press button: ", cal.centre_x, cal.centre_y) &&
         calibration_step("  Move joystick to UPPER LEFT corner and press button: ", cal.left_x, cal.top_y) &&
         calibration_step("  Move joystick to LOWER RIGHT corner and press button: ", cal.right_x, cal.bottom_y);
}

// Makes the corners relative and tells whether they span the stick's travel.
bool calibration_acceptable() {
  JoystickCalibration& cal = joystick_calibration;
  cal.left_x = static_cast<int16_t>(cal.left_x - cal.centre_x);
  cal.right_x = static_cast<int16_t>(cal.right_x - cal.centre_x);
  cal.top_y = static_cast<int16_t>(cal.top_y - cal.centre_y);
  cal.bottom_y = static_cast<int16_t>(cal.bottom_y - cal.centre_y);
  return cal.left_x <= 0 && cal.right_x >= 2 && cal.top_y <= 0 && cal.bottom_y >= 2;
}

// The retry question after a failed calibration.
bool retry_wanted() {
  console_write("  Calibration failed - try again (y/N)? ");
  int c = console_read_raw_key();
  console_write_line("");
  return c == 'Y' || c == 'y';
}

}  // namespace

bool detect_joystick() {
  if (!backend->joystick_present()) return false;
  int16_t x = 0, y = 0;
  read_joystick(x, y);
  return x > 0 && y > 0;
}

bool detect_mouse() { return false; }

void detect_controllers() {
  input.joystick_enabled = detect_joystick();
  input.mouse_enabled = detect_mouse();
}

bool calibration_step(std::string_view prompt, int16_t& x, int16_t& y) {
  console_write(prompt);
  bool completed = wait_for_press(x, y);
  delay_ms(kSettleMs);
  if (completed) completed = wait_for_release();
  delay_ms(kSettleMs);
  console_write("\n\n");
  return completed;
}

void calibrate_joystick() {
  for (;;) {
    input.joystick_enabled = false;
    console_write_line("");
    console_write_line("  Joystick calibration:  Press ESCAPE to abort.");
    console_write_line("");
    if (!read_calibration_points()) return;
    if (calibration_acceptable()) {
      input.joystick_enabled = true;
      return;
    }
    if (!retry_wanted()) return;
  }
}

bool choose_controller() {
  if (!input.joystick_enabled && !input.mouse_enabled) return true;
  console_write_line("");
  console_write("  Game controller:  K)eyboard");
  if (input.joystick_enabled) console_write(",  J)oystick");
  if (input.mouse_enabled) console_write(",  M)ouse");
  console_write("?  ");
  int answer = read_controller_answer();
  console_write_line("");
  input.joystick_enabled = input.mouse_enabled = false;
  if (answer == 'J') {
    input.joystick_enabled = true;
    calibrate_joystick();
  } else if (answer == 'M') {
    input.mouse_enabled = true;
  }
  console_write_line("");
  return answer != KEY_ESCAPE;
}
