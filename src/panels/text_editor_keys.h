#pragma once
// The text editor's state and the key actions that change the text, the
// cursor, the selection and the clipboard. Nothing here draws or waits: the
// editor loop applies a key, then redraws what the state says changed.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input.h"

constexpr int kEditLineCapacity = 58;   // characters a line holds
constexpr int kEditLineLimit = 1023;    // lines the text may grow to
constexpr int16_t kEndOfLine = 255;     // a cursor column the clamp cuts back
// Total length (characters plus one line end per line) of a text that is
// not stored in a signed 16-bit program length: only the line limits apply.
constexpr int kNoLengthLimit = 1 << 30;

// A paste being typed. A line of it is typed only whole: when one does not
// fit in what the text may hold, what was typed of it is taken back, and
// it and every line after it are left out, counted for the author.
struct PasteProgress {
  bool line_begun = false;        // a pasted line is being typed
  int16_t line = 0;               // the text line it is typed into
  int16_t column = 0;             // the cursor column where it began
  std::string before;             // that text line as it was then
  bool overflowing = false;       // the text is full: the rest is left out
  bool left_out_open = false;     // a left-out line has begun and not ended
  int left_out = 0;               // lines left out so far
};

// One editor run. Line n of the text is lines[n - 1]; the run always holds
// at least one line.
struct TextEditState {
  std::vector<std::string> lines;         // the text being edited
  int16_t position = 1;                   // the cursor line, 1-based
  std::string extension;                  // used by the open and save keys
  bool colour_syntax = false;             // colour lines by their first character
  bool insert_mode = true;                // false: typing overwrites
  int16_t cursor_column = 1;              // 1..line length + 1 after the clamp
  int16_t scroll = 0;                     // line characters hidden at the left
  int16_t selection_start = -1;           // first selected line, -1 = none
  int16_t selection_end = -1;             // last selected line, -1 = none
  std::vector<std::string> clipboard;     // lines copied with Ctrl-C or Ctrl-X
  uint8_t custom_character = 1;           // last character chosen with F10
  bool redraw_all = false;                // the whole text area must be drawn
  int16_t target_line = 1;                // where the cursor goes after the key
  int length_limit = kNoLengthLimit;      // the total length the text may reach
  int16_t drag_anchor = -1;               // line a mouse drag started on, -1 = none
  PasteProgress paste;                    // the paste being typed, if any

  int line_count() const { return static_cast<int>(lines.size()); }
  std::string& line(int n) { return lines[static_cast<size_t>(n - 1)]; }
  const std::string& line(int n) const { return lines[static_cast<size_t>(n - 1)]; }
  bool has_selection() const { return selection_start >= 0; }
};

// Characters plus one line end per line: the length the text stores as.
int text_total_length(const TextEditState& edit);

// Prepares a run: one empty line when the text has none, inserting, no
// selection, an empty clipboard, the cursor at line 1, column 1.
void start_edit_run(TextEditState& edit);
// Ends a run: drops one empty last line, even the only one, so an untouched
// empty text stays empty; drops the clipboard.
void end_edit_run(TextEditState& edit);

// Cuts the cursor column back to the current line's length + 1.
void clamp_column(TextEditState& edit);

// Types c at the cursor, inserting or overwriting. Refused (no change) when
// the line is full or the text would exceed its length limit.
void type_character(TextEditState& edit, uint8_t c);

// Removes line a (outside 1..line_count: nothing); the only line is emptied
// instead. Keeps target_line on the same text.
void delete_line(TextEditState& edit, int a);
// Inserts text (cut to a line) as line a; false, and nothing happens, when a
// is outside 1..line_count or the text has kEditLineLimit lines.
bool insert_line(TextEditState& edit, int a, const std::string& text);

// Grows the selection by line a when a touches it; starts one when there is
// none; a line that is neither adjacent nor inside clears it.
void extend_selection(TextEditState& edit, int a);
// Replaces the clipboard by a copy of the selected lines (empty when none).
void copy_selection(TextEditState& edit);
// Deletes every selected line and clears the selection.
void delete_selection(TextEditState& edit);
void clear_selection(TextEditState& edit);
// Inserts the clipboard above the current line, in order; the cursor stays
// on its text. Refused whole when the text would exceed its length limit.
void paste_clipboard(TextEditState& edit);

// Applies one editing key (moves, Enter, Backspace, Ins, Del, the clipboard
// keys, Ctrl-Y and printable characters) with the Shift state of its wait.
// The loop's own keys (Esc, F10, Ctrl-O, Ctrl-S) are not handled here.
void apply_edit_key(TextEditState& edit, KeyCode key, bool shift);

// Applies a key that came from a paste: typed as apply_edit_key types it,
// except that a pasted line that does not fit whole is not typed at all,
// and nor is anything pasted after it (see PasteProgress).
void apply_pasted_key(TextEditState& edit, KeyCode key);
// Ends the paste under way (a key not pasted came, or the paste paused);
// returns how many of its lines were left out.
int end_paste(TextEditState& edit);

// The screen column of a line's first shown character, and the rows the
// text is shown on around the cursor's row 13.
constexpr int kEditorTextColumn = 9;
constexpr int kEditorHalfRows = 7;
// The wheel scrolls by this many lines a notch.
constexpr int kEditorWheelLines = 3;

// The terminal mouse in the text: a left click moves the cursor to the
// character under it, a drag with the left button selects the whole lines
// from the press's line to the pointer's (as Shift and the arrows do), the
// wheel scrolls. The view holds still from press to release, the cursor
// moving there on the release. Moves only through target_line and
// cursor_column, as keys do, so settle_after_key finishes the move.
void apply_edit_pointer(TextEditState& edit, const PointerEvent& pointer);

// How much of the text area a change needs drawn again: the cursor's row,
// or all the rows shown.
enum class TextRedraw : uint8_t { kCurrentRow, kWhole };
// Settles the cursor after a key: limits target_line to the text, moves
// there and clamps the column. What must be drawn again.
TextRedraw settle_after_key(TextEditState& edit);
