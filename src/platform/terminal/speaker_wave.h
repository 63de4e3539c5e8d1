#pragma once
// The PC speaker as a waveform: a square wave that follows the speaker's
// changes at the sample where each one happened. Pure and clock-free, so the
// audio thread, the WAV recorder and the tests share exactly one renderer.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kSpeakerSampleRate = 44'100;
// A moderate level: about a fifth of full scale.
constexpr int16_t kSpeakerAmplitude = 6'000;

// The sample at which something `us` microseconds after the wave's origin
// happens.
constexpr int64_t speaker_sample_at(int64_t us) { return us * kSpeakerSampleRate / 1'000'000; }

class SpeakerWave {
 public:
  // Renders from the current position up to (not including) `sample`, at
  // the frequency in force; a position already passed renders nothing.
  void render_until(int64_t sample, std::vector<int16_t>& out);
  // The speaker changes at the current position: `hz` Hz, or silence at 0.
  void set_frequency(int hz);
  // Moves the position without rendering (a gap nobody will hear).
  void skip_to(int64_t sample) { position_ = sample; }
  int64_t position() const { return position_; }
  int frequency() const { return hz_; }

 private:
  int64_t position_ = 0;
  int hz_ = 0;
  double phase_ = 0;  // fraction of the current period already played
};
