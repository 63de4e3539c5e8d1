#include "platform/terminal/speaker_wave.h"

void SpeakerWave::render_until(int64_t sample, std::vector<int16_t>& out) {
  if (sample <= position_) return;
  auto count = static_cast<size_t>(sample - position_);
  position_ = sample;
  if (hz_ == 0) {
    out.insert(out.end(), count, int16_t{0});
    return;
  }
  double step = static_cast<double>(hz_) / kSpeakerSampleRate;
  for (size_t i = 0; i < count; ++i) {
    out.push_back(phase_ < 0.5 ? kSpeakerAmplitude : static_cast<int16_t>(-kSpeakerAmplitude));
    phase_ += step;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
}

// A tone after silence starts at the top of its wave, as the cone moves at
// once; a change of pitch goes on from where the wave is, so a drum's sweep
// has no clicks between its steps.
void SpeakerWave::set_frequency(int hz) {
  if (hz_ == 0) phase_ = 0;
  hz_ = hz < 0 ? 0 : hz;
}
