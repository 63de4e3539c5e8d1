// Sections: the editing keys; the mouse; pastes; settling after a key.
#include "panels/text_editor_keys.h"

#include <algorithm>

namespace {

// Turns keys, mouse events and pasted keys into changes to one TextEditState. apply_edit_key picks
// the action for a key; apply_pasted_key wraps it to notice a refusal and take a half-typed line
// back; apply_edit_pointer maps screen rows and columns to lines and cursor columns. They work
// from the line in position and leave the wanted line in target_line, which may lie outside the
// text for the moment. settle_after_key must therefore run before the next event: it limits
// target_line, copies it into position, clamps the column and says how much to redraw.
constexpr int kPageLines = 14;

// True when the text may grow by `added` characters and line ends.
bool may_grow(const TextEditState& edit, int added) {
  return text_total_length(edit) + added <= edit.length_limit;
}

void move_right(TextEditState& edit) {
  ++edit.cursor_column;
  // Column length + 1, just after the last character, is still a valid place. On the last line the
  // step below it is undone by settle_after_key, which puts the cursor back at that line's end.
  if (edit.cursor_column > static_cast<int>(edit.line(edit.position).size()) + 1) {
    edit.cursor_column = 1;
    edit.target_line = static_cast<int16_t>(edit.position + 1);
  }
}

void move_left(TextEditState& edit) {
  --edit.cursor_column;
  if (edit.cursor_column < 1) {
    edit.cursor_column = kEndOfLine;
    edit.target_line = static_cast<int16_t>(edit.position - 1);
  }
}

// Enter: the text from the cursor on moves to a new line below.
void split_line(TextEditState& edit) {
  // A split adds no characters but one line end, so the total grows by 1.
  if (edit.line_count() >= kEditLineLimit || !may_grow(edit, 1)) return;
  std::string& current = edit.line(edit.position);
  size_t cut = static_cast<size_t>(edit.cursor_column - 1);
  std::string rest = current.substr(cut);
  current.erase(cut);
  // Lines count from 1 and the vector from 0, so index position is the place just below the
  // current line.
  edit.lines.insert(edit.lines.begin() + edit.position, rest);
  edit.target_line = static_cast<int16_t>(edit.position + 1);
  edit.cursor_column = 1;
}

// Backspace never joins lines: at column 1 only an empty line goes.
void backspace(TextEditState& edit) {
  std::string& current = edit.line(edit.position);
  if (edit.cursor_column > 1) {
    // Column 3 stands before the third character, so the one to remove is the second, at index 1:
    // column - 2.
    current.erase(static_cast<size_t>(edit.cursor_column - 2), 1);
    --edit.cursor_column;
  } else if (current.empty()) {
    delete_line(edit, edit.position);
    edit.target_line = static_cast<int16_t>(edit.position - 1);
    edit.cursor_column = kEndOfLine;
    edit.redraw_all = true;
  }
}

void delete_character(TextEditState& edit) {
  std::string& current = edit.line(edit.position);
  size_t at = static_cast<size_t>(edit.cursor_column - 1);
  // At the end of the line there is nothing under the cursor, and the line below is not pulled up.
  if (at < current.size()) current.erase(at, 1);
}

void cut_selection(TextEditState& edit) {
  if (!edit.has_selection()) return;
  // The copy must come first: delete_selection removes the lines and forgets which they were.
  copy_selection(edit);
  delete_selection(edit);
  edit.redraw_all = true;
}

void copy_only(TextEditState& edit) {
  if (!edit.has_selection()) return;
  copy_selection(edit);
  clear_selection(edit);
  edit.redraw_all = true;
}

void delete_lines(TextEditState& edit) {
  if (edit.has_selection()) {
    delete_selection(edit);
  } else {
    delete_line(edit, edit.position);
  }
  edit.redraw_all = true;
}

}  // namespace

int text_total_length(const TextEditState& edit) {
  int total = 0;
  // The lines "ab" and "" give 3 + 1 = 4.
  for (const std::string& text : edit.lines) total += static_cast<int>(text.size()) + 1;
  return total;
}

