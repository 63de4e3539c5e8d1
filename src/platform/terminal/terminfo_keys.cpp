// Reads the key capabilities of a terminfo entry. Kept apart because the
// terminfo header defines a great many macros.
#include <unistd.h>

#include <array>

#include "platform/terminal/key_decoder.h"

#include <term.h>  // last: its macros must not reach the headers above

namespace {

struct KeyCapability {
  const char* name;
  KeyCode key;
  bool shift;
};

// setupterm's success result (curses.h calls it OK).
constexpr int kTerminfoOk = 0;

constexpr std::array<KeyCapability, 31> kKeyCapabilities{{
    {.name = "kcuu1", .key = KEY_UP, .shift = false},
    {.name = "kcud1", .key = KEY_DOWN, .shift = false},
    {.name = "kcub1", .key = KEY_LEFT, .shift = false},
    {.name = "kcuf1", .key = KEY_RIGHT, .shift = false},
    {.name = "kri", .key = KEY_UP, .shift = true},
    {.name = "kind", .key = KEY_DOWN, .shift = true},
    {.name = "kLFT", .key = KEY_LEFT, .shift = true},
    {.name = "kRIT", .key = KEY_RIGHT, .shift = true},
    {.name = "kpp", .key = KEY_PAGE_UP, .shift = false},
    {.name = "knp", .key = KEY_PAGE_DOWN, .shift = false},
    {.name = "kPRV", .key = KEY_PAGE_UP, .shift = true},
    {.name = "kNXT", .key = KEY_PAGE_DOWN, .shift = true},
    {.name = "kich1", .key = KEY_INSERT, .shift = false},
    {.name = "kdch1", .key = KEY_DELETE, .shift = false},
    {.name = "kIC", .key = KEY_INSERT, .shift = true},
    {.name = "kDC", .key = KEY_DELETE, .shift = true},
    {.name = "khome", .key = KEY_HOME, .shift = false},
    {.name = "kend", .key = KEY_END, .shift = false},
    {.name = "kHOM", .key = KEY_HOME, .shift = true},
    {.name = "kEND", .key = KEY_END, .shift = true},
    {.name = "kcbt", .key = KEY_SHIFT_TAB, .shift = true},
    {.name = "kf1", .key = KEY_F1, .shift = false},
    {.name = "kf2", .key = KEY_F2, .shift = false},
    {.name = "kf3", .key = KEY_F3, .shift = false},
    {.name = "kf4", .key = KEY_F4, .shift = false},
    {.name = "kf5", .key = KEY_F5, .shift = false},
    {.name = "kf6", .key = KEY_F6, .shift = false},
    {.name = "kf7", .key = KEY_F7, .shift = false},
    {.name = "kf8", .key = KEY_F8, .shift = false},
    {.name = "kf9", .key = KEY_F9, .shift = false},
    {.name = "kf10", .key = KEY_F10, .shift = false},
}};

// A capability's string, or null when the entry lacks it.
const char* capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

// Runs `read` with the entry of `term` set up; false when it is unknown.
template <typename Read>
bool with_terminfo(const char* term, Read read) {
  if (term == nullptr || *term == '\0') return false;
  TERMINAL* saved = cur_term;
  int status = 0;
  if (setupterm(const_cast<char*>(term), STDOUT_FILENO, &status) != kTerminfoOk) {
    set_curterm(saved);
    return false;
  }
  read();
  del_curterm(set_curterm(saved));
  return true;
}

}  // namespace

// One set-up of the entry serves the keys and the mouse: reading and
// unpacking an entry is the greater part of what start-up spends on it.
TerminfoKeys read_terminfo_keys(const char* term) {
  TerminfoKeys entry;
  with_terminfo(term, [&] {
    for (const KeyCapability& cap : kKeyCapabilities) {
      const char* value = capability(cap.name);
      // Only escape sequences: a single control byte (kbs, a ^H cursor key)
      // keeps its meaning as the character it is.
      if (value != nullptr && value[0] == '\x1b' && value[1] != '\0') {
        entry.sequences.push_back(LearnedSequence{value, cap.key, cap.shift});
      }
    }
    entry.mouse = capability("kmous") != nullptr;
  });
  return entry;
}
