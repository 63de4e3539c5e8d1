/*
 * Tests the harness that other screen tests build on. Keys, waits and checks are queued first, and
 * run then feeds them to a body as it asks for input, on virtual time. It returns kReturned when
 * the body ends by itself and kScriptEnded when it had to stop it, so bodies may loop for ever.
 */
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "support/harness.h"

TEST(Headless, ScriptedKeysReachTheInputLayerOneUpdateEach) {
  ScreenTest test;
  std::vector<int> seen;
  test.script.key('a').key(KEY_F1).shift(KEY_UP).key('8');
  RunEnd end = test.run([&] {
    for (;;) {
      input_wait_key();
      seen.push_back(input.key);
      if (input.key == KEY_UP) {
        EXPECT_TRUE(input.fire) << "Shift with a direction fires";
      }
      if (input.key == '8') {
        EXPECT_EQ(input.delta_y, -1);
      }
    }
  });
  EXPECT_EQ(end, RunEnd::kScriptEnded);
  EXPECT_EQ(seen, (std::vector<int>{'a', KEY_F1, KEY_UP, '8'}));
}

TEST(Headless, WaitingAdvancesVirtualTimeAndRunsTicks) {
  ScreenTest test;
  test.script.wait(10).key(KEY_ESCAPE);
  uint16_t before = tick_count();
  EXPECT_EQ(test.run([] { input_wait_key(); }), RunEnd::kReturned);
  // The tick counter has 16 bits, and the cast keeps the difference right across its wrap.
  EXPECT_EQ(static_cast<uint16_t>(tick_count() - before), 10);
  delay_ms(1000);
  EXPECT_EQ(static_cast<uint16_t>(tick_count() - before), 28) << "18.2 ticks a second";
}

TEST(Headless, ChecksRunBetweenTheKeysAroundThem) {
  ScreenTest test;
  int keys_before_check = -1;
  int taken = 0;
  test.script.key('x').key('y').then([&] { keys_before_check = taken; }).key('z');
  test.run([&] {
    for (;;) {
      input_wait_key();
      ++taken;
    }
  });
  EXPECT_EQ(keys_before_check, 2);
  EXPECT_EQ(taken, 3);
}

TEST(Headless, ScreenWritesAreReadBack) {
  ScreenTest test;
  // The row has 80 columns, so "ab" ends row 3 and "cd" starts row 4.
  screen_write(78, 3, 0x1F, "abcd");
  EXPECT_EQ(screen_text(78, 3, 4), "abcd");
  EXPECT_EQ(screen_attr(1, 4), 0x1F);
}

TEST(Headless, OnlyARunThatStopsTakingKeysRunsAway) {
  ScreenTest test;
  // Eight keys an hour apart: eight hours of virtual time, never idle for
  // long, so the run ends normally.
  for (int i = 0; i < 8; ++i) test.script.key('k');
  EXPECT_EQ(test.run([] {
    for (int i = 0; i < 8; ++i) {
      input_wait_key();
      delay_ms(3600 * 1000);
    }
  }),
            RunEnd::kReturned);
  // A loop that only delays is stopped instead of running for ever.
  EXPECT_EQ(test.run([] {
    for (;;) delay_ms(1000);
  }),
            RunEnd::kScriptEnded);
}
