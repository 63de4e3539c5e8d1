#pragma once
// Input: the keyboard (and an optional joystick or mouse) read as one polled
// state. Every interactive loop calls input_update and reads InputState.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// A character code, or 128 plus the scan code of an extended key; 0 = none.
using KeyCode = uint8_t;

constexpr KeyCode KEY_NONE = 0;
constexpr KeyCode KEY_BACKSPACE = 8;
constexpr KeyCode KEY_TAB = 9;
constexpr KeyCode KEY_ENTER = 13;
constexpr KeyCode KEY_ESCAPE = 27;
constexpr KeyCode KEY_CTRL_BACKSPACE = 127;
constexpr KeyCode KEY_SHIFT_TAB = 143;  // Shift-Tab, scan code 15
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

// The key with a lower-case letter made upper-case, as the commands and
// menus take their letters; every other code unchanged.
constexpr KeyCode key_upper(KeyCode key) { return key >= 'a' && key <= 'z' ? static_cast<KeyCode>(key - 32) : key; }

constexpr int kKeyBufferCapacity = 255;

// What the loop reading keys does with keys that came from a paste: only
// loops where text is typed take them; anywhere else a paste would run as
// commands, so it is dropped.
enum class PasteUse : uint8_t { kDrop, kType };

// The terminal's mouse: a report of a button or the wheel at a screen cell.
// It reaches the program as input of its own, never as a key: while one is
// delivered, input.key is KEY_NONE and input.pointer says what happened,
// so a loop that knows nothing of the mouse sees nothing at all.
enum class PointerAction : uint8_t { kNone, kPress, kDrag, kRelease, kWheelUp, kWheelDown };
enum class PointerButton : uint8_t { kNone, kLeft, kMiddle, kRight };
struct PointerEvent {
  PointerAction action = PointerAction::kNone;
  PointerButton button = PointerButton::kNone;  // the button pressed, dragged with or let go
  int16_t x = 0;                                // screen cell, 0..79
  int16_t y = 0;                                // screen row, 0..24
  bool shift = false, alt = false, ctrl = false;
  bool operator==(const PointerEvent&) const = default;
};

struct InputState {
  KeyCode key = 0;            // key of the last update, 0 when none
  bool key_from_paste = false;  // that key came from a paste
  int16_t delta_x = 0;        // direction of the last update
  int16_t delta_y = 0;
  bool fire = false;          // Shift with a direction, or a new button press
  bool fire_held = false;     // set by the consumer of a button press
  bool shift_held = false;
  bool joystick_moved = false;
  std::string key_buffer;     // keys read and not yet delivered
  std::deque<bool> key_pasted;  // for each key in the buffer: it came from a paste
  PasteUse paste_use = PasteUse::kDrop;  // set by the loops that type text
  bool paste_dropped = false;  // a pasted key was dropped since the editor last told the author
  bool joystick_enabled = false;
  bool mouse_enabled = false;
  PointerEvent pointer;       // the terminal mouse's report of the last update, kNone when none
};
extern InputState input;

// Raw readings with the stick centred, and the corner readings, stored
// relative to the centre once calibration has finished.
struct JoystickCalibration {
  int16_t centre_x = 0, centre_y = 0;
  int16_t left_x = 0, right_x = 0, top_y = 0, bottom_y = 0;
};
extern JoystickCalibration joystick_calibration;

// Mouse motion gathered between directions.
struct MouseTracking {
  int16_t mouse_acc_x = 0, mouse_acc_y = 0;              // mickeys not yet turned into a step
  int16_t mouse_threshold_x = 60, mouse_threshold_y = 60;
  int16_t mouse_last_dx = 0, mouse_last_dy = 0;          // repeated while right or middle is held
};
extern MouseTracking mouse_tracking;

// One reading of the mouse driver: motion since the previous one, buttons.
struct MouseReading {
  int16_t motion_x = 0, motion_y = 0;
  bool left = false, right = false, middle = false;
};

// True while keys or mouse reports read from the backend wait to be
// delivered.
bool input_pending();
// True while a key or mouse report waits: read into the buffer, or held by
// the backend, typed ahead of what the program is doing.
bool input_waiting();
// Resets directions, fire, the mouse tracking and the key buffer.
void input_init();
// Empties the key buffer (keys the backend still holds stay there).
void input_clear_keys();

// While one lives, pasted keys are delivered as typed; the loops of the
// program and text editors, the prompts and text mode hold one.
class PasteTyping {
 public:
  PasteTyping() : saved_(input.paste_use) { input.paste_use = PasteUse::kType; }
  ~PasteTyping() { input.paste_use = saved_; }
  PasteTyping(const PasteTyping&) = delete;
  PasteTyping& operator=(const PasteTyping&) = delete;

 private:
  PasteUse saved_;
};

// A screen that changes the world while it stays open (a dialog, a list, a
// parameter screen, the program editor) has the author's work made durable
// when the keys pause, as the board editor does between its keys. While a
// watch lives, the key wait calls its hook once the keys pause after input
// (and once after the watch begins): with no key waiting and the screen
// presented, just before the wait sleeps, so it never holds a key's update
// back. The innermost watch holds.
using InputPauseHook = void (*)();
class InputPauseWatch {
 public:
  explicit InputPauseWatch(InputPauseHook hook);
  ~InputPauseWatch();
  InputPauseWatch(const InputPauseWatch&) = delete;
  InputPauseWatch& operator=(const InputPauseWatch&) = delete;

 private:
  InputPauseHook saved_hook_;
};

// joystick_enabled := a joystick answers; mouse_enabled := a mouse driver.
void detect_controllers();
// The controller question; false when the user pressed Escape. Asks
// nothing and returns true when neither a joystick nor a mouse was found.
bool choose_controller();
// One poll: the next key, its direction, fire, Shift; the joystick or mouse
// gives the direction only when no key did.
void input_update();
// Repeats input_update until a key comes.
void input_wait_key();
// shift_held := a Shift key is down.
void read_shift_state();

// One reading of the joystick; (-1, -1) when none answers.
void read_joystick(int16_t& x, int16_t& y);
// Button 1 or 2 of the joystick is down.
bool joystick_button_down();
// A joystick is present when both readings are above 0.
bool detect_joystick();
// A mouse driver is present. There is none on a terminal.
bool detect_mouse();
// The joystick's share of input_update: direction by the dominant axis
// against the calibration, fire on a new button press.
void joystick_step();
// The mouse's share of input_update, from one reading of the driver.
void mouse_step(const MouseReading& reading);
// The calibration dialogue; joystick_enabled tells whether it succeeded.
void calibrate_joystick();
// One calibration step: prints the prompt and keeps the reading taken as the
// button went down. False when Escape was pressed.
bool calibration_step(std::string_view prompt, int16_t& x, int16_t& y);