void start_edit_run(TextEditState& edit) {
  if (edit.lines.empty()) edit.lines.emplace_back();
  edit.insert_mode = true;
  clear_selection(edit);
  edit.clipboard.clear();
  edit.position = 1;
  edit.target_line = 1;
  edit.cursor_column = 1;
  edit.scroll = 0;
}

void end_edit_run(TextEditState& edit) {
  // Just one empty line goes; further empty lines above it stay in the text.
  if (!edit.lines.empty() && edit.lines.back().empty()) edit.lines.pop_back();
  edit.clipboard.clear();
}

void clamp_column(TextEditState& edit) {
  int end = static_cast<int>(edit.line(edit.position).size()) + 1;
  if (edit.cursor_column > end) edit.cursor_column = static_cast<int16_t>(end);
}

void type_character(TextEditState& edit, uint8_t c) {
  std::string& current = edit.line(edit.position);
  size_t at = static_cast<size_t>(edit.cursor_column - 1);
  // The change is made on a copy, so a refusal by the length limit leaves the line and the cursor
  // as they were.
  std::string changed = current;
  if (edit.insert_mode) {
    if (changed.size() >= kEditLineCapacity) return;
    changed.insert(at, 1, static_cast<char>(c));
  } else {
    if (at < changed.size()) {
      changed[at] = static_cast<char>(c);
    } else {
      changed.push_back(static_cast<char>(c));
    }
    if (changed.size() > kEditLineCapacity) changed.resize(kEditLineCapacity);
  }
  // Overwriting a character adds 0, so it still works in a text that is exactly at its limit;
  // inserting or appending adds 1.
  if (!may_grow(edit, static_cast<int>(changed.size()) - static_cast<int>(current.size()))) return;
  current = std::move(changed);
  ++edit.cursor_column;
}

void delete_line(TextEditState& edit, int a) {
  if (a < 1 || a > edit.line_count()) return;
  // The line is emptied and not removed, because a run relies on line(1) existing.
  if (edit.line_count() == 1) {
    edit.line(1).clear();
    return;
  }
  edit.lines.erase(edit.lines.begin() + (a - 1));
  if (edit.target_line > a) --edit.target_line;
}

bool insert_line(TextEditState& edit, int a, const std::string& text) {
  if (a < 1 || a > edit.line_count() || edit.line_count() >= kEditLineLimit) return false;
  edit.lines.insert(edit.lines.begin() + (a - 1), text.substr(0, kEditLineCapacity));
  // Text at or below line a moves down by one, and the target moves with it.
  if (edit.target_line >= a) ++edit.target_line;
  return true;
}

void clear_selection(TextEditState& edit) { edit.selection_start = edit.selection_end = -1; }

void extend_selection(TextEditState& edit, int a) {
  if (!edit.has_selection()) {
    edit.selection_start = edit.selection_end = static_cast<int16_t>(a);
    edit.redraw_all = true;
  } else if (edit.selection_start == a + 1) {
    edit.selection_start = static_cast<int16_t>(a);
  } else if (a == edit.selection_end + 1) {
    edit.selection_end = static_cast<int16_t>(a);
  } else if (a < edit.selection_start || a > edit.selection_end) {
    clear_selection(edit);
    edit.redraw_all = true;
  }
}

void copy_selection(TextEditState& edit) {
  edit.clipboard.clear();
  if (!edit.has_selection()) return;
  // The second bound matters because other keys, such as Backspace on an empty line, can shorten
  // the text while a selection stands.
  for (int n = edit.selection_start; n <= edit.selection_end && n <= edit.line_count(); ++n) {
    edit.clipboard.push_back(edit.line(n));
  }
}

void delete_selection(TextEditState& edit) {
  if (!edit.has_selection()) return;
  int count = edit.selection_end - edit.selection_start + 1;
  for (int i = 0; i < count; ++i) delete_line(edit, edit.selection_start);
  clear_selection(edit);
}

