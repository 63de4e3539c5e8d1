// The speaker as it is heard: the tones of the sound layer rendered into a
// waveform (as the audio thread does), the WAV recording, the MYR_SOUND
// setting, and the refusal's bell.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/sound.h"
#include "platform/sound_tables.h"
#include "platform/terminal/audio_output.h"
#include "platform/terminal/speaker_wave.h"
#include "platform/terminal/wav_file.h"
#include "support/thread_masks.h"
#include "support/temp_directory.h"
#include "view/error_box.h"

namespace {

// The speaker's changes on the headless clock, rendered as the audio thread
// renders the terminal's: each change at the sample where it happened.
std::vector<int16_t> render(const std::vector<ToneEvent>& tones, int64_t end_us) {
  SpeakerWave wave;
  std::vector<int16_t> samples;
  for (const ToneEvent& tone : tones) {
    wave.render_until(speaker_sample_at(tone.time_us), samples);
    wave.set_frequency(tone.hz);
  }
  wave.render_until(speaker_sample_at(end_us), samples);
  return samples;
}

// Sign changes in [from, to): two per period of a square wave.
int sign_changes(const std::vector<int16_t>& s, size_t from, size_t to) {
  int changes = 0;
  for (size_t i = from + 1; i < to && i < s.size(); ++i) {
    if ((s[i] > 0) != (s[i - 1] > 0) && s[i] != 0 && s[i - 1] != 0) ++changes;
  }
  return changes;
}

bool silent(const std::vector<int16_t>& s, size_t from, size_t to) {
  for (size_t i = from; i < to && i < s.size(); ++i) {
    if (s[i] != 0) return false;
  }
  return true;
}

size_t sample_of_tick(int64_t origin_us, int ticks) {
  return static_cast<size_t>(speaker_sample_at(origin_us + tick_time_us(ticks)) - speaker_sample_at(origin_us));
}

struct HeardFixture : ::testing::Test {
  HeadlessBackend& headless = install_headless_backend();
  HeardFixture() { sound_init(); }
  void run_ticks(int n) { headless.advance_us(tick_time_us(headless.ticks_run() + n) - headless.now_us()); }
  // Everything heard from the first change on, with the origin it starts at.
  std::vector<int16_t> heard(int64_t& origin_us) {
    origin_us = headless.tones().front().time_us;
    std::vector<ToneEvent> shifted = headless.tones();
    for (ToneEvent& t : shifted) t.time_us -= origin_us;
    return render(shifted, headless.now_us() - origin_us);
  }
};

TEST_F(HeardFixture, ANoteSoundsAtItsTableFrequencyForItsTicks) {
  constexpr int kNote = 0x39;  // octave 3, A
  sound_play(1, ToneSequence{static_cast<char>(kNote), 2});
  run_ticks(6);
  int64_t origin = 0;
  std::vector<int16_t> s = heard(origin);
  size_t end = sample_of_tick(origin, 2);
  double seconds = static_cast<double>(end) / kSpeakerSampleRate;
  double measured = sign_changes(s, 0, end) / 2.0 / seconds;
  EXPECT_NEAR(measured, note_frequency[kNote], note_frequency[kNote] * 0.01);
  EXPECT_TRUE(silent(s, end + 1, s.size())) << "the note ends after its two ticks";
}

TEST_F(HeardFixture, TheErrorJingleLastsEighteenTicksWithItsRestsSilent) {
  sound_play(1, parse_tone_string("s004x114x9"));
  run_ticks(30);
  int64_t origin = 0;
  std::vector<int16_t> s = heard(origin);
  // Nine pairs of two ticks: drums in slots 0, 1, 2, 4, 5, 6, 8, rests in 3 and 7.
  for (int slot = 0; slot < 9; ++slot) {
    size_t from = sample_of_tick(origin, 2 * slot), to = sample_of_tick(origin, 2 * slot + 2);
    bool rest = slot == 3 || slot == 7;
    EXPECT_EQ(silent(s, from, to), rest) << "slot " << slot;
  }
  EXPECT_TRUE(silent(s, sample_of_tick(origin, 18), s.size())) << "nothing after the 18 ticks";
}

TEST_F(HeardFixture, ADrumSweepsThroughItsFrequenciesInOrder) {
  sound_play(1, ToneSequence{static_cast<char>(kFirstDrumTone + 1), 1});
  run_ticks(3);
  int64_t origin = 0;
  std::vector<int16_t> s = heard(origin);
  const DrumPattern& drum = drum_patterns[1];
  // Three steps at a time, 1 ms a step: the pitch measured there is the
  // average of those steps, so a rising sweep rises window by window.
  double last = 0;
  for (int step = 0; step + 3 <= drum.count; step += 3) {
    size_t from = static_cast<size_t>(speaker_sample_at(step * 1000)), to = static_cast<size_t>(speaker_sample_at((step + 3) * 1000));
    double hz = sign_changes(s, from, to) / 2.0 / 0.003;
    double expected = (drum.hz[step] + drum.hz[step + 1] + drum.hz[step + 2]) / 3.0;
    EXPECT_NEAR(hz, expected, expected * 0.2) << "steps " << step << " to " << step + 2;
    EXPECT_GT(hz, last) << "steps " << step << " to " << step + 2;
    last = hz;
  }
  EXPECT_TRUE(silent(s, static_cast<size_t>(speaker_sample_at(drum.count * 1000)) + 1, s.size()));
}

TEST_F(HeardFixture, ALowerPriorityToneIsNotHeardOverAHigherOne) {
  constexpr int kHigh = 0x39, kLow = 0x30;
  sound_play(2, ToneSequence{static_cast<char>(kHigh), 4});
  run_ticks(1);
  sound_play(1, ToneSequence{static_cast<char>(kLow), 4});
  run_ticks(8);
  int64_t origin = 0;
  std::vector<int16_t> s = heard(origin);
  size_t end = sample_of_tick(origin, 4);
  double measured = sign_changes(s, 0, end) / 2.0 / (static_cast<double>(end) / kSpeakerSampleRate);
  EXPECT_NEAR(measured, note_frequency[kHigh], note_frequency[kHigh] * 0.01);
  EXPECT_TRUE(silent(s, end + 1, s.size())) << "the lower tone never starts";
}

TEST(SpeakerWave, AChangeFallsOnItsOwnSample) {
  SpeakerWave wave;
  std::vector<int16_t> s;
  wave.render_until(10, s);
  wave.set_frequency(1000);
  wave.render_until(20, s);
  wave.set_frequency(0);
  wave.render_until(30, s);
  ASSERT_EQ(s.size(), 30u);
  EXPECT_TRUE(silent(s, 0, 10));
  EXPECT_EQ(s[10], kSpeakerAmplitude) << "a tone after silence starts at the top of its wave";
  EXPECT_TRUE(silent(s, 20, 30));
  wave.render_until(25, s);
  EXPECT_EQ(s.size(), 30u) << "a position already passed renders nothing";
}

TEST(WavFile, IsAValidFileAfterEveryAppend) {
  TempDirectory dir;
  std::string path = dir.path() / "tone.wav";
  WavFile file;
  ASSERT_TRUE(file.open(path, kSpeakerSampleRate));
  std::vector<int16_t> first{1, -2, 3}, second{-32768, 32767};
  file.append(first);
  EXPECT_EQ(read_wav_samples(path), first) << "readable while still open, as after a kill";
  file.append(second);
  file.close();
  std::vector<int16_t> all{1, -2, 3, -32768, 32767};
  EXPECT_EQ(read_wav_samples(path), all);
  EXPECT_EQ(std::filesystem::file_size(path), 44u + 2 * all.size());
  EXPECT_FALSE(WavFile().open((dir.path() / "no-such-folder" / "x.wav").string(), kSpeakerSampleRate));
}

TEST(SoundSetting, ReadsMyrSound) {
  struct Case {
    const char* value;
    SoundMode mode;
    const char* path;
  };
  const Case cases[] = {
      {nullptr, SoundMode::kServer, ""},
      {"", SoundMode::kServer, ""},
      {"off", SoundMode::kOff, ""},
      {"OFF", SoundMode::kOff, ""},
      {"bell", SoundMode::kBell, ""},
      {"wav:Tones/Jingle.WAV", SoundMode::kWav, "Tones/Jingle.WAV"},
      {"WAV:x.wav", SoundMode::kWav, "x.wav"},
      {"wav:", SoundMode::kServer, ""},
      {"loud", SoundMode::kServer, ""},
  };
  for (const Case& c : cases) {
    SoundSetting setting = parse_sound_setting(c.value);
    EXPECT_EQ(setting.mode, c.mode) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(setting.wav_path, c.path) << (c.value ? c.value : "(unset)");
  }
}

TEST(AudioOutput, RecordsTheSpeakerInRealTime) {
  TempDirectory dir;
  std::string path = dir.path() / "heard.wav";
  AudioOutput audio(SoundSetting{SoundMode::kWav, path});
  audio.start();
  EXPECT_FALSE(audio.bell_instead()) << "a recording hears every tone";
  audio.speaker(1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  audio.speaker(0);
  audio.stop();
  std::vector<int16_t> s = read_wav_samples(path);
  size_t first = 0;
  while (first < s.size() && s[first] == 0) ++first;
  ASSERT_LT(first, s.size()) << "the tone was recorded";
  size_t last = s.size();
  while (last > first && s[last - 1] == 0) --last;
  // At least the 60 ms slept (less a sample lost to rounding each time is
  // turned into a sample); a loaded machine may sleep longer.
  EXPECT_GE(last - first, static_cast<size_t>(kSpeakerSampleRate * 60 / 1000) - 2);
  double hz = sign_changes(s, first, last) / 2.0 / (static_cast<double>(last - first) / kSpeakerSampleRate);
  EXPECT_NEAR(hz, 1000, 10);
}

TEST(AudioOutput, RingsTheBellOnlyWhereNoToneIsHeard) {
  EXPECT_TRUE(AudioOutput(SoundSetting{SoundMode::kBell, ""}).bell_instead());
  EXPECT_FALSE(AudioOutput(SoundSetting{SoundMode::kOff, ""}).bell_instead());
  TempDirectory dir;
  AudioOutput unwritable(SoundSetting{SoundMode::kWav, (dir.path() / "none" / "x.wav").string()});
  unwritable.start();
  unwritable.speaker(440);  // must neither block nor crash
  unwritable.stop();
  EXPECT_FALSE(unwritable.bell_instead()) << "a recording that failed asks for no bell";
}

// Whether the sound server's client library is mapped into this process.
bool sound_client_loaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libpulse-simple") != std::string::npos) return true;
  }
  return false;
}

