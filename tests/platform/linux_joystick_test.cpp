/*
 * Checks the joystick reader by writing kernel-format events into a named pipe that it opens as
 * its device. The fixture makes the pipe, a test opens both ends and sends events, and the next
 * read or button query must reflect them. The reader takes no handle, so its open device is state
 * shared across tests, and the fixture closes it on teardown.
 */
#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/linux_joystick.h"

namespace {

// A stand-in device: a named pipe the test writes joystick events into.
struct FakeDevice : ::testing::Test {
  std::string path = ::testing::TempDir() + "myr_js_" + std::to_string(::getpid());
  int writer = -1;
  FakeDevice() {
    ::unlink(path.c_str());
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  }
  ~FakeDevice() override {
    if (writer >= 0) ::close(writer);
    linux_joystick_close();
    ::unlink(path.c_str());
  }
  bool open_both() {
    bool opened = linux_joystick_open(path.c_str());
    // The reader must open first: a non-blocking write-only open of a pipe fails with ENXIO while
    // nobody has it open for reading.
    writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    return opened && writer >= 0;
  }
  void send(uint8_t type, uint8_t number, int16_t value) {
    js_event event{0, value, type, number};
    ASSERT_EQ(::write(writer, &event, sizeof event), static_cast<ssize_t>(sizeof event));
  }
};

TEST(LinuxJoystick, NoDeviceReadsAsNoAnswer) {
  EXPECT_FALSE(linux_joystick_open("/nonexistent/js0"));
  int x = 0, y = 0;
  linux_joystick_read(x, y);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
  EXPECT_FALSE(linux_joystick_button_down());
}

TEST_F(FakeDevice, AxesBecomeReadingsFromOneTo1024) {
  ASSERT_TRUE(open_both());
  int x = 0, y = 0;
  linux_joystick_read(x, y);
  EXPECT_EQ(x, 513) << "a device not yet moved reads centred";
  EXPECT_EQ(y, 513);
  send(JS_EVENT_AXIS | JS_EVENT_INIT, 0, -32767);
  send(JS_EVENT_AXIS, 1, 32767);
  send(JS_EVENT_AXIS, 2, -32767);  // a third axis changes nothing
  linux_joystick_read(x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1024);
  send(JS_EVENT_AXIS, 0, 0);
  linux_joystick_read(x, y);
  EXPECT_EQ(x, 513);
}

TEST_F(FakeDevice, EitherOfTheFirstTwoButtonsCounts) {
  ASSERT_TRUE(open_both());
  EXPECT_FALSE(linux_joystick_button_down());
  send(JS_EVENT_BUTTON, 1, 1);
  EXPECT_TRUE(linux_joystick_button_down());
  send(JS_EVENT_BUTTON, 1, 0);
  // Button 2 is the third button, held here while 0 and 1 are up, so the query must still say no.
  send(JS_EVENT_BUTTON, 2, 1);
  EXPECT_FALSE(linux_joystick_button_down());
  send(JS_EVENT_BUTTON | JS_EVENT_INIT, 0, 1);
  EXPECT_TRUE(linux_joystick_button_down());
}

TEST_F(FakeDevice, ADeviceThatGoesAwayStopsAnswering) {
  ASSERT_TRUE(open_both());
  send(JS_EVENT_BUTTON, 0, 1);
  ::close(writer);
  // Keeps the destructor from closing the descriptor again. With the only writer gone, the pipe
  // reports end of file once the queued press is read.
  writer = -1;
  int x = 0, y = 0;
  linux_joystick_read(x, y);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
  EXPECT_FALSE(linux_joystick_button_down());
}

}  // namespace
