// Sections: number prompt; dialog lines; dialog.
#include "editor/board_info.h"

#include "editor/board_list.h"
#include "editor/editor_loop.h"
#include "editor/editor_sidebar.h"
#include "editor/editor_state.h"
#include "platform/input.h"
#include "view/sidebar.h"
#include "view/text_panel.h"
#include "world/records.h"
#include "world/world.h"

// ---- number prompt ---------------------------------------------------------------

std::string_view yes_no_text(bool value) { return value ? "Yes" : "No "; }

// Reads an optional sign, then digits up to the first other character, so "12a" gives 12. A lone
// "-" or an empty text gives false and leaves value untouched.
bool decimal_value(std::string_view text, uint32_t& value) {
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  uint32_t total = 0;
  bool any_digit = false;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Unsigned arithmetic wraps instead of overflowing: "4294967296" comes out as 0.
    total = total * 10u + static_cast<uint32_t>(c - '0');
    any_digit = true;
  }
  if (!any_digit) return false;
  // Negation modulo 2^32 keeps the low bits of a signed number: "-1" becomes 4294967295, whose low
  // 16 bits read as -1 in an int16_t.
  value = negative ? 0u - total : total;
  return true;
}

// The key that ended the field is not looked at here: the result depends only on the text left in
// it.
bool prompt_decimal(std::string_view title, std::string_view suffix, int current, uint32_t& value) {
  std::string text = std::to_string(current);
  prompt_string(title, suffix, text, FieldMode::kDigits);
  return decimal_value(text, value);
}

// ---- dialog lines ------------------------------------------------------------------

namespace {

constexpr int kTitleLine = 1;
constexpr int kShotsLine = 2;
constexpr int kDarkLine = 3;
constexpr int kFirstExitLine = 4;  // lines 4..7: north, south, west, east
constexpr int kLastExitLine = 7;
constexpr int kReenterLine = 8;
constexpr int kTimeLimitLine = 9;
constexpr int kExitLine = 11;
constexpr int kBoardTitleLength = 42;

// The arrow of each exit, in the order north, south, west, east.
constexpr char kExitArrows[4] = {'\x18', '\x19', '\x1B', '\x1A'};

// "       Board " and the exit's arrow: the line's label and its list's title.
std::string exit_label(int direction) { return std::string("       Board ") + kExitArrows[direction]; }

void build_lines(TextPanel& panel) {
  const BoardSettings& s = board.settings;
  panel_add_line(panel, "         Title: " + board.name.str());
  panel_add_line(panel, "      Can fire: " + std::to_string(s.max_shots) + " shots.");
  panel_add_line(panel, " Board is dark: " + std::string(yes_no_text(s.is_dark != 0)));
  for (int direction = 0; direction < 4; ++direction) {
    uint8_t exit = board.settings.exit(direction);
    panel_add_line(panel, exit_label(direction) + ": " + board_label(exit, BoardZero::kNone));
  }
  panel_add_line(panel, "Re-enter when zapped: " + std::string(yes_no_text(s.reenter_when_zapped != 0)));
  panel_add_line(panel, "  Time limit, 0=None: " + std::to_string(s.time_limit) + " sec.");
  panel_add_line(panel, "");
  panel_add_line(panel, "!;Exit");
}

}  // namespace

// ---- dialog ------------------------------------------------------------------------

namespace {

// What the dialog does after acting on a line.
enum class DialogNext : uint8_t { kContinue, kEndClosingWindow, kEndKeepingWindow };

// A title is replaced only by one the author entered: Escape keeps the old
// title, since a cancelled prompt must not erase it.
DialogNext edit_title() {
  std::string title;
  popup_prompt("New title for board:", title, kBoardTitleLength);
  if (input.key != KEY_ESCAPE) board.name.assign(title);
  return DialogNext::kEndClosingWindow;
}

// The exit list; "Add new board" opens a new board and ends the dialog.
DialogNext edit_exit(int direction) {
  // A reference into the open board's settings, so the assignment at the end is the store itself.
  // It must not be written after create_board, which makes another board the open one.
  uint8_t& exit = board.settings.exit(direction);
  int16_t chosen = pick_board(exit_label(direction), exit,
                              {.board_0_as_none = true, .inside_window = true, .offer_add = true});
  // The list returns a position even when cancelled, so this test has to come before chosen is
  // used.
  if (panel_cancelled) return DialogNext::kContinue;
  // With last_board at 3, boards are 0 to 3 and 4 means the added line. The exit itself is not
  // pointed at the new board.
  if (chosen > board_store.last_board) {
    create_board();
    return DialogNext::kEndKeepingWindow;
  }
  exit = static_cast<uint8_t>(chosen);
  return DialogNext::kContinue;
}

DialogNext act_on_line(int line) {
  BoardSettings& s = board.settings;
  uint32_t value = 0;
  if (line == kTitleLine) return edit_title();
  if (line >= kFirstExitLine && line <= kLastExitLine) return edit_exit(line - kFirstExitLine);
  if (line == kShotsLine) {
    // Only the low 8 bits are kept: 300 is stored as 44.
    if (prompt_decimal("Maximum shots?", "", s.max_shots, value)) s.max_shots = static_cast<uint8_t>(value);
    redraw_sidebar_legend();
  } else if (line == kDarkLine) {
    // Any nonzero value counts as dark, and the toggle writes only 0 or 1.
    s.is_dark = s.is_dark != 0 ? 0 : 1;
  } else if (line == kReenterLine) {
    s.reenter_when_zapped = s.reenter_when_zapped != 0 ? 0 : 1;
  } else if (line == kTimeLimitLine) {
    if (prompt_decimal("Time limit?", " Sec", s.time_limit, value)) {
      s.time_limit = static_cast<int16_t>(static_cast<uint16_t>(value));
    }
    redraw_sidebar_legend();
  }
  return DialogNext::kContinue;
}

}  // namespace

void board_settings_dialog() {
  InputPauseWatch journaling(journal_open_screen);
  TextPanel panel;
  panel_reset(panel);
  panel.title = "Board Information";
  panel_open_window(panel);
  DialogNext next = DialogNext::kContinue;
  while (next == DialogNext::kContinue) {
    build_lines(panel);
    panel_run(panel, kPanelChoice);
    // The flag is read before act_on_line runs, because the exit list sets the same one;
    // cancelling that list therefore returns to this dialog.
    if (!panel_cancelled && panel.position != kExitLine) {
      mark_world_changed();
      next = act_on_line(panel.position);
    } else {
      next = DialogNext::kEndClosingWindow;
    }
    if (next == DialogNext::kEndClosingWindow) panel_close_window(panel);
    // build_lines only appends, so the old lines must go before the next round or the positions
    // would no longer match the constants.
    panel_clear(panel);
  }
}
