#include "platform/terminal/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <thread>
#include <utility>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/run_time_stop.h"
#include "platform/sound.h"
#include "platform/termination.h"
#include "platform/input.h"
#include "platform/terminal/audio_output.h"
#include "platform/terminal/child_program.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/key_reader.h"
#include "platform/terminal/key_trace.h"
#include "platform/terminal/linux_joystick.h"
#include "platform/terminal/mouse_report.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/terminal_control.h"
#include "platform/video.h"

// Sections: timing and the tick thread; keys; presenting; waiting; set-up.
namespace {

using Clock = std::chrono::steady_clock;

// Each blink phase, shown and hidden, lasts this long.
constexpr int64_t kBlinkPhaseUs = 250'000;
// A termination request the main flow has not taken up in this many ticks
// (about two seconds) gives the terminal back from the tick thread. While a
// file is being written (a save on a slow disk) the program goes on until
// the main flow has finished it and rescued what is left; otherwise the
// main flow is stuck and the tick thread ends the program.
constexpr int64_t kTerminationGraceTicks = 36;
// A tick thread this far behind (the process was stopped) starts afresh
// instead of firing every missed tick at once.
constexpr int64_t kMostTicksToCatchUp = 18;
// While a long operation shows its progress, the screen is presented at
// most this often.
constexpr int64_t kProgressIntervalUs = 30'000;
// No tick is due: an idle wait sleeps until a key.
constexpr int64_t kNoTick = INT64_MAX;

int64_t microseconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::microseconds>(to - from).count();
}