TEST(AudioOutput, ConnectsToTheServerOnlyWhenSoundIsWanted) {
  TempDirectory dir;
  ::setenv("PULSE_SERVER", ("unix:" + (dir.path() / "no-server").string()).c_str(), 1);
  AudioOutput audio(SoundSetting{});
  audio.start();
  // Time for a connection begun at start to have loaded the client.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(sound_client_loaded()) << "nothing was played: the client library is not loaded";
  EXPECT_TRUE(audio.bell_instead()) << "no server answers: the refusal rings the bell";
  audio.speaker(440);  // must neither block nor crash
  audio.stop();
}

TEST(AudioOutput, ItsThreadTakesNoSignalsWhoeverStartsIt) {
  TempDirectory dir;
  AudioOutput audio(SoundSetting{SoundMode::kWav, (dir.path() / "heard.wav").string()});
  std::set<std::string> before = thread_ids();
  audio.start();  // from a thread that takes every signal
  std::vector<uint64_t> masks = other_threads_blocked(before);
  audio.stop();
  // One new thread, the audio thread; a thread sanitizer starts its own
  // beside the first thread of the process, which takes no signal either.
  ASSERT_FALSE(masks.empty()) << "the audio thread runs";
  for (uint64_t mask : masks) EXPECT_EQ(main_flow_signals_taken(mask), std::vector<int>{});
}

TEST(ErrorBeep, AlertsOnce) {
  HeadlessBackend& headless = install_headless_backend();
  sound_init();
  error_beep();
  EXPECT_EQ(headless.alerts(), 1);
  EXPECT_FALSE(headless.tones().empty()) << "and the jingle plays";
}

}  // namespace
