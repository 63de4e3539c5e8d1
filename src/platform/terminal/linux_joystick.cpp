#include "platform/terminal/linux_joystick.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <unistd.h>

#include <cerrno>

LinuxJoystick linux_joystick;

namespace {

// A device value as a reading: -32768 .. 32767 onto 1 .. 1024.
int reading(int16_t value) { return (value + 32768) * kLinuxJoystickSpan / 65536 + 1; }

// Applies one event; only the first two axes and buttons matter.
void apply_event(const js_event& event) {
  int type = event.type & ~JS_EVENT_INIT;
  if (type == JS_EVENT_AXIS) {
    if (event.number == 0) linux_joystick.axis_x = event.value;
    if (event.number == 1) linux_joystick.axis_y = event.value;
  } else if (type == JS_EVENT_BUTTON) {
    if (event.number == 0) linux_joystick.button_1 = event.value != 0;
    if (event.number == 1) linux_joystick.button_2 = event.value != 0;
  }
}

// Reads every event waiting; closes the device when it went away.
void take_events() {
  if (linux_joystick.fd < 0) return;
  js_event event{};
  for (;;) {
    ssize_t got = ::read(linux_joystick.fd, &event, sizeof event);
    if (got == static_cast<ssize_t>(sizeof event)) {
      apply_event(event);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // EAGAIN: nothing more for now. End of file or any other error: the
    // device is gone. A short read cannot happen on this device.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) linux_joystick_close();
    return;
  }
}

}  // namespace

bool linux_joystick_open(const char* path) {
  if (linux_joystick.fd >= 0) return true;
  linux_joystick = LinuxJoystick{};
  linux_joystick.fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  return linux_joystick.fd >= 0;
}

void linux_joystick_close() {
  if (linux_joystick.fd >= 0) ::close(linux_joystick.fd);
  linux_joystick = LinuxJoystick{};
}

void linux_joystick_read(int& x, int& y) {
  take_events();
  if (linux_joystick.fd < 0) {
    x = y = -1;
    return;
  }
  x = reading(linux_joystick.axis_x);
  y = reading(linux_joystick.axis_y);
}

bool linux_joystick_button_down() {
  take_events();
  return linux_joystick.button_1 || linux_joystick.button_2;
}
