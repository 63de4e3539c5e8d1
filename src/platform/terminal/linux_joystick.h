#pragma once
// The Linux joystick device (/dev/input/js0) read without blocking and
// turned into game-port style readings: positive counts that grow to the
// right and downwards, so calibration and the dominant-axis rule apply.
#include <cstdint>

constexpr const char* kLinuxJoystickPath = "/dev/input/js0";
// Readings run from 1 (one end of an axis) to kLinuxJoystickSpan.
constexpr int kLinuxJoystickSpan = 1024;

struct LinuxJoystick {
  int fd = -1;               // the open device, -1 when none
  int16_t axis_x = 0;        // raw device values, -32767 .. 32767
  int16_t axis_y = 0;
  bool button_1 = false;
  bool button_2 = false;
};
extern LinuxJoystick linux_joystick;

// Opens the device at `path` (once; later calls keep it); false when there
// is none or it cannot be read.
bool linux_joystick_open(const char* path = kLinuxJoystickPath);
void linux_joystick_close();
// Takes every waiting event, then gives the position as readings; (-1, -1)
// when no device is open (a device that vanished is closed).
void linux_joystick_read(int& x, int& y);
// Button 1 or 2 is down, after taking waiting events.
bool linux_joystick_button_down();