void paste_clipboard(TextEditState& edit) {
  int added = 0;
  for (const std::string& text : edit.clipboard) {
    added += static_cast<int>(std::min<size_t>(text.size(), kEditLineCapacity)) + 1;
  }
  if (!may_grow(edit, added)) return;
  int at = edit.position;
  for (auto text = edit.clipboard.rbegin(); text != edit.clipboard.rend(); ++text) {
    if (!insert_line(edit, at, *text)) break;
  }
}

void apply_edit_key(TextEditState& edit, KeyCode key, bool shift) {
  switch (key) {
    case KEY_UP:
      edit.target_line = static_cast<int16_t>(edit.position - 1);
      if (shift && edit.target_line >= 1) extend_selection(edit, edit.target_line);
      break;
    case KEY_DOWN:
      edit.target_line = static_cast<int16_t>(edit.position + 1);
      if (shift) extend_selection(edit, edit.position);
      break;
    case KEY_PAGE_UP: edit.target_line = static_cast<int16_t>(edit.position - kPageLines); break;
    case KEY_PAGE_DOWN: edit.target_line = static_cast<int16_t>(edit.position + kPageLines); break;
    case KEY_RIGHT: move_right(edit); break;
    case KEY_LEFT: move_left(edit); break;
    case KEY_ENTER: split_line(edit); break;
    case KEY_BACKSPACE: backspace(edit); break;
    case KEY_INSERT: edit.insert_mode = !edit.insert_mode; break;
    case KEY_DELETE: delete_character(edit); break;
    case ctrl_key('X'): cut_selection(edit); break;
    case ctrl_key('C'): copy_only(edit); break;
    case ctrl_key('V'): paste_clipboard(edit); break;
    case ctrl_key('Y'): delete_lines(edit); break;
    default:
      if (key >= 32 && key <= 126) type_character(edit, key);
      break;
  }
}

namespace {

// The line shown under the pointer's row, from the cursor's row 13; 0 when
// the row is off the text rows.
int line_under(const TextEditState& edit, int y) {
  int row = y - 13;
  return row >= -kEditorHalfRows && row <= kEditorHalfRows ? edit.position + row : 0;
}

// The same, for a pointer held down: above or below the text rows it is
// the line shown nearest to it, and past the text the text's nearest end,
// so a drag never takes in a line the author cannot see.
int line_held_at(const TextEditState& edit, int y) {
  int row = std::clamp(y - 13, -kEditorHalfRows, kEditorHalfRows);
  return std::clamp(edit.position + row, 1, edit.line_count());
}

// Screen column 9 is character 1 when nothing is scrolled away and character 6 when scroll is 5.
// Positions past the line's end are cut back by settle_after_key.
int column_under(const TextEditState& edit, int x) { return std::max(1, x - kEditorTextColumn + 1 + edit.scroll); }

}  // namespace

// The text stays where it is from the press to the release: the cursor
// only goes to the pointer's line on the release, so every row of the drag
// shows the line it showed when the button went down, and the selection is
// the lines the pointer passed over.
void apply_edit_pointer(TextEditState& edit, const PointerEvent& pointer) {
  int line = line_under(edit, pointer.y);
  switch (pointer.action) {
    case PointerAction::kWheelUp: edit.target_line = static_cast<int16_t>(edit.position - kEditorWheelLines); break;
    case PointerAction::kWheelDown: edit.target_line = static_cast<int16_t>(edit.position + kEditorWheelLines); break;
    case PointerAction::kPress:
      if (pointer.button != PointerButton::kLeft || line < 1 || line > edit.line_count()) break;
      if (edit.has_selection()) {
        clear_selection(edit);
        edit.redraw_all = true;
      }
      // Only the anchor is kept here; moving the cursor now would shift the rows under the
      // pointer. A plain click thus selects nothing.
      edit.drag_anchor = static_cast<int16_t>(line);
      break;
    case PointerAction::kDrag:
      // Without an anchor the press did not land on a text line, so the drag is ignored.
      if (pointer.button != PointerButton::kLeft || edit.drag_anchor < 1) break;
      line = line_held_at(edit, pointer.y);
      edit.selection_start = static_cast<int16_t>(std::min<int>(edit.drag_anchor, line));
      edit.selection_end = static_cast<int16_t>(std::max<int>(edit.drag_anchor, line));
      edit.redraw_all = true;
      break;
    case PointerAction::kRelease:
      if (edit.drag_anchor < 1) break;
      edit.target_line = static_cast<int16_t>(line_held_at(edit, pointer.y));
      edit.cursor_column = static_cast<int16_t>(column_under(edit, pointer.x));
      edit.drag_anchor = -1;
      break;
    case PointerAction::kNone: break;
  }
}

