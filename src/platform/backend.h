#pragma once
// The platform seam. Everything outside the process (screen, keys, time,
// speaker, joystick) is reached through the one backend installed here: the
// terminal backend in the program, the headless backend in tests. The layers
// above (video, input, timer and sound) are plain code on top of it.
#include <cstdint>
#include <string>

struct PointerEvent;

// How a program the terminal was handed to ended.
enum class ProgramEndKind {
  kExited,         // it ended by itself; `number` is its exit status
  kKilled,         // a signal ended it; `number` is the signal
  kNotStarted,     // no process could be started
  kEditorEnding,   // the editor was asked to end while it ran
};
struct ProgramEnd {
  ProgramEndKind kind = ProgramEndKind::kNotStarted;
  int number = 0;
};

// Which step of a long operation (loading, saving) is shown: its first,
// whose text was just written, or one of those after it.
enum class ProgressStep : uint8_t { kFirst, kLater };

class Backend {
 public:
  virtual ~Backend() = default;

  // Enters and leaves the editor's display (terminal: raw mode, alternate
  // screen, tick thread). `restore` must be safe to call more than once.
  virtual void install() {}
  virtual void restore() {}

  // Shows the cell buffer of the video layer as it stands now.
  virtual void present() = 0;

  // Keyboard in the PC's form: a character, or a prefix byte 0 followed by a
  // scan code. `read_char` may be called only after `key_available`, and
  // once more right after a prefix to take the scan code.
  virtual bool key_available() = 0;
  virtual uint8_t read_char() = 0;
  // Whether a key or mouse report has arrived and waits, for a caller that
  // only wants to know (an animation that a key typed ahead cuts short).
  virtual bool key_waiting() { return key_available(); }
  // The terminal mouse: when the next input waiting is a mouse report (and
  // key_available says something waits), takes it and returns true.
  virtual bool take_pointer(PointerEvent&) { return false; }
  // Whether Shift was down with the key read last.
  virtual bool shift_down() = 0;
  // Whether the character read last came from a paste.
  virtual bool pasted() { return false; }

  // Presents the screen and then sleeps until a key is available or `ticks`
  // timer ticks have passed, whichever comes first. Never spins.
  virtual void wait_for_input(int ticks) = 0;
  // Presents the screen and waits `ms` milliseconds; ticks go on meanwhile.
  virtual void delay_ms(int ms) = 0;
  // A wait from inside the tick handler (a drum's sweep), which may run on
  // another thread: it must neither present nor take keys. The headless
  // clock's delay_ms is safe there, hence the default.
  virtual void handler_delay_ms(int ms) { delay_ms(ms); }

  // Brings the tick counter up to the clock before it is read: a backend
  // whose ticks rest while nothing needs them counts here the ticks that
  // passed meanwhile. The headless clock counts as it runs ticks.
  virtual void count_ticks() {}
  // The sound layer has a sequence to play: a backend whose ticks rest
  // resumes them. May be called with the sound layer's lock held.
  virtual void ticks_wanted() {}
  // The flow of control has something to do `ticks` ticks after the count
  // it last read (a timer falls due): a backend that sleeps past single
  // ticks while nothing else is due wakes by then.
  virtual void wake_within(int) {}
  // A step of a long operation (a board loaded) changed the screen: a
  // backend on a real terminal shows it, now for the operation's first
  // step, else at most every few tens of milliseconds, so the author sees
  // progress and no hang.
  virtual void show_progress(ProgressStep) {}

  // Hands the terminal to another program: `command` runs under /bin/sh -c
  // with the terminal as a stop gives it back (normal screen, cooked mode,
  // no mouse reports, no bracketed paste) and the editor waits for it. Then
  // the terminal is taken back, everything is drawn anew, and keys typed
  // meanwhile are dropped: they were meant for the other program.
  // A backend with no terminal to hand over starts nothing.
  virtual ProgramEnd hand_over(const std::string&) { return {}; }

  // The speaker: a tone of `hz` Hz until tone_off.
  virtual void tone_on(int hz) = 0;
  virtual void tone_off() = 0;
  // A refusal that the speaker marks with its jingle: a backend whose user
  // cannot hear the speaker marks it otherwise (the terminal's bell).
  virtual void alert() {}

  // The joystick: present, one reading of its two axes, its buttons.
  virtual bool joystick_present() { return false; }
  virtual void joystick_read(int& x, int& y) { x = y = -1; }
  virtual bool joystick_button_down() { return false; }
};

// The backend in use. Set once at start-up (or by a test) before any layer
// runs; never null afterwards.
extern Backend* backend;

// Ticks per second of the timer, as a ratio: 18.2 Hz, one tick per 54.9 ms.
constexpr int kTicksPerTenSeconds = 182;
// Microseconds from tick k to tick k + 1, rounded: the clock paces ticks
// against absolute times (k * 10'000'000 / 182) so they never drift.
constexpr int64_t tick_time_us(int64_t k) { return k * 10'000'000 / kTicksPerTenSeconds; }
// The number of ticks due by `us` microseconds: the largest k with
// tick_time_us(k) <= us.
constexpr int64_t ticks_due_by_us(int64_t us) { return ((us + 1) * kTicksPerTenSeconds - 1) / 10'000'000; }
static_assert(ticks_due_by_us(tick_time_us(1)) == 1 && ticks_due_by_us(tick_time_us(1) - 1) == 0);
static_assert(ticks_due_by_us(tick_time_us(1000)) == 1000 && ticks_due_by_us(tick_time_us(1000) - 1) == 999);
