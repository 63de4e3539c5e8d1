#include "editor/history_window.h"

#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_sidebar.h"
#include "editor/editor_state.h"
#include "editor/history.h"
#include "view/text_panel.h"
#include "platform/input.h"
#include "view/error_box.h"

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

void show_moved(const char* what) {
  editor.draw_paused_at = BoardSquare{editor.cursor_col, editor.cursor_row};
  refresh_editor_screen();
  show_message(what, history_last_moved_name().substr(0, kMessageWidth));
}

std::string history_line(const std::string& name, bool present) {
  return std::string(1, present ? kPresentMarker : ' ') + " " + name;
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
  std::vector<std::string> names = history_step_names();
  size_t applied = history_steps_applied();
  TextPanel panel;
  panel_reset(panel);
  panel.title = "History";
  // Newest first: line n shows the state after step count - n + 1.
  for (size_t i = names.size(); i >= 1; --i) panel_add_item(panel, history_line(names[i - 1], i == applied));
  panel_add_item(panel, history_line(kStartLine, applied == 0));
  panel.position = static_cast<int16_t>(names.size() - applied + 1);
  panel_open_window(panel);
  panel_run(panel, kPanelNoLinks);
  panel_close_window(panel);
  panel_clear(panel);
  size_t chosen = names.size() - static_cast<size_t>(panel.position - 1);
  if (panel_cancelled || input.key != KEY_ENTER || chosen == applied) {
    redraw_sidebar_legend();
    return;
  }
  bool undoing = chosen < applied;
  history_move_to(chosen);
  show_moved(undoing ? "Undone:" : "Redone:");
}
