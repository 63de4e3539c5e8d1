#include "platform/timer.h"

#include "platform/backend.h"
#include "platform/sound.h"

namespace {

// The counter as it stands on the clock.
uint16_t read_counter() {
  backend->count_ticks();
  return sound_state.tick_count.load();
}

// Hundredths of a second, 5.5 per tick, kept to 16 bits so that the
// difference below wraps with the counter.
uint16_t hundredths_at(uint16_t ticks) { return static_cast<uint16_t>((static_cast<uint32_t>(ticks) * 11) / 2); }

bool interval_passed(uint16_t ticks, uint16_t last, int16_t interval) {
  return static_cast<uint16_t>(hundredths_at(ticks) - last) >= static_cast<uint16_t>(interval);
}

// The first tick after `from` (a tick count) at which the test passes
// against `last`, as a number of ticks after `from`.
int ticks_until_passed(uint16_t from, uint16_t last, int16_t interval) {
  // 5 or 6 hundredths a tick: the interval is over within interval / 5 + 1.
  int most = interval / 5 + 1;
  for (int ahead = 1; ahead < most; ++ahead) {
    if (interval_passed(static_cast<uint16_t>(from + ahead), last, interval)) return ahead;
  }
  return most;
}

// Tells the backend how many ticks after `ticks` the test would pass for
// the `intervals`-th time if made at every tick, so an idle wait may sleep
// until then and no longer.
void announce_due(uint16_t ticks, uint16_t last, int16_t interval, int intervals) {
  int ahead = 0;
  for (int i = 0; i < intervals; ++i) {
    ahead += ticks_until_passed(static_cast<uint16_t>(ticks + ahead), last, interval);
    last = hundredths_at(static_cast<uint16_t>(ticks + ahead));
  }
  backend->wake_within(ahead);
}

// How far back the tick of a time stamp is looked for.
constexpr int kLongestLookBack = 64;

// The tick count, at most kLongestLookBack before `ticks`, whose hundredths
// are `last`; false when there is none (a stamp from long ago).
bool tick_of(uint16_t ticks, uint16_t last, uint16_t& at) {
  for (int back = 0; back <= kLongestLookBack; ++back) {
    auto tick = static_cast<uint16_t>(ticks - back);
    if (hundredths_at(tick) == last) {
      at = tick;
      return true;
    }
  }
  return false;
}

}  // namespace

// A reader of the bare counter may look at any tick.
uint16_t tick_count() {
  uint16_t ticks = read_counter();
  backend->wake_within(1);
  return ticks;
}

bool timer_elapsed(uint16_t& last, int16_t interval) {
  uint16_t ticks = read_counter();
  bool passed = interval < 0 || interval_passed(ticks, last, interval);
  if (passed) last = hundredths_at(ticks);
  if (interval >= 0) {
    announce_due(ticks, last, interval, 1);
  } else {
    backend->wake_within(1);
  }
  return passed;
}

void timer_restart(uint16_t& last) { last = hundredths_at(read_counter()); }

int timer_intervals_passed(uint16_t& last, int16_t interval, int most) {
  uint16_t ticks = read_counter();
  uint16_t at = 0;
  if (interval < 0 || most <= 1 || !tick_of(ticks, last, at)) {
    bool passed = interval < 0 || interval_passed(ticks, last, interval);
    if (passed) last = hundredths_at(ticks);
    return passed ? 1 : 0;
  }
  // The test as made at every tick from the stamp's tick up to now.
  int count = 0;
  for (auto tick = static_cast<uint16_t>(at + 1); count < most; ++tick) {
    if (interval_passed(tick, last, interval)) {
      last = hundredths_at(tick);
      ++count;
    }
    if (tick == ticks) break;
  }
  return count;
}

void timer_announce(uint16_t last, int16_t interval, int intervals) {
  if (interval < 0) {
    backend->wake_within(1);
    return;
  }
  announce_due(read_counter(), last, interval, intervals);
}

// The backend waits (and presents first); ticks go on meanwhile.
void delay_ms(int ms) {
  if (ms <= 0) return;
  backend->delay_ms(ms);
}
