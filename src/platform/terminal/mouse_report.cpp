// Sections: choosing the form; reading a report.
#include "platform/terminal/mouse_report.h"

#include <array>
#include <cstring>

namespace {

// Terminal families that speak xterm's button-event tracking with extended
// coordinates.
constexpr std::array<std::string_view, 13> kButtonTrackingFamilies{{
    "xterm", "screen", "tmux", "rxvt", "alacritty", "kitty", "foot", "st", "vte", "gnome", "konsole", "wezterm",
    "iterm",
}};

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// ---- reading a report ------------------------------------------------------------

constexpr size_t kLongestReport = 24;  // "ESC [ < 99999 ; 99999 ; 99999 M" and then some
constexpr int kLargestCell = 9999;
constexpr int kButtonBits = 3, kShiftBit = 4, kAltBit = 8, kCtrlBit = 16, kMotionBit = 32, kWheelBit = 64;

// The event of a report's button code at 1-based cell (column, row).
std::optional<PointerEvent> event_of(int code, int column, int row, bool released) {
  // No terminal has a cell numbered 0, or more cells than a 16-bit count
  // holds; such a report is garbage.
  if (column < 1 || row < 1 || column > kLargestCell || row > kLargestCell) return std::nullopt;
  PointerEvent event;
  event.x = static_cast<int16_t>(column - 1);
  event.y = static_cast<int16_t>(row - 1);
  event.shift = (code & kShiftBit) != 0;
  event.alt = (code & kAltBit) != 0;
  event.ctrl = (code & kCtrlBit) != 0;
  int button = code & kButtonBits;
  if ((code & kWheelBit) != 0) {
    // The horizontal wheel (buttons 6 and 7) means nothing here.
    if (button > 1) return std::nullopt;
    event.action = button == 0 ? PointerAction::kWheelUp : PointerAction::kWheelDown;
    return event;
  }
  constexpr PointerButton kButtons[] = {PointerButton::kLeft, PointerButton::kMiddle, PointerButton::kRight,
                                        PointerButton::kNone};
  event.button = kButtons[button];
  if (released || button == 3) {
    event.action = PointerAction::kRelease;
  } else if ((code & kMotionBit) != 0) {
    event.action = PointerAction::kDrag;
  } else {
    event.action = PointerAction::kPress;
  }
  return event;
}

// "ESC [ < code ; column ; row M" (pressed or dragged) or "... m"
// (released). Anything else starting "ESC [ <" is left to the key
// decoder's grammar, which waits for it to end and swallows it whole.
MouseReport read_extended(std::string_view s) {
  std::array<int, 3> numbers{};
  size_t count = 1;
  bool digits = false;
  for (size_t i = 3; i < s.size() && i < kLongestReport; ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      numbers[count - 1] = std::min(numbers[count - 1] * 10 + (c - '0'), 99999);
      digits = true;
    } else if (c == ';' && digits && count < numbers.size()) {
      ++count;
      digits = false;
    } else if ((c == 'M' || c == 'm') && digits && count == numbers.size()) {
      return MouseReport{MouseReport::Result::kComplete, i + 1, event_of(numbers[0], numbers[1], numbers[2], c == 'm')};
    } else {
      return {};
    }
  }
  return {};
}

// "ESC [ M" and three bytes, each a value plus 32.
MouseReport read_old_form(std::string_view s) {
  if (s.size() < 6) return MouseReport{MouseReport::Result::kIncomplete, 0, std::nullopt};
  auto value = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(s[i])) - 32; };
  MouseReport report{MouseReport::Result::kComplete, 6, std::nullopt};
  if (value(3) < 0) return report;
  report.event = event_of(value(3), value(4), value(5), false);
  return report;
}

}  // namespace

// ---- choosing the form -------------------------------------------------------------

MouseReporting choose_mouse_reporting(const char* myr_mouse, const char* term, bool terminfo_mouse) {
  if (myr_mouse != nullptr && std::strcmp(myr_mouse, "0") == 0) return MouseReporting::kOff;
  std::string_view name = term == nullptr ? "" : term;
  bool family = false;
  for (std::string_view known : kButtonTrackingFamilies) family = family || starts_with(name, known);
  if (family) return MouseReporting::kButtons;
  if (myr_mouse != nullptr && std::strcmp(myr_mouse, "1") == 0) return MouseReporting::kButtons;
  return terminfo_mouse ? MouseReporting::kBasic : MouseReporting::kOff;
}

std::string_view mouse_reporting_on(MouseReporting reporting) {
  switch (reporting) {
    case MouseReporting::kButtons: return "\x1b[?1002h\x1b[?1006h";
    case MouseReporting::kBasic: return "\x1b[?1000h";
    case MouseReporting::kOff: break;
  }
  return "";
}

MouseReport read_mouse_report(std::string_view bytes, bool old_form) {
  if (bytes.size() < 3 || bytes[0] != '\x1b' || bytes[1] != '[') return {};
  if (bytes[2] == '<') return read_extended(bytes);
  if (bytes[2] == 'M' && old_form) return read_old_form(bytes);
  return {};
}
