// Sections: keyboard reading; directions; joystick and mouse steps; update.
#include "platform/input.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "platform/backend.h"

InputState input;
JoystickCalibration joystick_calibration;
MouseTracking mouse_tracking;

namespace {

constexpr uint8_t kExtendedBit = 0x80;
// The characters 0, 1 and 2 make the next character an extended code.
constexpr uint8_t kLastPrefix = 2;

// Mouse reports waiting behind keys of the buffer: each is delivered once
// the keys read before it have been.
struct QueuedPointer {
  PointerEvent event;
  size_t keys_ahead;  // keys of the buffer before it
};
std::deque<QueuedPointer> pointer_queue;

// A prefix read with no character behind it yet (Ctrl-A typed alone on a
// terminal): the next character read, in this update or a later one, is
// recorded as an extended code.
bool prefix_pending = false;

struct KeyDirection {
  KeyCode key;
  int16_t dx, dy;
};
constexpr KeyDirection kKeyDirections[] = {
    {.key = KEY_UP, .dx = 0, .dy = -1},
    {.key = '8', .dx = 0, .dy = -1},
    {.key = KEY_LEFT, .dx = -1, .dy = 0},
    {.key = '4', .dx = -1, .dy = 0},
    {.key = KEY_RIGHT, .dx = 1, .dy = 0},
    {.key = '6', .dx = 1, .dy = 0},
    {.key = KEY_DOWN, .dx = 0, .dy = 1},
    {.key = '2', .dx = 0, .dy = 1},
};

// The innermost pause watch's hook, and whether input came since it was
// last called (or since the watch began).
InputPauseHook pause_hook = nullptr;
bool pause_due = false;

// The screen is presented first, as the wait would present it: the hook's
// work comes after what the author sees.
void call_pause_hook_if_due() {
  if (pause_hook == nullptr || !pause_due) return;
  pause_due = false;
  backend->present();
  pause_hook();
}

void append_key(uint8_t code) {
  input.key_buffer.push_back(static_cast<char>(code));
  input.key_pasted.push_back(backend->pasted());
}

// Reads the characters available into the buffer by the prefix rule, as
// many as it holds: the rest wait in the backend, so a long paste or a burst
// of typed keys loses none.
void read_available_keys() {
  // With nothing queued, wait up to one tick for a key so idle loops sleep
  // instead of spinning.
  if (!input_pending() && !backend->key_available()) {
    call_pause_hook_if_due();
    backend->wait_for_input(1);
  }
  while (input.key_buffer.size() < kKeyBufferCapacity && backend->key_available()) {
    PointerEvent pointer;
    if (backend->take_pointer(pointer)) {
      pointer_queue.push_back(QueuedPointer{pointer, input.key_buffer.size()});
      continue;
    }
    uint8_t c = backend->read_char();
    if (prefix_pending) {
      prefix_pending = false;
      append_key(c | kExtendedBit);
    } else if (c <= kLastPrefix) {
      prefix_pending = true;
    } else {
      append_key(c);
    }
  }
}

// Takes the first key off the buffer; the mouse reports behind it come a
// key nearer their turn.
void pop_key() {
  input.key_buffer.erase(0, 1);
  if (!input.key_pasted.empty()) input.key_pasted.pop_front();
  for (QueuedPointer& queued : pointer_queue) {
    if (queued.keys_ahead > 0) --queued.keys_ahead;
  }
}

bool front_pasted() { return !input.key_pasted.empty() && input.key_pasted.front(); }

// True when the next mouse report is next in turn. The buffer may have been
// emptied since (keys flushed): what stood before a report is gone then.
bool pointer_due() {
  return !pointer_queue.empty() && std::min(pointer_queue.front().keys_ahead, input.key_buffer.size()) == 0;
}

// key := the first queued key, or 0; or a mouse report whose turn it is,
// with the key 0. Pasted keys are passed over where the loop types no text,
// and that is noted for the author.
void take_key() {
  input.pointer = PointerEvent{};
  input.key_from_paste = false;
  while (input.paste_use == PasteUse::kDrop && !input.key_buffer.empty() && front_pasted() && !pointer_due()) {
    pop_key();
    input.paste_dropped = true;
  }
  if (pointer_due()) {
    input.pointer = pointer_queue.front().event;
    pointer_queue.pop_front();
    input.key = KEY_NONE;
    pause_due = true;
    return;
  }
  if (input.key_buffer.empty()) {
    input.key = KEY_NONE;
    return;
  }
  input.key = static_cast<KeyCode>(input.key_buffer.front());
  input.key_from_paste = front_pasted();
  pop_key();
  pause_due = true;
}

// Sets the direction a key stands for; false when it stands for none.
bool apply_key_direction(KeyCode key) {
  for (const KeyDirection& row : kKeyDirections) {
    if (row.key == key) {
      input.delta_x = row.dx;
      input.delta_y = row.dy;
      return true;
    }
  }
  return false;
}

// A button press fires once until its consumer has seen it released.
void apply_button(bool down) {
  if (down) {
    if (!input.fire_held) input.fire = true;
  } else {
    input.fire_held = false;
  }
}

// Adds motion to an accumulator without letting a burst wrap its sign.
int16_t accumulate(int16_t acc, int16_t motion) {
  return static_cast<int16_t>(std::clamp(acc + motion, -32768, 32767));
}

// A step of -1 or +1 once |acc| passes the threshold, clearing it.
int16_t take_mouse_step(int16_t& acc, int16_t threshold) {
  if (std::abs(acc) <= threshold) return 0;
  int16_t step = acc > 0 ? 1 : -1;
  acc = 0;
  return step;
}

// No mouse driver exists on a terminal: the mouse reads still.
MouseReading read_mouse() { return MouseReading{}; }

}  // namespace

