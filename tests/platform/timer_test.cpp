#include <gtest/gtest.h>

#include "platform/headless/headless_backend.h"
#include "platform/sound.h"
#include "platform/timer.h"

namespace {

struct TimerFixture : ::testing::Test {
  HeadlessBackend& headless = install_headless_backend();
  TimerFixture() { sound_init(); }
  void run_ticks(int n) { headless.advance_us(tick_time_us(headless.ticks_run() + n) - headless.now_us()); }
};

TEST_F(TimerFixture, IntervalOf15FiresOncePerThreeTicks) {
  uint16_t last = 0;
  std::vector<int> fired_at;
  for (int tick = 1; tick <= 9; ++tick) {
    run_ticks(1);
    if (timer_elapsed(last, 15)) fired_at.push_back(tick);
  }
  // Hundredths 5, 11, 16 | 22, 27, 33 | 38, 44, 49: 16 - 0 and 33 - 16 reach 15.
  EXPECT_EQ(fired_at, (std::vector<int>{3, 6, 9}));
}

TEST_F(TimerFixture, NegativeIntervalAlwaysFiresAndResets) {
  run_ticks(4);  // 22 hundredths
  uint16_t last = 21;
  EXPECT_TRUE(timer_elapsed(last, -1));
  EXPECT_EQ(last, 22);
  EXPECT_TRUE(timer_elapsed(last, -1));
}

TEST_F(TimerFixture, DifferenceWrapsWithSixteenBits) {
  sound_state.tick_count = 11914;  // 65527 hundredths
  uint16_t last = 0;
  ASSERT_TRUE(timer_elapsed(last, 15));
  ASSERT_EQ(last, 65527);
  run_ticks(2);  // 65538 -> 2 once wrapped: 11 hundredths later
  EXPECT_FALSE(timer_elapsed(last, 15));
  EXPECT_EQ(last, 65527) << "a false result leaves the variable";
  run_ticks(1);  // 65543 -> 7: 16 hundredths later
  EXPECT_TRUE(timer_elapsed(last, 15));
  EXPECT_EQ(last, 7);
}

TEST_F(TimerFixture, TickCounterWrapsAt16Bits) {
  sound_state.tick_count = 65535;
  run_ticks(1);
  EXPECT_EQ(tick_count(), 0);
}

TEST_F(TimerFixture, DelayWaitsOnTheClockAndZeroReturnsAtOnce) {
  delay_ms(0);
  EXPECT_EQ(headless.now_us(), 0);
  delay_ms(-5);
  EXPECT_EQ(headless.now_us(), 0);
  delay_ms(110);
  EXPECT_EQ(headless.now_us(), 110000);
  EXPECT_EQ(tick_count(), 2) << "ticks at 54.9 and 109.9 ms";
}

}  // namespace
