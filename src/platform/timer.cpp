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

// Tells the backend how many ticks after `ticks` the test would first pass,
// so an idle wait may sleep until then and no longer.
void announce_due(uint16_t ticks, uint16_t last, int16_t interval) {
  // 5 or 6 hundredths a tick: the interval is over within interval / 5 + 1.
  int most = interval / 5 + 1;
  for (int ahead = 1; ahead <= most; ++ahead) {
    if (interval_passed(static_cast<uint16_t>(ticks + ahead), last, interval)) {
      backend->wake_within(ahead);
      return;
    }
  }
  backend->wake_within(most);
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
    announce_due(ticks, last, interval);
  } else {
    backend->wake_within(1);
  }
  return passed;
}

// The backend waits (and presents first); ticks go on meanwhile.
void delay_ms(int ms) {
  if (ms <= 0) return;
  backend->delay_ms(ms);
}
