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

// A backend that counts ticks from a clock of its own when the counter is
// read, and records the timers announced to it.
struct ClockBackend : HeadlessBackend {
  int64_t clock_ticks = 0;   // ticks on the backend's clock
  int64_t counted = 0;       // of which the counter has been given
  std::vector<int> announced;
  void count_ticks() override {
    sound_count_ticks(clock_ticks - counted);
    counted = clock_ticks;
  }
  void wake_within(int ticks) override { announced.push_back(ticks); }
};

struct ClockFixture : ::testing::Test {
  ClockBackend clock;
  Backend* before = backend;
  ClockFixture() {
    backend = &clock;
    sound_init();
  }
  ~ClockFixture() override { backend = before; }
};

TEST_F(ClockFixture, TheCounterIsTheClocksWhenRead) {
  clock.clock_ticks = 7;
  EXPECT_EQ(tick_count(), 7) << "no tick ran: the ticks are counted as the counter is read";
  clock.clock_ticks = 65536 + 9;
  EXPECT_EQ(tick_count(), 9) << "and it still wraps at 16 bits";
  uint16_t last = 0;
  clock.clock_ticks += 3;
  EXPECT_TRUE(timer_elapsed(last, 15));
}

// A timer tells the backend the tick it next falls due at, so a wait can
// sleep until then: the editor's blink of 15 hundredths falls due every
// third tick. A bare reader of the counter may look at any tick.
TEST_F(ClockFixture, TimersAnnounceTheTickTheyFallDueAt) {
  uint16_t last = 0;
  EXPECT_FALSE(timer_elapsed(last, 15));
  clock.clock_ticks = 1;  // 5 hundredths
  EXPECT_FALSE(timer_elapsed(last, 15));
  clock.clock_ticks = 3;  // 16 hundredths: passes
  EXPECT_TRUE(timer_elapsed(last, 15));
  clock.clock_ticks = 4;
  EXPECT_FALSE(timer_elapsed(last, 15));
  EXPECT_EQ(clock.announced, (std::vector<int>{3, 2, 3, 2}));
  clock.announced.clear();
  tick_count();
  EXPECT_EQ(clock.announced, (std::vector<int>{1}));
}

// A wait that slept through an interval its caller did not need: the
// intervals are counted as a test made at every tick would have counted
// them (at ticks 3 and 6), up to the number the caller allows.
TEST_F(ClockFixture, IntervalsSleptThroughAreCountedAsAtEveryTick) {
  uint16_t last = 0;
  timer_announce(last, 15, 2);
  EXPECT_EQ(clock.announced, (std::vector<int>{6})) << "two intervals of 15 hundredths: six ticks";
  clock.clock_ticks = 6;  // 33 hundredths
  EXPECT_EQ(timer_intervals_passed(last, 15, 2), 2);
  EXPECT_EQ(last, 33) << "stamped at tick 6, as at every tick";
  clock.clock_ticks = 14;  // 77 hundredths; every tick would fire at 9 and 12
  EXPECT_EQ(timer_intervals_passed(last, 15, 2), 2);
  EXPECT_EQ(last, 66) << "no further than the caller allows";

  uint16_t single = 0;
  clock.clock_ticks = 20;
  EXPECT_EQ(timer_intervals_passed(single, 15, 1), 1) << "one allowed: as timer_elapsed";
  EXPECT_EQ(single, 110);
}

}  // namespace
