#pragma once
// The clock and the speaker: a tick handler on the periodic timer counts
// ticks and plays a queue of tones, so sounds go on while the program runs.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Pairs of (tone, duration) bytes, at most 255 bytes.
using ToneSequence = std::string;

constexpr size_t kToneSequenceCapacity = 255;

// Shared with the tick handler, which may run on another thread. The fields
// from `playing` down are changed only under the sound layer's lock (by
// sound_play, sound_stop and the handler); the main flow may read them.
struct SoundState {
  std::atomic<uint16_t> tick_count{0};  // ticks since sound_init, wrapping
  std::atomic<bool> sound_enabled{true};  // false: the handler keeps the speaker off
  bool sound_blocked = false;           // true: sound_play ignores requests
  bool playing = false;                 // a sequence is being played
  int16_t priority = 0;                 // -1: started by an appending request
  ToneSequence queue;                   // the sequence being played
  uint16_t queue_pos = 1;               // 1-based position of the next pair
  uint8_t ticks_left = 0;               // ticks until the next pair starts
};
extern SoundState sound_state;

// Runs once per timer tick: counts the tick and advances the tone queue.
void sound_tick_handler();
// The two halves of a tick, for a backend that counts ticks from its clock
// when the counter is read and runs the queue's ticks only while something
// plays: adds `ticks` to the counter; advances the queue by one tick.
void sound_count_ticks(int64_t ticks);
void sound_play_tick();
// Whether a sequence is being played (the queue still needs ticks).
bool sound_playing();

// Resets the clock and the queue and attaches the handler to the ticks.
void sound_init();
// Detaches the handler: ticks no longer count or play.
void sound_uninstall();
// Empties the queue and silences the speaker.
void sound_stop();
// Plays a sequence at priority p (-1 appends), by the priority rules: a
// lower priority never interrupts, an appended sequence is interrupted by
// nothing, equal priorities replace.
void sound_play(int16_t priority, const ToneSequence& sequence);
// Marks a refusal for a user who may not hear the speaker; goes with the
// error jingle.
void sound_alert();
// Translates the text notation of tones ("s004x114x9") into a sequence.
ToneSequence parse_tone_string(std::string_view text);
