// What the speaker costs while it sounds: rendering one second of a tone
// as the audio thread does (the time a core spends per second of sound),
// beside filling the same samples with a constant.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/terminal/speaker_wave.h"

namespace {

void one_second_of_tone(benchmark::State& state) {
  std::vector<int16_t> samples;
  samples.reserve(kSpeakerSampleRate);
  for (auto _ : state) {
    SpeakerWave wave;
    samples.clear();
    wave.set_frequency(430);
    // In 5 ms slices, as the audio thread renders them.
    for (int64_t end = 220; end <= kSpeakerSampleRate; end += 220) wave.render_until(end, samples);
    benchmark::DoNotOptimize(samples.data());
  }
}
BENCHMARK(one_second_of_tone);

void one_second_fill_reference(benchmark::State& state) {
  std::vector<int16_t> samples(kSpeakerSampleRate);
  for (auto _ : state) {
    std::fill(samples.begin(), samples.end(), kSpeakerAmplitude);
    benchmark::DoNotOptimize(samples.data());
  }
}
BENCHMARK(one_second_fill_reference);

}  // namespace
