#pragma once
// Input: the keyboard (and an optional joystick or mouse) read as one polled
// state. Every interactive loop calls input_update and reads InputState.
#include <cstdint>
#include <string>

// A character code, or 128 plus the scan code of an extended key; 0 = none.
using KeyCode = uint8_t;

constexpr KeyCode KEY_NONE = 0;
constexpr KeyCode KEY_BACKSPACE = 8;
constexpr KeyCode KEY_TAB = 9;
constexpr KeyCode KEY_ENTER = 13;
constexpr KeyCode KEY_ESCAPE = 27;
constexpr KeyCode KEY_CTRL_BACKSPACE = 127;
constexpr KeyCode KEY_ALT_P = 153;
constexpr KeyCode KEY_F1 = 187;
constexpr KeyCode KEY_F2 = 188;
constexpr KeyCode KEY_F3 = 189;
constexpr KeyCode KEY_F4 = 190;
constexpr KeyCode KEY_F5 = 191;
constexpr KeyCode KEY_F6 = 192;
constexpr KeyCode KEY_F7 = 193;
constexpr KeyCode KEY_F8 = 194;
constexpr KeyCode KEY_F9 = 195;
constexpr KeyCode KEY_F10 = 196;
constexpr KeyCode KEY_HOME = 199;
constexpr KeyCode KEY_UP = 200;
constexpr KeyCode KEY_PAGE_UP = 201;
constexpr KeyCode KEY_LEFT = 203;
constexpr KeyCode KEY_RIGHT = 205;
constexpr KeyCode KEY_END = 207;
constexpr KeyCode KEY_DOWN = 208;
constexpr KeyCode KEY_PAGE_DOWN = 209;
constexpr KeyCode KEY_INSERT = 210;
constexpr KeyCode KEY_DELETE = 211;

// Ctrl plus a letter, as the keyboard delivers it (Ctrl-C is 3).
constexpr KeyCode ctrl_key(char letter) { return static_cast<KeyCode>(letter & 0x1F); }

constexpr int kKeyBufferCapacity = 255;

struct InputState {
  KeyCode key = 0;            // key of the last update, 0 when none
  int16_t delta_x = 0;        // direction of the last update
  int16_t delta_y = 0;
  bool fire = false;          // Shift with a direction, or a new button press
  bool fire_held = false;     // set by the consumer of a button press
  bool shift_held = false;
  bool joystick_moved = false;
  std::string key_buffer;     // keys read and not yet delivered
  bool joystick_enabled = false;
  bool mouse_enabled = false;
};
extern InputState input;

struct JoystickCalibration {
  int16_t centre_x = 0, centre_y = 0;
  int16_t left_x = 0, right_x = 0, top_y = 0, bottom_y = 0;
};
extern JoystickCalibration joystick_calibration;

void input_init();
void detect_controllers();
// The controller question; false when the user pressed Escape.
bool choose_controller();
void input_update();
void input_wait_key();
void read_shift_state();
