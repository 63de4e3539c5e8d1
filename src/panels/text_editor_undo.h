#pragma once
// Ctrl-Z in the text editors: each change to the text since the editor was
// opened can be taken back, newest first. A run of typing on one line, or
// one whole paste, is one change; so is each line split or deleted, each
// cut, paste of the clipboard, file opened and text from the author's own
// editor.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "panels/text_editor_keys.h"

// What a key may do to the text, for the undo steps.
enum class TextChange : uint8_t {
  kNone,    // moves, selects, copies: never a change
  kTyping,  // a character typed or deleted: runs on one line join up
  kPaste,   // a pasted key: a whole paste is one change
  kOther,   // anything else that may change the text: a change of its own
};

// A state of the text to go back to.
struct TextSnapshot {
  std::vector<std::string> lines;
  int16_t position = 1;
  int16_t cursor_column = 1;
};

// The steps of one editor run.
struct TextUndo {
  std::vector<TextSnapshot> steps;       // oldest first
  std::optional<TextSnapshot> open;      // the state before the run of keys under way
  TextChange open_kind = TextChange::kNone;
  int16_t open_line = 0;                 // kTyping: the line the run is on
  size_t bytes = 0;                      // characters held in steps
};

// The steps kept at most, and the characters they may hold: the oldest go
// first beyond either.
constexpr size_t kTextUndoSteps = 1000;
constexpr size_t kTextUndoBytes = 32u << 20;

// What the key about to act may do to the text.
TextChange text_change_of_key(KeyCode key, bool pasted);

// Called before each key acts, with what it may do: a key that starts a
// new change first closes the one under way (kept as a step when it
// changed the text).
void undo_before_key(TextUndo& undo, const TextEditState& edit, TextChange change);

// Ctrl-Z: puts the text as it was before the last change, with the cursor
// where it was then; false when there is nothing to take back.
bool undo_last_change(TextUndo& undo, TextEditState& edit);
