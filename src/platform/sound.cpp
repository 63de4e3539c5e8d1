#include "platform/sound.h"

SoundState sound_state;

// FIXME: the tone queue is not played yet; the tick is only counted.
void sound_tick_handler() { sound_state.tick_count.fetch_add(1); }
