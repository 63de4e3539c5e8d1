#pragma once
// The speaker made audible: the terminal backend's tones go to the desktop's
// sound server as a square wave, or to a WAV file, from a thread of their
// own. The tick thread stays the master clock: it only reports when the
// speaker changes, and the audio thread places each change at the sample
// where it happened.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/terminal/speaker_wave.h"

// What MYR_SOUND asks for.
enum class SoundMode {
  kServer,  // unset: the sound server where one answers, else the bell
  kOff,     // "off": nothing, not even the bell
  kBell,    // "bell": the terminal's bell for refusals, no tones
  kWav,     // "wav:FILE": the speaker's output recorded to FILE
};

struct SoundSetting {
  SoundMode mode = SoundMode::kServer;
  std::string wav_path;  // kWav only
};

// Reads a MYR_SOUND value (null: unset). Unknown values mean the default.
SoundSetting parse_sound_setting(const char* value);

// Where the samples go: a sound-server stream or a file.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void write(const std::vector<int16_t>& samples) = 0;
  // True when time nobody hears may be skipped (a live stream), false when
  // every moment must be kept (a recording).
  virtual bool skips_silence() const = 0;
};

class AudioOutput {
 public:
  explicit AudioOutput(SoundSetting setting) : setting_(std::move(setting)) {}
  ~AudioOutput() { stop(); }

  // Starts the output. A recording opens its file on the audio thread at
  // once; the sound server is connected to on that thread the first time a
  // tone or the bell is wanted, so a session that plays nothing never loads
  // the server's client library (tens of libraries, megabytes). Harmless
  // when running; after stop it starts again, and a recording goes on in
  // the same file.
  void start();
  // Renders what is still owed, then ends the thread and the server
  // connection. Safe to call more than once.
  void stop();
  // The speaker now sounds `hz` Hz (0: silent). Any thread; never blocks
  // for longer than a queue push.
  void speaker(int hz);
  // True when a refusal should ring the terminal's bell: sound is wanted
  // but none can be heard. The first time, it waits a moment for the
  // server's answer.
  bool bell_instead();

 private:
  using Clock = std::chrono::steady_clock;
  struct Change {
    Clock::time_point at;
    int hz;
  };
  enum class Link { kNone, kConnecting, kOpen, kFailed };

  void run();
  // Starts the thread unless it runs or failed before. Lock held.
  void launch();
  bool open_sink();
  // Renders the queued changes and the time up to now into the sink.
  void render_to_now(std::deque<Change>& changes);
  int64_t sample_of(Clock::time_point at) const;

  SoundSetting setting_;
  std::unique_ptr<AudioSink> sink_;
  SpeakerWave wave_;
  Clock::time_point origin_{};
  bool origin_set_ = false;

  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable linked_;  // the link left kConnecting
  std::deque<Change> changes_;
  int last_hz_ = 0;  // the speaker as last reported
  bool started_ = false;  // between start and stop
  bool stopping_ = false;
  Link link_ = Link::kNone;
};
