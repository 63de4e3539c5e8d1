#include "platform/timer.h"

#include "platform/backend.h"
#include "platform/sound.h"

uint16_t tick_count() { return sound_state.tick_count.load(); }

bool timer_elapsed(uint16_t& last, int16_t interval) {
  uint32_t ticks = tick_count();
  uint16_t now = static_cast<uint16_t>((ticks * 11) / 2);
  if (interval < 0 || static_cast<uint16_t>(now - last) >= static_cast<uint16_t>(interval)) {
    last = now;
    return true;
  }
  return false;
}

void delay_ms(int ms) {
  if (ms <= 0) return;
  backend->delay_ms(ms);
}