namespace {

// What was typed of the pasted line goes: the text line is as it was when
// the line began, the cursor where it was.
void take_back_pasted_line(TextEditState& edit) {
  PasteProgress& paste = edit.paste;
  if (!paste.line_begun || paste.line < 1 || paste.line > edit.line_count()) return;
  // Restoring the saved line brings back its length too, so the total is again what it was before
  // this pasted line; pasted lines already finished stay.
  edit.line(paste.line) = paste.before;
  edit.target_line = paste.line;
  edit.cursor_column = paste.column;
  edit.redraw_all = true;
}

void begin_pasted_line(TextEditState& edit) {
  PasteProgress& paste = edit.paste;
  paste.line_begun = true;
  paste.line = edit.target_line;
  paste.column = edit.cursor_column;
  // The record is taken from target_line while typing goes to position, so settle_after_key must
  // have run since the last key.
  paste.before = edit.line(edit.target_line);
}

// A pasted key while the text is full: only counted.
void leave_out(PasteProgress& paste, KeyCode key) {
  if (key == KEY_ENTER) {
    // The line end closes the left-out line, so the next character opens and counts a new one.
    paste.left_out_open = false;
  } else if (!paste.left_out_open) {
    paste.left_out_open = true;
    ++paste.left_out;
  }
}

}  // namespace

void apply_pasted_key(TextEditState& edit, KeyCode key) {
  PasteProgress& paste = edit.paste;
  if (paste.overflowing) {
    leave_out(paste, key);
    return;
  }
  bool printable = key >= 32 && key <= 126;
  if (!printable && key != KEY_ENTER) {
    apply_edit_key(edit, key, false);
    return;
  }
  if (!paste.line_begun) begin_pasted_line(edit);
  int lines_before = edit.line_count();
  int length_before = text_total_length(edit);
  int column_before = edit.cursor_column;
  apply_edit_key(edit, key, false);
  // A line end refused, or a character refused though its line had room:
  // the text is full, and the line, not whole, is taken back.
  bool refused = key == KEY_ENTER ? edit.line_count() == lines_before
                                  : edit.cursor_column == column_before && text_total_length(edit) == length_before &&
                                        edit.line(edit.target_line).size() < kEditLineCapacity;
  if (refused) {
    take_back_pasted_line(edit);
    paste.overflowing = true;
    // After a refused character the rest of its line is still to come and must not be counted
    // twice; a refused Enter has already ended the line.
    paste.left_out_open = key != KEY_ENTER;
    paste.left_out = 1;
  }
  if (key == KEY_ENTER) paste.line_begun = false;
}

int end_paste(TextEditState& edit) {
  int left_out = edit.paste.left_out;
  // The reset also clears overflowing, so the next paste is tried afresh; the count has to be read
  // before it.
  edit.paste = PasteProgress{};
  return left_out;
}

TextRedraw settle_after_key(TextEditState& edit) {
  if (edit.target_line < 1) {
    edit.target_line = 1;
    edit.cursor_column = 1;
  } else if (edit.target_line > edit.line_count()) {
    edit.target_line = static_cast<int16_t>(edit.line_count());
    edit.cursor_column = kEndOfLine;
  }
  // This must be worked out before position is overwritten and redraw_all cleared, or a move to
  // another line would go unnoticed.
  bool full = edit.target_line != edit.position || edit.redraw_all;
  edit.position = edit.target_line;
  // Clamping measures the line in position, so it has to follow the move; it also turns kEndOfLine
  // into a real column.
  clamp_column(edit);
  edit.redraw_all = false;
  return full ? TextRedraw::kWhole : TextRedraw::kCurrentRow;
}