// Milliseconds of a poll timeout that sleeps at least until `deadline`.
int poll_timeout(Clock::time_point deadline) {
  int64_t us = microseconds_between(Clock::now(), deadline);
  if (us <= 0) return 0;
  return static_cast<int>(std::min<int64_t>((us + 999) / 1000, 60'000));
}

class TerminalBackend : public Backend {
 public:
  // The terminal's own description is read once the first frame is out
  // (see learn_terminal): until then the keys and the mouse are what the
  // terminal's name and the built-in forms say.
  TerminalBackend()
      : mouse_((key_trace_open(), choose_mouse_reporting(std::getenv("MYR_MOUSE"), std::getenv("TERM"), false))),
        presenter_(choose_colour_mode(std::getenv("MYR_COLOR"), std::getenv("COLORTERM"), std::getenv("TERM")),
                   choose_pen_saving(std::getenv("TERM"), std::getenv("TMUX"))),
        audio_(parse_sound_setting(std::getenv("MYR_SOUND"))) {}
  ~TerminalBackend() override { restore(); }

  void install() override;
  void restore() override;
  void present() override;
  bool key_available() override;
  uint8_t read_char() override;
  bool take_pointer(PointerEvent& event) override;
  bool shift_down() override { return last_shift_; }
  bool pasted() override { return last_pasted_; }
  void wait_for_input(int ticks) override;
  void delay_ms(int ms) override;
  void count_ticks() override;
  void ticks_wanted() override { wake_tick_thread(); }
  void wake_within(int ticks) override;
  void show_progress(ProgressStep step) override;
  void tone_on(int hz) override { audio_.speaker(hz); }
  void tone_off() override { audio_.speaker(0); }
  void alert() override;
  ProgramEnd hand_over(const std::string& command) override;
  // A drum's sweep waits on the tick thread: no presenting from there.
  void handler_delay_ms(int ms) override { ::poll(nullptr, 0, ms); }
  bool joystick_present() override { return linux_joystick_open(); }
  // A stick is read at every tick: a loop that reads it must not rest.
  void joystick_read(int& x, int& y) override {
    wake_within(1);
    linux_joystick_read(x, y);
  }
  bool joystick_button_down() override {
    wake_within(1);
    return linux_joystick_button_down();
  }

 private:
  void tick_loop();
  void start_ticker();
  void learn_terminal();
  bool ticks_needed() const;
  void rest_or_sleep(int64_t next_tick, bool needed);
  void wake_tick_thread();
  void stop_ticks();
  int64_t clock_ticks() const;
  bool take_read_bytes();
  void read_keys(int timeout_ms);
  void take_decoded_keys();
  void drop_typed_keys();
  void handle_termination();
  void check_window();
  Clock::time_point next_blink_change() const;
  Clock::time_point tick_deadline(int64_t target) const;
  PresentFrame frame() const;
  void show_screen();

  KeyDecoder decoder_;
  MouseReporting mouse_;
  Presenter presenter_;
  AudioOutput audio_;
  // PC bytes decoded and not yet taken, each with its Shift state and
  // whether it was pasted. Unbounded: what the input layer's buffer cannot
  // take yet waits here, so no key is lost.
  struct HeldByte {
    uint8_t byte;
    bool shift;
    bool pasted;
  };
  std::deque<HeldByte> keys_;
  // Mouse reports, each with the number of bytes of keys_ read before it.
  std::deque<std::pair<size_t, PointerEvent>> pointers_;
  bool last_shift_ = false;
  bool last_pasted_ = false;
  bool installed_ = false;
  bool terminal_learned_ = false;  // the terminfo entry has been read
  WindowFit window_ = WindowFit::kWhole;
  // The window was measured afresh: the next frame clears the screen first.
  bool clear_pending_ = false;
  Clock::time_point start_ = Clock::now();

  std::thread ticker_;
  std::atomic<bool> stopping_{false};
  // The tick thread rests on this pipe's reading end while nothing needs
  // ticks; a tone to play, a termination request or the stop writes to it.
  int wake_pipe_[2] = {-1, -1};
  // Ticks of the clock (since start_) already added to the counter.
  std::atomic<int64_t> ticks_counted_{0};
  // The earliest tick a timer of the flow of control falls due at, as
  // announced since the last wait (main flow only).
  int64_t wake_tick_ = kNoTick;
  // Keys were delivered since the last wait: the flow of control gets one
  // more turn before the screen is shown, so the key's whole update (the
  // square it changed and the cursor drawn again) goes out as one.
  bool delivered_since_wait_ = false;
  Clock::time_point last_present_ = Clock::now();
};

// --- timing and the tick thread ---------------------------------------

int64_t TerminalBackend::clock_ticks() const { return ticks_due_by_us(microseconds_between(start_, Clock::now())); }

// The counter is the clock's: whichever thread reads it first after a tick
// boundary adds the ticks that passed, once.
void TerminalBackend::count_ticks() {
  int64_t due = clock_ticks();
  int64_t seen = ticks_counted_.load();
  while (seen < due && !ticks_counted_.compare_exchange_weak(seen, due)) {
  }
  if (seen < due) sound_count_ticks(due - seen);
}

void TerminalBackend::wake_within(int ticks) {
  wake_tick_ = std::min(wake_tick_, ticks_counted_.load() + std::max(ticks, 1));
}

// Ticks are needed while a tone sequence plays and while a termination
// request waits to be taken up; otherwise the thread rests.
bool TerminalBackend::ticks_needed() const { return termination_signal != 0 || sound_playing(); }

void TerminalBackend::wake_tick_thread() {
  if (wake_pipe_[1] >= 0) [[maybe_unused]] ssize_t written = ::write(wake_pipe_[1], "", 1);
}

// Sleeps until the next tick is due (or, resting, until woken), then
// empties the pipe.
void TerminalBackend::rest_or_sleep(int64_t next_tick, bool needed) {
  // Without the pipe nothing could wake a resting thread: it never rests.
  if (wake_pipe_[0] < 0) needed = true;
  pollfd wake{wake_pipe_[0], POLLIN, 0};
  int timeout = needed ? poll_timeout(start_ + std::chrono::microseconds(tick_time_us(next_tick))) : -1;
  if (::poll(&wake, 1, timeout) > 0) {
    char drained[64];
    while (::read(wake_pipe_[0], drained, sizeof drained) > 0) {
    }
  }
}

// Ticks are paced against absolute times from the start, so scheduling
// delays never add up to drift. The counter is kept by count_ticks; this
// thread runs the tone queue's ticks and watches a termination request.
void TerminalBackend::tick_loop() {
  int64_t asked_at = -1;  // tick at which a pending termination was first seen
  int64_t next = clock_ticks() + 1;
  while (!stopping_.load()) {
    bool needed = ticks_needed();
    rest_or_sleep(next, needed);
    if (stopping_.load()) return;
    int64_t now = clock_ticks();
    // Woken from rest: the first tick is the next one on the clock.
    if (!needed) next = std::max(next, now + 1);
    if (now < next) continue;
    if (now - next > kMostTicksToCatchUp) next = now;
    for (; next <= now; ++next) {
      count_ticks();
      sound_play_tick();
    }
    if (termination_signal == 0) {
      asked_at = -1;
    } else if (asked_at < 0) {
      asked_at = now;
    } else if (now - asked_at > kTerminationGraceTicks) {
      if (!files_writing()) terminal_die_by_signal(termination_signal);
      terminal_leave_from_signal();
    }
  }
}

// The thread takes none of the signals the main flow handles.
void TerminalBackend::start_ticker() {
  terminal_block_signals(MainFlowSignals::kBlocked);
  ticker_ = std::thread([this] { tick_loop(); });
  terminal_block_signals(MainFlowSignals::kTaken);
}

void TerminalBackend::stop_ticks() {
  if (!ticker_.joinable()) return;
  stopping_.store(true);
  wake_tick_thread();
  // A stop raised inside the tick handler cannot wait for its own thread.
  if (ticker_.get_id() == std::this_thread::get_id()) {
    ticker_.detach();
  } else {
    ticker_.join();
  }
}

// --- keys --------------------------------------------------------------

void TerminalBackend::take_decoded_keys() {
  TerminalKey key;
  // Keys pressed while only the size notice shows would act on a screen the
  // author cannot see (one X fills a board unseen): they are dropped.
  if (installed_) check_window();
  if (window_ == WindowFit::kTooSmall) {
    while (decoder_.next(key)) {
    }
    return;
  }
  while (decoder_.next(key)) {
    if (key.pointer) {
      // A report names the terminal's row; a window one row short may show
      // the screen from its second row.
      PointerEvent pointer = *key.pointer;
      pointer.y = static_cast<int16_t>(pointer.y + presenter_.first_row_shown());
      pointers_.emplace_back(keys_.size(), pointer);
      continue;
    }
    key_trace_record(key.pc_bytes, key.shift);
    for (uint8_t byte : key.pc_bytes) keys_.push_back(HeldByte{byte, key.shift, key.pasted});
  }
}

// Feeds the decoder every chunk the key reader has read, each with the
// time it arrived; true when there was any.
bool TerminalBackend::take_read_bytes() {
  KeyChunk chunk;
  bool took = false;
  while (key_reader_take(chunk)) {
    decoder_.feed(chunk.bytes, chunk.length, chunk.arrived_us);
    took = true;
  }
  // The terminal is gone: there will never be another key. This is the
  // same event as the hang-up signals that come with it, not another.
  if (key_reader_ended()) {
    int none = 0;
    termination_signal.compare_exchange_strong(none, SIGHUP);
  }
  return took;
}

// Sleeps until the key reader has something or its clock reaches
// `until_us`; false when a signal woke it (a resize to draw for).
bool sleep_for_bytes(int64_t until_us) {
  int64_t left_us = until_us - key_reader_now_us();
  if (left_us <= 0) return true;
  return key_reader_sleep(static_cast<int>(std::min<int64_t>((left_us + 999) / 1000, 60'000)));
}

// Decodes what has been read, waiting up to timeout_ms for the first byte.
// A sequence cut short is complete once the pause after its last byte has
// passed on the clock of its arrival: bytes that were typed apart are two
// keys even when the program takes them together.
void TerminalBackend::read_keys(int timeout_ms) {
  int64_t deadline_us = key_reader_now_us() + int64_t{timeout_ms} * 1000;
  bool took = false;
  for (;;) {
    took = take_read_bytes() || took;
    if (termination_signal != 0) break;
    decoder_.flush_if_paused(key_reader_now_us());
    if (decoder_.waiting_for_more()) {
      sleep_for_bytes(decoder_.pause_ends_us());
      continue;
    }
    if (took || key_reader_now_us() >= deadline_us || !sleep_for_bytes(deadline_us)) break;
  }
  take_decoded_keys();
  handle_termination();
}

bool TerminalBackend::key_available() {
  if (keys_.empty() && pointers_.empty()) read_keys(0);
  if (!pointers_.empty() && pointers_.front().first == 0) return true;
  if (keys_.empty()) return false;
  // The input layer reads Shift once per update, for the key it delivers:
  // a key whose Shift state differs from the one read last waits until the
  // keys already taken have been delivered, so a burst of typed keys (a
  // Shift+arrow beside a plain arrow) keeps each key's own state.
  return keys_.front().shift == last_shift_ || input.key_buffer.empty();
}

bool TerminalBackend::take_pointer(PointerEvent& event) {
  if (pointers_.empty() || pointers_.front().first != 0) return false;
  delivered_since_wait_ = true;
  event = pointers_.front().second;
  pointers_.pop_front();
  return true;
}

uint8_t TerminalBackend::read_char() {
  if (keys_.empty()) return 0;
  HeldByte held = keys_.front();
  keys_.pop_front();
  delivered_since_wait_ = true;
  for (auto& pointer : pointers_) {
    if (pointer.first > 0) --pointer.first;
  }
  last_shift_ = held.shift;
  last_pasted_ = held.pasted;
  return held.byte;
}

// What was typed while the terminal was handed over was meant for the
// program that had it: whatever the terminal still holds, and any sequence
// the decoder had begun, goes.
void TerminalBackend::drop_typed_keys() {
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  decoder_.flush_timeout();
  TerminalKey key;
  while (decoder_.next(key)) {
  }
  keys_.clear();
  pointers_.clear();
}

// --- presenting --------------------------------------------------------

Clock::time_point TerminalBackend::next_blink_change() const {
  int64_t elapsed = microseconds_between(start_, Clock::now());
  return start_ + std::chrono::microseconds((elapsed / kBlinkPhaseUs + 1) * kBlinkPhaseUs);
}

PresentFrame TerminalBackend::frame() const {
  PresentFrame frame;
  frame.blink_visible = microseconds_between(start_, Clock::now()) / kBlinkPhaseUs % 2 == 0;
  frame.blink_enabled = video.blink_enabled;
  frame.cursor_visible = video.cursor_visible;
  frame.cursor_x = console.cursor_x - 1;
  frame.cursor_y = console.cursor_y - 1;
  if (window_ == WindowFit::kOneRowShort) {
    frame.rows = kScreenHeight - 1;
    frame.first_row = first_row_in_view(video.focus_row, frame.rows);
  }
  if (window_ == WindowFit::kWithStatusLine) {
    frame.status_line = &status_line;
    frame.status_line_changed = status_line_changed;
  }
  return frame;
}

// After a resize everything is sent again; a window too small for the
// screen gets a notice instead until it grows.
void TerminalBackend::check_window() {
  if (!terminal_resized) return;
  terminal_resized = 0;
  int columns = kScreenWidth, rows = kScreenHeight;
  terminal_size(columns, rows);
  window_ = window_fit(columns, rows);
  presenter_.invalidate();
  // The screen is cleared with the frame that redraws it, in one write.
  clear_pending_ = window_ != WindowFit::kTooSmall;
  if (clear_pending_) return;
  std::string notice = small_window_notice(columns, rows);
  if (!terminal_write(notice.data(), notice.size())) terminal_resized = 1;
}

void TerminalBackend::present() {
  // Once the program is asked to end, output is given up: what is left to
  // do is the rescue, and a terminal that stopped reading must not hold it.
  if (!installed_ || termination_signal != 0) return;
  show_screen();
  // Nothing needs ticks before the first frame is out, and starting a
  // thread costs about as much as drawing that frame. Until the key reader
  // starts, the keys are read here, as they come: nobody has typed yet.
  if (!ticker_.joinable()) {
    key_reader_start(STDIN_FILENO);
    start_ticker();
  }
  if (!terminal_learned_) learn_terminal();
}

// Reading and unpacking the terminfo entry costs as much as all the rest of
// the first frame, which needs nothing from it: the key sequences it names
// are decoded from here on, and a terminal that announces only there that
// it reports the mouse gets its reports turned on now.
void TerminalBackend::learn_terminal() {
  terminal_learned_ = true;
  TerminfoKeys terminfo = read_terminfo_keys(std::getenv("TERM"));
  decoder_.learn(std::move(terminfo.sequences));
  MouseReporting mouse = choose_mouse_reporting(std::getenv("MYR_MOUSE"), std::getenv("TERM"), terminfo.mouse);
  if (mouse == mouse_) return;
  mouse_ = mouse;
  decoder_.expect_old_mouse_reports(mouse_ == MouseReporting::kBasic);
  std::string_view on = mouse_reporting_on(mouse_);
  terminal_set_mouse_reporting(on);
  terminal_write(on.data(), on.size());
}

void TerminalBackend::show_screen() {
  check_window();
  if (window_ == WindowFit::kTooSmall) return;
  last_present_ = Clock::now();
  std::string bytes = presenter_.present(screen, frame(), take_screen_changes());
  status_line_changed = false;
  if (clear_pending_) bytes.insert(0, "\x1b[0m\x1b[2J");
  // A frame cut short leaves the terminal showing something the presenter
  // cannot know: the next one clears and sends everything.
  if (bytes.empty()) return;
  clear_pending_ = !terminal_write(bytes.data(), bytes.size());
  if (clear_pending_) presenter_.invalidate();
}

// Where no tone can be heard, the bell marks the refusal instead.
void TerminalBackend::alert() {
  if (installed_ && audio_.bell_instead()) terminal_write("\a", 1);
}

ProgramEnd TerminalBackend::hand_over(const std::string& command) {
  audio_.speaker(0);
  if (installed_) terminal_hand_over();
  ProgramEnd end = run_shell_command(command);
  if (installed_) terminal_take_back();
  drop_typed_keys();
  presenter_.invalidate();
  return end;
}

// --- waiting -----------------------------------------------------------

void TerminalBackend::handle_termination() {
  int signal = termination_signal;
  if (signal == 0) return;
  run_termination_hooks(signal);
  restore();
  terminal_die_by_signal(signal);
}

// Sleeps until a key, until `ticks` ticks have passed and the earliest
// timer announced since the last wait falls due (a loop that announced none
// only changes the screen on a key), and wakes for the phases of blinking
// cells. Right after keys were delivered it returns at once, unpresented:
// see delivered_since_wait_.
void TerminalBackend::wait_for_input(int ticks) {
  if (!installed_) {
    read_keys(static_cast<int>(tick_time_us(std::max(ticks, 1)) / 1000));
    return;
  }
  if (delivered_since_wait_) {
    delivered_since_wait_ = false;
    return;
  }
  count_ticks();
  int64_t target = ticks_counted_.load() + std::max(ticks, 1);
  int64_t wake = std::max(target, wake_tick_);
  wake_tick_ = kNoTick;
  while (keys_.empty() && pointers_.empty() && (wake == kNoTick || clock_ticks() < wake)) {
    present();
    auto deadline = Clock::now() + std::chrono::seconds(60);
    if (wake != kNoTick) deadline = start_ + std::chrono::microseconds(tick_time_us(wake));
    if (presenter_.blinking_on_screen()) deadline = std::min(deadline, next_blink_change());
    read_keys(poll_timeout(deadline));
  }
  present();
  delivered_since_wait_ = false;
}

void TerminalBackend::show_progress(ProgressStep step) {
  if (step == ProgressStep::kFirst || microseconds_between(last_present_, Clock::now()) >= kProgressIntervalUs) present();
}

void TerminalBackend::delay_ms(int ms) {
  present();
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < deadline) {
    ::poll(nullptr, 0, poll_timeout(deadline));
    handle_termination();
  }
}

// --- set-up ------------------------------------------------------------

void TerminalBackend::install() {
  if (installed_) return;
  decoder_.expect_old_mouse_reports(mouse_ == MouseReporting::kBasic);
  terminal_set_mouse_reporting(mouse_reporting_on(mouse_));
  terminal_enter();
  terminal_install_signal_handlers();
  terminal_resized = 1;  // the first presentation measures the window
  start_ = Clock::now();
  ticks_counted_.store(0);
  wake_tick_ = kNoTick;
  stopping_.store(false);
  if (wake_pipe_[0] < 0 && ::pipe2(wake_pipe_, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe_[0] = wake_pipe_[1] = -1;
  terminal_wake_on_request(wake_pipe_[1]);
  terminal_block_signals(MainFlowSignals::kBlocked);
  audio_.start();
  terminal_block_signals(MainFlowSignals::kTaken);
  installed_ = true;
  static bool hooks_added = false;
  if (!hooks_added) {
    hooks_added = true;
    add_run_time_stop_hook([this](int) { restore(); });
    std::atexit([] { terminal_leave(); });
  }
}

void TerminalBackend::restore() {
  stop_ticks();
  // What is typed from now on is the shell's.
  key_reader_stop();
  audio_.stop();
  if (!installed_) return;
  installed_ = false;
  terminal_leave();
}

}  // namespace

bool terminal_available() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1; }

Backend& install_terminal_backend() {
  static std::unique_ptr<TerminalBackend> instance = std::make_unique<TerminalBackend>();
  backend = instance.get();
  return *instance;
}
