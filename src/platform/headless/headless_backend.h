#pragma once
// The headless backend: an in-memory screen (the cell buffer itself), a
// scripted key queue and a virtual clock. Waiting advances virtual time at
// once and runs the tick handler for every tick that passes, so a test runs
// any modal loop of the program instantly and deterministically.
//
// Keys are handed over one at a time: a key becomes available only when the
// input layer has delivered the previous one, so each scripted key reaches
// the program in its own update, with its own Shift state, and a scripted
// step (a check, a wait) runs exactly between the keys around it. A burst
// (push_burst, push_raw) arrives at once, as a terminal delivers a paste or
// keys typed ahead.
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/video.h"

// Thrown when the program waits for input after the script has run out, or
// when virtual time runs away: the run stops instead of hanging.
struct ScriptEnded : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ToneEvent {
  int64_t time_us;  // virtual time of the change
  int hz;           // 0: the speaker went off
};

class HeadlessBackend : public Backend {
 public:
  struct Step {
    enum class Kind { kKey, kWait, kCall, kPointer } kind;
    std::vector<uint8_t> bytes;       // kKey: the PC bytes (char, or 0 + scan)
    bool shift = false;               // kKey: Shift held with it
    int ticks = 0;                    // kWait
    std::function<void()> call;       // kCall
    bool at_once = false;             // kKey: arrives with the keys before it, as a burst
    bool pasted = false;              // kKey: part of a paste
    PointerEvent pointer{};           // kPointer
  };

  // When a scripted key reaches the input layer: in its turn, once the keys
  // before it were taken, or with the keys before it, as keys typed ahead do.
  enum class Arrival : uint8_t { kInTurn, kWithThoseBefore };
  // Queues a key code (an extended code 128+ goes as prefix 0 and scan code).
  void push_key(uint8_t code, bool shift = false, Arrival arrival = Arrival::kInTurn);
  // Queues a raw byte sequence delivered as one key.
  void push_raw(std::vector<uint8_t> bytes, bool shift = false);
  // What a burst of keys is: typed keys arriving together, or a paste.
  enum class Burst : uint8_t { kTyped, kPasted };
  // Queues keys that arrive all at once, as a terminal delivers a burst of
  // typed keys or a paste: the input layer may take them before it has
  // delivered the ones before them.
  void push_burst(std::string_view keys, Burst burst);
  // Queues a report of the terminal's mouse, delivered in turn with keys.
  void push_pointer(const PointerEvent& event);
  void push_wait(int ticks);
  void push_call(std::function<void()> call);
  bool script_empty() const { return script_.empty(); }
  void clear_script() {
    script_.clear();
    progress_us_ = now_us_;
  }

  // Virtual time.
  int64_t now_us() const { return now_us_; }
  int64_t ticks_run() const { return next_tick_ - 1; }
  void advance_us(int64_t us);

  const std::vector<ToneEvent>& tones() const { return tones_; }
  void clear_tones() { tones_.clear(); }
  int presentations() const { return presentations_; }
  int alerts() const { return alerts_; }

  // A joystick for tests: present, position and button as set here.
  bool joystick_attached = false;
  int joystick_x = 0, joystick_y = 0;
  bool joystick_button = false;

  // Backend
  // Presenting takes the rows written, as the terminal's presenter does.
  void present() override {
    ++presentations_;
    take_screen_changes();
    status_line_changed = false;
  }
  // The rows of the window: 26 or more shows the status line below the screen.
  int window_rows = kScreenHeight;
  // The window's row below the screen, as screen_text reads the screen:
  // the status line's text, or blanks when the window has no such row.
  std::string shown_status_line() const;
  bool key_available() override;
  // A scripted key is at the front, with no call of the script before it:
  // the calls run between keys, when the program reads the next one.
  bool key_waiting() override;
  uint8_t read_char() override;
  bool shift_down() override { return shift_; }
  bool pasted() override { return pasted_; }
  bool take_pointer(PointerEvent& event) override;
  void wait_for_input(int ticks) override;
  void delay_ms(int ms) override;
  void tone_on(int hz) override;
  void tone_off() override;
  void alert() override {
    ++alerts_;
    if (on_alert) on_alert();
  }
  // Runs at each alert, while the message the alert goes with is on the
  // screen: a test reads a notice that is gone once the beep's pause ends.
  std::function<void()> on_alert;
  // Another program given the terminal: the test's runner stands in for
  // it (it may look at the files the editor wrote for it); without one the
  // shell finds no such program. Each command is recorded.
  ProgramEnd hand_over(const std::string& command) override {
    handed_over.push_back(command);
    if (program_runner) return program_runner(command);
    return ProgramEnd{ProgramEndKind::kExited, 127};
  }
  std::function<ProgramEnd(const std::string& command)> program_runner;
  std::vector<std::string> handed_over;
  bool joystick_present() override { return joystick_attached; }
  void joystick_read(int& x, int& y) override;
  bool joystick_button_down() override { return joystick_button; }

  // Virtual time without a key taken or a step scripted after which a run
  // is taken to have run away (a loop that delays forever).
  static constexpr int64_t kRunawayUs = 6LL * 3600 * 1000 * 1000;

 private:
  void run_calls();
  std::deque<Step> script_;
  size_t byte_pos_ = 0;               // bytes of the front key already read
  bool shift_ = false;
  bool pasted_ = false;
  bool in_tick_ = false;
  int64_t now_us_ = 0;
  int64_t progress_us_ = 0;           // virtual time of the last key taken or step scripted
  int64_t next_tick_ = 1;             // index of the next tick to run
  int presentations_ = 0;
  int alerts_ = 0;
  int tone_hz_ = 0;
  std::vector<ToneEvent> tones_;
};

// Installs a fresh headless backend as the program's backend and returns it.
HeadlessBackend& install_headless_backend();
