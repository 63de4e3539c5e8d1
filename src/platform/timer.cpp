#include "platform/timer.h"

#include "platform/backend.h"
#include "platform/sound.h"

// One load of the 16-bit counter the tick handler advances.
uint16_t tick_count() { return sound_state.tick_count.load(); }

// Hundredths of a second, 5.5 per tick, kept to 16 bits so that the
// difference below wraps with the counter.
bool timer_elapsed(uint16_t& last, int16_t interval) {
  uint32_t ticks = tick_count();
  auto now = static_cast<uint16_t>((ticks * 11) / 2);
  if (interval < 0 || static_cast<uint16_t>(now - last) >= static_cast<uint16_t>(interval)) {
    last = now;
    return true;
  }
  return false;
}

// The backend waits (and presents first); ticks go on meanwhile.
void delay_ms(int ms) {
  if (ms <= 0) return;
  backend->delay_ms(ms);
}