void input_init() {
  input.delta_x = input.delta_y = 0;
  input.fire = input.fire_held = false;
  mouse_tracking = MouseTracking{};
  input_clear_keys();
  input.paste_dropped = false;
  input.pointer = PointerEvent{};
  pointer_queue.clear();
  prefix_pending = false;
}

InputPauseWatch::InputPauseWatch(InputPauseHook hook) : saved_hook_(pause_hook) {
  pause_hook = hook;
  pause_due = true;
}

// What an inner screen did is the outer one's work too: its next pause
// looks again.
InputPauseWatch::~InputPauseWatch() {
  pause_hook = saved_hook_;
  pause_due = true;
}

void input_clear_keys() {
  input.key_buffer.clear();
  input.key_pasted.clear();
}

bool input_pending() { return !input.key_buffer.empty() || !pointer_queue.empty(); }

bool input_waiting() { return input_pending() || backend->key_waiting(); }

void read_shift_state() { input.shift_held = backend->shift_down(); }

void read_joystick(int16_t& x, int16_t& y) {
  int raw_x = -1, raw_y = -1;
  backend->joystick_read(raw_x, raw_y);
  x = static_cast<int16_t>(std::clamp(raw_x, -1, 32767));
  y = static_cast<int16_t>(std::clamp(raw_y, -1, 32767));
}

bool joystick_button_down() { return backend->joystick_button_down(); }

void joystick_step() {
  int16_t x = 0, y = 0;
  read_joystick(x, y);
  // A stick that stopped answering gives no direction rather than a
  // reading far off to the upper left.
  if (x >= 0 && y >= 0) {
    const JoystickCalibration& cal = joystick_calibration;
    int rx = x - cal.centre_x, ry = y - cal.centre_y;
    if (std::abs(rx) > std::abs(ry)) {
      if (rx < cal.left_x / 2) input.delta_x = -1;
      else if (rx > cal.right_x / 2) input.delta_x = 1;
    } else {
      if (ry < cal.top_y / 2) input.delta_y = -1;
      else if (ry > cal.bottom_y / 2) input.delta_y = 1;
    }
    input.joystick_moved = input.delta_x != 0 || input.delta_y != 0;
  }
  apply_button(joystick_button_down());
}

void mouse_step(const MouseReading& reading) {
  MouseTracking& m = mouse_tracking;
  m.mouse_acc_x = accumulate(m.mouse_acc_x, reading.motion_x);
  m.mouse_acc_y = accumulate(m.mouse_acc_y, reading.motion_y);
  if (std::abs(m.mouse_acc_x) > std::abs(m.mouse_acc_y)) {
    input.delta_x = take_mouse_step(m.mouse_acc_x, m.mouse_threshold_x);
  } else if (std::abs(m.mouse_acc_y) > std::abs(m.mouse_acc_x)) {
    input.delta_y = take_mouse_step(m.mouse_acc_y, m.mouse_threshold_y);
  }
  apply_button(reading.left);
  if (!reading.right && !reading.middle) {
    m.mouse_last_dx = m.mouse_last_dy = 0;
  } else if (input.delta_x != 0 || input.delta_y != 0) {
    m.mouse_last_dx = input.delta_x;
    m.mouse_last_dy = input.delta_y;
  } else {
    input.delta_x = m.mouse_last_dx;
    input.delta_y = m.mouse_last_dy;
  }
}

void input_update() {
  input.delta_x = input.delta_y = 0;
  input.fire = false;
  input.joystick_moved = false;
  read_available_keys();
  take_key();
  bool key_direction = apply_key_direction(input.key);
  read_shift_state();
  if (key_direction) {
    input.fire = input.shift_held;
  } else if (input.joystick_enabled) {
    joystick_step();
  } else if (input.mouse_enabled) {
    mouse_step(read_mouse());
  }
}

void input_wait_key() {
  do {
    input_update();
  } while (input.key == KEY_NONE);
}
