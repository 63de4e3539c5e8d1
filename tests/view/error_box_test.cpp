/*
 * Checks the box shown for a failed I/O operation and the error sound, using a simulated screen,
 * clock and keyboard script. A test creates a ScreenTest, sets the global state that the tested
 * code reads, and makes the call. Calls that may wait for a key go through test.run, whose result
 * tells whether the call came back or was still waiting when the scripted keys ran out. Screen
 * cells, io_result or sound_state are compared afterwards.
 */
#include "view/error_box.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/video.h"
#include "support/harness.h"

namespace {

TEST(ReportIoError, SuccessShowsNothing) {
  ScreenTest test;
  screen_write(10, 10, 0x2A, "board under the window");
  const auto before = screen;
  io_result = 0;
  bool failed = true;
  EXPECT_EQ(test.run([&] { failed = report_io_error(); }), RunEnd::kReturned) << "no key is waited for";
  EXPECT_FALSE(failed);
  EXPECT_TRUE(screen == before);
}

TEST(ReportIoError, FailureShowsTheNumberedBox) {
  ScreenTest test;
  io_result = 3;
  // No key is scripted, so the run stops with the box still open and its cells can be read below.
  EXPECT_EQ(test.run([] { report_io_error(); }), RunEnd::kScriptEnded) << "the box waits for the user";
  EXPECT_EQ(screen_text(25, 4, 9), "Error # 3") << screen_dump();
  // The trailing blank counts when centring: (50 - 11) / 2 + 5 = 24, where ten characters would
  // start at 25.
  EXPECT_EQ(screen_text(24, 13, 11), "DOS Error: ") << "a centred heading";
  EXPECT_EQ(screen_attr(24, 13), 0x1F);
  const char* const text[] = {
      "",
      "This may be caused by missing",
      "MYR files or a bad disk.  If",
      "you are trying to save a game,",
      "your disk may be full -- try",
      "using a blank, formatted disk",
      "for saving the game!",
  };
  int row = 14;
  for (std::string line : text) {
    EXPECT_EQ(screen_text(9, row, static_cast<int>(line.size()) + 1), line + " ") << row;
    EXPECT_EQ(screen_attr(9, row), 0x1E) << row;
    ++row;
  }
}

TEST(ReportIoError, TitleCarriesTheCodeAndTheCodeIsReadOnce) {
  ScreenTest test;
  // A different letter per row, from 'a' to 'y', makes a row restored in the wrong place visible.
  for (int row = 0; row < 25; ++row) screen_write(0, static_cast<uint8_t>(row), 0x17, std::string(80, 'a' + row));
  const auto before = screen;
  io_result = 101;
  bool first = false, second = true;
  std::string title;
  // The title has to be read between the two keys, because Enter closes the window.
  test.script.key(KEY_DOWN).then([&] { title = screen_text(24, 4, 11); }).key(KEY_ENTER);
  EXPECT_EQ(test.run([&] {
              first = report_io_error();
              // The script has no keys left by now, so a second box would end the run as
              // kScriptEnded.
              second = report_io_error();
            }),
            RunEnd::kReturned);
  EXPECT_TRUE(first);
  EXPECT_FALSE(second) << "the first call reset the code";
  EXPECT_EQ(title, "Error # 101");
  EXPECT_EQ(io_result, 0);
  EXPECT_TRUE(screen == before) << "the window gives back what it covered\n" << screen_dump();
}

TEST(ReportIoError, EscapeLeavesTheBoxToo) {
  ScreenTest test;
  io_result = 5;
  bool failed = false;
  test.script.key(KEY_ESCAPE);
  EXPECT_EQ(test.run([&] { failed = report_io_error(); }), RunEnd::kReturned);
  EXPECT_TRUE(failed);
}

TEST(ErrorBeep, PlaysTheJingleAndHoldsTwoSeconds) {
  ScreenTest test;
  sound_init();
  int64_t start = test.headless.now_us();
  error_beep();
  EXPECT_GE(test.headless.now_us() - start, 2000000);
  EXPECT_LT(test.headless.now_us() - start, 2100000);
  EXPECT_FALSE(test.headless.tones().empty()) << "the jingle was heard";
  EXPECT_FALSE(sound_state.playing) << "18 ticks end within the pause";
}

TEST(ErrorBeep, PausesEvenWhenALouderSoundWins) {
  ScreenTest test;
  sound_init();
  // The length is given because the zero byte would otherwise end the string.
  const ToneSequence louder("\x30\x00", 2);  // one tone of 256 ticks
  sound_play(2, louder);
  int64_t start = test.headless.now_us();
  error_beep();
  EXPECT_GE(test.headless.now_us() - start, 2000000);
  EXPECT_EQ(sound_state.priority, 2) << "the jingle was dropped";
}

}  // namespace
