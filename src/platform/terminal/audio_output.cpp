// Sections: the setting; the sinks; the audio thread.
#include "platform/terminal/audio_output.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <pulse/simple.h>

#include <cctype>
#include <vector>

#include "platform/quiet_thread.h"
#include "platform/terminal/wav_file.h"

namespace {

// The thread renders this often while a tone sounds; it sleeps while the
// speaker is silent.
constexpr auto kRenderPeriod = std::chrono::milliseconds(5);
// The server keeps about this much audio queued: enough to ride out a late
// render, little enough that a tone is heard within 50 ms of starting.
constexpr int kServerQueueMs = 20;
// A refusal waits this long at most for the server's first answer (a local
// server answers within a few milliseconds).
constexpr auto kLongestAnswerWait = std::chrono::milliseconds(250);

// --- the sinks ---------------------------------------------------------

// The sound server's client library, loaded the first time a server is
// wanted, on the audio thread: the library and the many it brings cost the
// editor's start nothing, and a machine without it simply has no server.
struct PulseSimple {
  decltype(&pa_simple_new) open = nullptr;
  decltype(&pa_simple_write) write = nullptr;
  decltype(&pa_simple_free) close = nullptr;
};

template <typename Function>
void find_symbol(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
}

const PulseSimple* pulse_simple() {
  static const PulseSimple api = [] {
    PulseSimple found;
    void* library = ::dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return found;
    find_symbol(library, "pa_simple_new", found.open);
    find_symbol(library, "pa_simple_write", found.write);
    find_symbol(library, "pa_simple_free", found.close);
    return found;
  }();
  return api.open != nullptr && api.write != nullptr && api.close != nullptr ? &api : nullptr;
}

class ServerSink : public AudioSink {
 public:
  ~ServerSink() override {
    if (stream_ != nullptr) pulse_simple()->close(stream_);
  }
  // Connects to the default server; false when none answers.
  bool open() {
    const PulseSimple* api = pulse_simple();
    if (api == nullptr) return false;
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = kSpeakerSampleRate;
    spec.channels = 1;
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(kSpeakerSampleRate * 2 * kServerQueueMs / 1000);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    int error = 0;
    stream_ = api->open(nullptr, "myr", PA_STREAM_PLAYBACK, nullptr, "speaker", &spec, nullptr, &attr, &error);
    return stream_ != nullptr;
  }
  void write(const std::vector<int16_t>& samples) override {
    if (samples.empty()) return;
    int error = 0;
    pulse_simple()->write(stream_, samples.data(), samples.size() * sizeof(int16_t), &error);
  }
  bool skips_silence() const override { return true; }

 private:
  pa_simple* stream_ = nullptr;
};

class RecordingSink : public AudioSink {
 public:
  bool open(const std::string& path) { return file_.open(path, kSpeakerSampleRate); }
  void write(const std::vector<int16_t>& samples) override { file_.append(samples); }
  bool skips_silence() const override { return false; }

 private:
  WavFile file_;
};

}  // namespace

// --- the setting -------------------------------------------------------

SoundSetting parse_sound_setting(const char* value) {
  SoundSetting setting;
  if (value == nullptr) return setting;
  std::string text(value);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (text == "off") {
    setting.mode = SoundMode::kOff;
  } else if (text == "bell") {
    setting.mode = SoundMode::kBell;
  } else if (text.rfind("wav:", 0) == 0 && text.size() > 4) {
    setting.mode = SoundMode::kWav;
    setting.wav_path = std::string(value).substr(4);  // the file name keeps its case
  }
  return setting;
}

// --- the audio thread --------------------------------------------------

void AudioOutput::start() {
  if (setting_.mode == SoundMode::kOff || setting_.mode == SoundMode::kBell) return;
  std::lock_guard lock(mutex_);
  started_ = true;
  // A recording starts when the program does, so its times are the
  // program's own, from before the thread has even begun.
  if (!origin_set_) {
    origin_ = Clock::now();
    origin_set_ = true;
  }
  if (setting_.mode == SoundMode::kWav) launch();
}

