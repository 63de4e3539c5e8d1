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
// Presents the screen and waits; 0 returns at once.
void delay_ms(int ms);
