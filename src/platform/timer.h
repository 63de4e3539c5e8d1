#pragma once
// Time as the program sees it: the tick counter, an interval test in
// hundredths of a second, and a delay. Logic counts ticks; durations derive
// from the backend's ticks-per-second constant.
#include <cstdint>

// The tick counter, read as one 16-bit value.
uint16_t tick_count();
// True (and last := now) when `interval` hundredths of a second have passed
// since `last`, or when interval is negative.
bool timer_elapsed(uint16_t& last, int16_t interval);
// For a caller to whom passing intervals do not always change what shows
// (a blink whose two visible phases look alike). As timer_elapsed, except
// that, up to `most` intervals, it counts every interval that passed since
// `last` (a wait may have slept through one the caller announced it did
// not need), as a caller testing at every tick would have seen them;
// last := the time of the last. Returns how many passed. Announces nothing:
// the caller announces with timer_announce.
int timer_intervals_passed(uint16_t& last, int16_t interval, int most);
// last := now, as timer_elapsed does when an interval has passed: the
// next interval is counted from this moment.
void timer_restart(uint16_t& last);
// Tells the backend the caller has nothing to do until `intervals` more
// intervals have passed since `last`.
void timer_announce(uint16_t last, int16_t interval, int intervals);
// Presents the screen and waits; 0 returns at once.
void delay_ms(int ms);