// The thread may be started from any thread, the main flow's among them:
// it takes none of the program's signals, which are the main flow's to
// handle.
void AudioOutput::launch() {
  if (thread_.joinable() || link_ == Link::kFailed) return;
  stopping_ = false;
  link_ = Link::kConnecting;
  thread_ = start_quiet_thread([this] { run(); });
}

void AudioOutput::stop() {
  {
    std::lock_guard lock(mutex_);
    started_ = false;
    if (!thread_.joinable()) return;
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void AudioOutput::speaker(int hz) {
  {
    std::lock_guard lock(mutex_);
    if (hz != 0 && started_ && link_ == Link::kNone) launch();
    if (link_ != Link::kOpen && link_ != Link::kConnecting) return;
    if (hz == last_hz_) return;
    last_hz_ = hz;
    changes_.push_back(Change{Clock::now(), hz});
  }
  wake_.notify_all();
}

bool AudioOutput::bell_instead() {
  if (setting_.mode == SoundMode::kBell) return true;
  if (setting_.mode != SoundMode::kServer) return false;
  std::unique_lock lock(mutex_);
  if (started_ && link_ == Link::kNone) launch();
  // A server that has not answered by then is taken as none: the bell
  // rings rather than the refusal going unheard.
  linked_.wait_for(lock, kLongestAnswerWait, [this] { return link_ != Link::kConnecting; });
  return link_ != Link::kOpen;
}

// A recording keeps the sink across a stop and start, so the file goes on;
// a server connection is made afresh.
bool AudioOutput::open_sink() {
  if (setting_.mode == SoundMode::kWav) {
    if (sink_ != nullptr) return true;
    auto recording = std::make_unique<RecordingSink>();
    if (!recording->open(setting_.wav_path)) return false;
    sink_ = std::move(recording);
    return true;
  }
  auto server = std::make_unique<ServerSink>();
  if (!server->open()) return false;
  sink_ = std::move(server);
  return true;
}

int64_t AudioOutput::sample_of(Clock::time_point at) const {
  return speaker_sample_at(std::chrono::duration_cast<std::chrono::microseconds>(at - origin_).count());
}

void AudioOutput::render_to_now(std::deque<Change>& changes) {
  std::vector<int16_t> samples;
  // A live stream skips a silent gap instead of sending it late.
  if (sink_->skips_silence() && wave_.frequency() == 0 && !changes.empty()) {
    wave_.skip_to(std::max(wave_.position(), sample_of(changes.front().at)));
  }
  for (const Change& change : changes) {
    wave_.render_until(sample_of(change.at), samples);
    wave_.set_frequency(change.hz);
  }
  changes.clear();
  wave_.render_until(sample_of(Clock::now()), samples);
  sink_->write(samples);
}

void AudioOutput::run() {
  bool opened = open_sink();
  std::unique_lock lock(mutex_);
  link_ = opened ? Link::kOpen : Link::kFailed;
  linked_.notify_all();
  if (!opened) {
    changes_.clear();
    return;
  }
  while (!stopping_) {
    if (changes_.empty() && wave_.frequency() == 0) {
      wake_.wait(lock, [this] { return stopping_ || !changes_.empty(); });
    } else {
      wake_.wait_for(lock, kRenderPeriod, [this] { return stopping_; });
    }
    std::deque<Change> taken;
    taken.swap(changes_);
    lock.unlock();
    render_to_now(taken);
    lock.lock();
  }
  std::deque<Change> owed;
  owed.swap(changes_);
  lock.unlock();
  if (!sink_->skips_silence()) render_to_now(owed);
  lock.lock();
  if (setting_.mode != SoundMode::kWav) sink_.reset();
  link_ = Link::kNone;
}
