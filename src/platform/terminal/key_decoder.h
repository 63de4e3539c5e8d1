#pragma once
// Turns the bytes a terminal sends into keys in the PC's form: a character,
// or the prefix 0 and a scan code, with the Shift state the sequence carried.
// A pure function of the bytes fed: no terminal access, so it is tested on
// byte strings and fuzzed.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/input.h"

struct TerminalKey {
  std::vector<uint8_t> pc_bytes;  // {c} or {0, scan}; empty for a mouse report
  bool shift = false;             // Shift was part of the sequence
  bool pasted = false;            // came between a paste's start and end marks
  std::optional<PointerEvent> pointer;  // a report of the terminal's mouse instead of a key
};

// One key sequence learned from the terminal's description.
struct LearnedSequence {
  std::string bytes;
  KeyCode key;
  bool shift;
};

// A lone Escape is told from the start of a sequence by a pause this long
// (in microseconds) before the next byte; so is any sequence cut short.
constexpr int64_t kSequencePauseUs = 30'000;

class KeyDecoder {
 public:
  // Learns the sequences of the terminfo entry named by `term` (null or
  // unknown: only the built-in xterm, VT220, Linux console and rxvt forms).
  explicit KeyDecoder(const char* term);
  // Knows only the built-in forms until `learn` is called.
  KeyDecoder() = default;
  // Learns the sequences given, as read from the terminal's entry; they
  // replace any learned before.
  void learn(std::vector<LearnedSequence> learned) { learned_ = std::move(learned); }
  // Bytes that arrived `arrived_us` microseconds into a clock of the
  // caller's. Bytes further apart than kSequencePauseUs are never one key,
  // however late they are fed: what was held before them is taken as typed
  // first. Without a time, the bytes came with the ones fed before them.
  void feed(const uint8_t* bytes, size_t count, int64_t arrived_us);
  void feed(const uint8_t* bytes, size_t count) { feed(bytes, count, last_arrival_us_); }
  // Takes the next complete key; false when none is complete yet.
  bool next(TerminalKey& key);
  // True when the bytes held so far may still grow into a longer sequence
  // (a lone Escape, say): the caller waits a short time for more.
  bool waiting_for_more() const;
  // No more bytes came in time: what is held is taken as typed.
  void flush_timeout();
  // While waiting_for_more: the time on the clock of feed by which the
  // next byte must have arrived to continue what is held.
  int64_t pause_ends_us() const { return last_arrival_us_ + kSequencePauseUs; }
  // flush_timeout, when nothing arrived in time by `now_us`.
  void flush_if_paused(int64_t now_us) {
    if (waiting_for_more() && now_us >= pause_ends_us()) flush_timeout();
  }
  // Whether the terminal was asked for mouse reports of the old form, so
  // that "ESC [ M" starts one.
  void expect_old_mouse_reports(bool expected) { old_mouse_reports_ = expected; }

 private:
  // What becomes of an unfinished start of a sequence: it is waited on, or
  // (nothing more came in time) taken as typed.
  enum class Unfinished : uint8_t { kWait, kTakeAsTyped };
  // Decodes what is pending.
  void decode(Unfinished unfinished);
  // Decodes one key or sequence at the front of pending_; returns the bytes
  // used, 0 when the front is an unfinished sequence that is waited on.
  size_t decode_front(Unfinished unfinished);
  size_t decode_escape(Unfinished unfinished);
  size_t decode_high_byte(Unfinished unfinished);
  size_t decode_pasted(Unfinished unfinished);
  void emit(KeyCode key, bool shift = false);

  std::vector<LearnedSequence> learned_;
  std::string pending_;
  std::deque<TerminalKey> ready_;
  bool discarding_ = false;  // inside an overlong sequence being dropped
  bool in_paste_ = false;    // between a paste's start and end marks
  bool paste_after_cr_ = false;  // the last pasted byte was CR (a CR LF is one line end)
  bool old_mouse_reports_ = false;
  int64_t last_arrival_us_ = 0;  // when the last bytes fed arrived
};

// What the editor takes from a terminfo entry, read from it at once.
struct TerminfoKeys {
  std::vector<LearnedSequence> sequences;  // each key sequence with its key
  bool mouse = false;                      // the entry announces a mouse (kmous)
};
// The entry of `term`; empty when it is unknown.
TerminfoKeys read_terminfo_keys(const char* term);
