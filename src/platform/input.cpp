#include "platform/input.h"

#include "platform/backend.h"

InputState input;
JoystickCalibration joystick_calibration;

void input_init() {
  input.delta_x = input.delta_y = 0;
  input.fire = input.fire_held = false;
  input.key_buffer.clear();
}

// FIXME: no joystick or mouse yet; the keyboard is the only controller.
void detect_controllers() {
  input.joystick_enabled = false;
  input.mouse_enabled = false;
}

bool choose_controller() { return true; }

void read_shift_state() { input.shift_held = backend->shift_down(); }

namespace {

void append_key(uint8_t code) {
  if (input.key_buffer.size() < kKeyBufferCapacity) input.key_buffer.push_back(static_cast<char>(code));
}

void read_available_keys() {
  // With nothing queued, wait up to one tick for a key so idle loops sleep.
  if (input.key_buffer.empty() && !backend->key_available()) backend->wait_for_input(1);
  while (backend->key_available()) {
    uint8_t c = backend->read_char();
    if (c <= 2) {
      append_key(static_cast<uint8_t>(backend->read_char() | 0x80));
    } else {
      append_key(c);
    }
  }
}

}  // namespace

void input_update() {
  input.delta_x = input.delta_y = 0;
  input.fire = false;
  input.joystick_moved = false;
  read_available_keys();
  if (input.key_buffer.empty()) {
    input.key = 0;
  } else {
    input.key = static_cast<KeyCode>(input.key_buffer.front());
    input.key_buffer.erase(0, 1);
  }
  switch (input.key) {
    case KEY_UP: case '8': input.delta_y = -1; break;
    case KEY_LEFT: case '4': input.delta_x = -1; break;
    case KEY_RIGHT: case '6': input.delta_x = 1; break;
    case KEY_DOWN: case '2': input.delta_y = 1; break;
    default: break;
  }
  read_shift_state();
  if (input.delta_x != 0 || input.delta_y != 0) input.fire = input.shift_held;
}

void input_wait_key() {
  do {
    input_update();
  } while (input.key == 0);
}
