#include "editor/history_window.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/editor_sidebar.h"
#include "editor/editor_state.h"
#include "editor/history.h"
#include "view/text_panel.h"
#include "platform/input.h"
#include "view/error_box.h"
#include "world/records.h"

namespace {

// Sidebar message rows hold 17 characters from column 63.
constexpr size_t kMessageWidth = 17;

// The line of the state the history started from, below the oldest step.
constexpr const char* kStartLine = "Start of the history";
constexpr char kPresentMarker = '\x10';

// The message stays until the next key, which brings the legend back.
void show_message(std::string_view first, std::string_view second) {
  show_sidebar_message(first, second);
  editor.message_shown = true;
}

// Words a step's name is shortened by, in this order, until it fits.
constexpr std::pair<std::string_view, std::string_view> kShorterWords[] = {
    {"characters", "chars"},  {"character", "char"}, {"information", "info"}, {"parameters", "params"},
    {"Program of ", "Program: "}, {"squares", "sq."}, {"square", "sq."},
};

// The name shortened word by word to fit `width` characters, rather than
// cut mid-word; a name that still does not fit ends in "...".
std::string fitted(std::string name, size_t width) {
  for (const auto& [word, shorter] : kShorterWords) {
    if (name.size() <= width) break;
    size_t at = name.find(word);
    if (at != std::string::npos) name.replace(at, word.size(), shorter);
  }
  if (name.size() > width) name = name.substr(0, width - 3) + "...";
  return name;
}

void show_moved(const char* what) {
  editor.draw_paused_at = BoardSquare{editor.cursor_col, editor.cursor_row};
  refresh_editor_screen();
  show_message(what, fitted(history_last_moved_name(), kMessageWidth));
}

constexpr std::string_view kSavedMark = "  (saved)";

// A line of the list: the present's marker, the name, the board when the
// step was made on another board than the one before it, and the mark of
// the state last saved.
std::string history_line(const std::string& name, bool present, bool saved, int16_t board, const std::string& title) {
  std::string where;
  if (board >= 0) where = " on " + (title.empty() ? "board " + std::to_string(board) : title);
  std::string mark = saved ? std::string(kSavedMark) : "";
  size_t room = kPanelShownLength - 2 - mark.size();
  std::string text = fitted(name, room);
  if (text.size() + where.size() > room) where = " on board " + std::to_string(board);
  if (text.size() + where.size() > room) where.clear();
  return std::string(1, present ? kPresentMarker : ' ') + " " + text + where + mark;
}

// The board step `i` (from 0) is named with: -1 when it was made on the
// board the step before it left open.
int16_t board_to_name(const std::vector<HistoryEntry>& steps, size_t i) {
  int16_t before = i == 0 ? steps[i].board_before : steps[i - 1].board;
  return steps[i].board != before ? steps[i].board : -1;
}

}  // namespace

void undo_command() {
  if (history_undo()) {
    show_moved("Undone:");
  } else {
    show_message("Nothing to undo", "");
  }
}

void redo_command() {
  if (history_redo()) {
    show_moved("Redone:");
  } else {
    show_message("Nothing to redo", "");
  }
}

void history_window() {
  std::vector<HistoryEntry> steps = history_entries();
  size_t applied = history_steps_applied();
  // A world never saved has no saved state to mark.
  long saved = world_file_name.empty() ? -1 : history_saved_at();
  TextPanel panel;
  panel_reset(panel);
  panel.title = "History";
  // Newest first: line n shows the state after step count - n + 1.
  for (size_t i = steps.size(); i >= 1; --i) {
    panel_add_item(panel, history_line(steps[i - 1].name, i == applied, saved == static_cast<long>(i),
                                       board_to_name(steps, i - 1), steps[i - 1].board_title));
  }
  panel_add_item(panel, history_line(kStartLine, applied == 0, saved == 0, -1, ""));
  panel.position = static_cast<int16_t>(steps.size() - applied + 1);
  panel_open_window(panel);
  panel_run(panel, kPanelNoLinks);
  panel_close_window(panel);
  panel_clear(panel);
  size_t chosen = steps.size() - static_cast<size_t>(panel.position - 1);
  if (panel_cancelled || input.key != KEY_ENTER || chosen == applied) {
    redraw_sidebar_legend();
    return;
  }
  bool undoing = chosen < applied;
  history_move_to(chosen);
  show_moved(undoing ? "Undone:" : "Redone:");
}
