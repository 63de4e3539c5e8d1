#pragma once
// The clock and the speaker: a tick handler on the periodic timer counts
// ticks and plays a queue of tones, so sounds go on while the program runs.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

// Pairs of (tone, duration) bytes, at most 255 bytes.
using ToneSequence = std::string;

struct SoundState {
  std::atomic<uint16_t> tick_count{0};  // ticks since sound_init, wrapping
  bool sound_enabled = true;
  bool sound_blocked = false;
  bool playing = false;
  int16_t priority = 0;                 // -1: started by an appending request
  ToneSequence queue;
  uint16_t queue_pos = 1;               // 1-based position of the next pair
  uint8_t ticks_left = 0;
};
extern SoundState sound_state;

// Runs once per timer tick: counts the tick and advances the tone queue.
void sound_tick_handler();

void sound_init();
void sound_uninstall();
// Empties the queue and silences the speaker.
void sound_stop();
// Plays a sequence at priority p (-1 appends), by the priority rules.
void sound_play(int16_t priority, const ToneSequence& sequence);
// Translates the text notation of tones into a sequence.
ToneSequence parse_tone_string(std::string_view text);
