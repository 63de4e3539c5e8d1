#pragma once
// The terminal's mouse reports: which form to ask the terminal for, and the
// reports read back from its bytes. Pure functions, tested and fuzzed on
// byte strings with the key decoder.
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/input.h"

// What the terminal is asked to report.
enum class MouseReporting {
  kOff,
  kBasic,    // presses and releases in the old form (1000): where only that is known
  kButtons,  // presses, drags and releases with extended coordinates (1002 + 1006)
};

// From MYR_MOUSE ("0" off, "1" on whatever the terminal; null or other:
// decided by the terminal), the terminal's name and whether its terminfo
// entry announces a mouse (kmous).
MouseReporting choose_mouse_reporting(const char* myr_mouse, const char* term, bool terminfo_mouse);
// The bytes that turn the reporting on; those that turn every form off.
std::string_view mouse_reporting_on(MouseReporting reporting);
constexpr std::string_view kMouseReportingOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

// A mouse report at the start of `bytes` (which start with Escape and "[").
struct MouseReport {
  enum class Result { kNone, kIncomplete, kComplete } result = Result::kNone;
  size_t length = 0;                  // bytes it takes when complete
  std::optional<PointerEvent> event;  // none for a report the program ignores or a malformed one
};
// `old_form` reads "ESC [ M" followed by three bytes as a report of the old
// form, which only a terminal asked for it sends. A report the program has
// no use for (the horizontal wheel) is complete without an event; bytes
// that are no well-formed report are kNone, for the key decoder's grammar
// to swallow as an unknown sequence.
MouseReport read_mouse_report(std::string_view bytes, bool old_form);
