/*
 * Keeps whole copies of the text so that changes can be taken back, newest first. A copy is made
 * before a key acts and stays open while later keys belong to the same change. The next key that
 * does not, or an undo, closes it into the list of steps. undo_before_key therefore has to run
 * ahead of the key's own effect, or the copy would already hold the change.
 */
#include "panels/text_editor_undo.h"

#include <utility>

namespace {

size_t size_of(const TextSnapshot& snapshot) {
  size_t size = 0;
  for (const std::string& line : snapshot.lines) size += line.size() + 1;
  return size;
}

// Counts off the oldest steps and erases them in one go. The newest step stays even when it alone
// is over the byte limit.
void keep_step(TextUndo& undo, TextSnapshot snapshot) {
  undo.bytes += size_of(snapshot);
  undo.steps.push_back(std::move(snapshot));
  size_t drop = 0;
  while (drop + 1 < undo.steps.size() &&
         (undo.steps.size() - drop > kTextUndoSteps || undo.bytes > kTextUndoBytes)) {
    undo.bytes -= size_of(undo.steps[drop]);
    ++drop;
  }
  undo.steps.erase(undo.steps.begin(), undo.steps.begin() + static_cast<std::ptrdiff_t>(drop));
}

// Ends the change under way; a step only when the text is not as it was.
void close_change(TextUndo& undo, const TextEditState& edit) {
  if (undo.open && undo.open->lines != edit.lines) keep_step(undo, std::move(*undo.open));
  undo.open.reset();
  undo.open_kind = TextChange::kNone;
}

// kOther never joins, so two line deletions in a row are two steps.
bool continues_change(const TextUndo& undo, const TextEditState& edit, TextChange change) {
  if (change != undo.open_kind) return false;
  if (change == TextChange::kPaste) return true;
  return change == TextChange::kTyping && edit.position == undo.open_line;
}

}  // namespace

TextChange text_change_of_key(KeyCode key, bool pasted) {
  // Tested before the key itself, so an Enter inside a paste stays part of that paste.
  if (pasted) return TextChange::kPaste;
  if ((key >= 32 && key <= 126) || key == KEY_F10 || key == KEY_BACKSPACE || key == KEY_DELETE) {
    return TextChange::kTyping;
  }
  switch (key) {
    case KEY_ENTER:
    case ctrl_key('X'):
    case ctrl_key('V'):
    case ctrl_key('Y'):
    case ctrl_key('O'):
    case ctrl_key('E'): return TextChange::kOther;
    default: return TextChange::kNone;
  }
}

void undo_before_key(TextUndo& undo, const TextEditState& edit, TextChange change) {
  if (undo.open && continues_change(undo, edit, change)) return;
  close_change(undo, edit);
  if (change == TextChange::kNone) return;
  undo.open = TextSnapshot{edit.lines, edit.position, edit.cursor_column};
  undo.open_kind = change;
  undo.open_line = edit.position;
}

bool undo_last_change(TextUndo& undo, TextEditState& edit) {
  close_change(undo, edit);
  if (undo.steps.empty()) return false;
  TextSnapshot last = std::move(undo.steps.back());
  undo.steps.pop_back();
  // Measured before the lines are moved out below; afterwards the size would come out wrong and
  // `bytes` would drift.
  undo.bytes -= size_of(last);
  edit.lines = std::move(last.lines);
  edit.target_line = last.position;
  edit.cursor_column = last.cursor_column;
  clear_selection(edit);
  edit.redraw_all = true;
  return true;
}
