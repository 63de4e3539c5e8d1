#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <memory>

#include "platform/input.h"
#include "platform/sound.h"

void HeadlessBackend::push_key(uint8_t code, bool shift, Arrival arrival) {
  if (code >= 128) {
    push_raw({0, static_cast<uint8_t>(code & 0x7F)}, shift);
  } else {
    push_raw({code}, shift);
  }
  script_.back().at_once = arrival == Arrival::kWithThoseBefore;
}

void HeadlessBackend::push_raw(std::vector<uint8_t> bytes, bool shift) {
  progress_us_ = now_us_;
  Step step{Step::Kind::kKey, std::move(bytes), shift, 0, {}, {}};
  script_.push_back(std::move(step));
}

void HeadlessBackend::push_burst(std::string_view keys, Burst burst) {
  for (char c : keys) {
    push_raw({static_cast<uint8_t>(c)});
    script_.back().at_once = true;
    script_.back().pasted = burst == Burst::kPasted;
  }
}

void HeadlessBackend::push_pointer(const PointerEvent& event) {
  progress_us_ = now_us_;
  Step step{Step::Kind::kPointer, {}, false, 0, {}, false, false, event};
  script_.push_back(std::move(step));
}

bool HeadlessBackend::take_pointer(PointerEvent& event) {
  if (script_.empty() || script_.front().kind != Step::Kind::kPointer || byte_pos_ > 0) return false;
  progress_us_ = now_us_;
  event = script_.front().pointer;
  script_.pop_front();
  return true;
}

void HeadlessBackend::push_wait(int ticks) {
  progress_us_ = now_us_;
  script_.push_back(Step{Step::Kind::kWait, {}, false, ticks, {}, {}});
}

void HeadlessBackend::push_call(std::function<void()> call) {
  progress_us_ = now_us_;
  script_.push_back(Step{Step::Kind::kCall, {}, false, 0, std::move(call), {}});
}

void HeadlessBackend::advance_us(int64_t us) {
  int64_t target = now_us_ + us;
  // A delay inside the tick handler (a drum's sweep) only moves the clock:
  // the next ticks run when the main flow next waits.
  if (in_tick_) {
    now_us_ = target;
    return;
  }
  while (tick_time_us(next_tick_) <= target) {
    now_us_ = std::max(now_us_, tick_time_us(next_tick_));
    ++next_tick_;
    in_tick_ = true;
    sound_tick_handler();
    in_tick_ = false;
  }
  now_us_ = std::max(now_us_, target);
  if (now_us_ - progress_us_ > kRunawayUs) {
    throw ScriptEnded("virtual time ran away: the program never waited for a key");
  }
}

// Calls run once every key before them has been delivered and taken.
void HeadlessBackend::run_calls() {
  while (!script_.empty() && script_.front().kind == Step::Kind::kCall && !input_pending() && byte_pos_ == 0) {
    auto call = std::move(script_.front().call);
    script_.pop_front();
    call();
  }
}

bool HeadlessBackend::key_available() {
  run_calls();
  if (script_.empty()) return false;
  Step::Kind kind = script_.front().kind;
  if (kind != Step::Kind::kKey && kind != Step::Kind::kPointer) return false;
  // The input layer reads Shift once per update, for the key it delivers: as
  // on a terminal, a key typed ahead whose Shift differs from the key read
  // last waits until the keys before it have been delivered.
  const Step& front = script_.front();
  return byte_pos_ > 0 || !input_pending() || (front.at_once && front.shift == shift_);
}

bool HeadlessBackend::key_waiting() {
  if (script_.empty()) return false;
  Step::Kind kind = script_.front().kind;
  return kind == Step::Kind::kKey || kind == Step::Kind::kPointer;
}

uint8_t HeadlessBackend::read_char() {
  if (script_.empty() || script_.front().kind != Step::Kind::kKey) {
    throw ScriptEnded("the program read a key that was never scripted");
  }
  Step& step = script_.front();
  progress_us_ = now_us_;
  uint8_t c = step.bytes[byte_pos_++];
  shift_ = step.shift;
  pasted_ = step.pasted;
  if (byte_pos_ >= step.bytes.size()) {
    script_.pop_front();
    byte_pos_ = 0;
  }
  return c;
}

void HeadlessBackend::wait_for_input(int ticks) {
  present();
  run_calls();
  if (script_.empty()) throw ScriptEnded("the program waited for a key after the script ran out");
  Step& step = script_.front();
  if (step.kind == Step::Kind::kKey || step.kind == Step::Kind::kPointer) {
    // The key is held back only while the input layer still has one queued.
    if (!input_pending()) return;
    advance_us(tick_time_us(next_tick_) - now_us_);
    return;
  }
  if (step.kind == Step::Kind::kWait) {
    int passing = std::max(1, std::min(ticks, step.ticks));
    // Run whole ticks: up to the boundary `passing` ticks ahead.
    advance_us(tick_time_us(next_tick_ + passing - 1) - now_us_);
    step.ticks -= passing;
    if (step.ticks <= 0) script_.pop_front();
  }
}

void HeadlessBackend::delay_ms(int ms) {
  present();
  advance_us(static_cast<int64_t>(ms) * 1000);
}

void HeadlessBackend::tone_on(int hz) {
  tone_hz_ = hz;
  tones_.push_back(ToneEvent{now_us_, hz});
}

void HeadlessBackend::tone_off() {
  if (tone_hz_ == 0) return;
  tone_hz_ = 0;
  tones_.push_back(ToneEvent{now_us_, 0});
}

void HeadlessBackend::joystick_read(int& x, int& y) {
  x = joystick_attached ? joystick_x : -1;
  y = joystick_attached ? joystick_y : -1;
}

HeadlessBackend& install_headless_backend() {
  static std::unique_ptr<HeadlessBackend> instance;
  instance = std::make_unique<HeadlessBackend>();
  backend = instance.get();
  return *instance;
}

std::string HeadlessBackend::shown_status_line() const {
  std::string text(kScreenWidth, ' ');
  if (window_rows <= kScreenHeight) return text;
  for (int x = 0; x < kScreenWidth; ++x) text[x] = static_cast<char>(status_line[x].character);
  return text;
}
