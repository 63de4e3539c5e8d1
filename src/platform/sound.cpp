#include "platform/sound.h"

SoundState sound_state;

// FIXME: the tone queue is not played yet; the tick is only counted.
void sound_tick_handler() { sound_state.tick_count.fetch_add(1); }

// FIXME: silent stand-ins until the queue is played.
void sound_init() {}
void sound_uninstall() {}
void sound_stop() {}
void sound_play(int16_t, const ToneSequence&) {}
ToneSequence parse_tone_string(std::string_view) { return {}; }
