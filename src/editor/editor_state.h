#pragma once
// The editor's state: the one EditorState record every editor operation
// reads and changes, with its copy slots and area clipboard.
#include <array>
#include <cstdint>
#include <vector>

#include "editor/clipboard.h"
#include "world/records.h"

constexpr int kSlotCount = 10;          // copy slots 1..10
constexpr int kFirstSlotPattern = 7;    // pattern 7 is copy slot 1
constexpr int kPatternLast = 16;        // pattern 16 is copy slot 10
constexpr int kStartCursorColumn = 30;
constexpr int kStartCursorRow = 12;
constexpr int16_t kStartPaintColour = 0x0E;  // yellow on black

enum class EntryMode : uint8_t { kNone = 0, kDraw = 1, kText = 2 };

// A square picked up with its actor, ready to be plotted again. The slot
// owns the program copy in `actor`; nothing else refers to it.
struct CopySlot {
  Actor actor;                // meaningful only when holds_actor
  bool holds_player = false;  // the square held the player
  bool holds_actor = false;   // the square held an actor other than the player
  uint8_t element = 0;        // element of the picked-up square
  uint8_t colour = 15;        // its colour byte (the character for text)
  uint8_t shown_char = 0;     // character shown in the sidebar's pattern row
  uint8_t shown_colour = 15;  // colour of that character
};

// A left drag on the board, from its press to its release.
struct BoardDrag {
  BoardSquare from;      // the square of its last report, which the next plots from; col 0: no drag
  bool plotted = false;  // its press square has been plotted
};

struct EditorState {
  int16_t cursor_col = kStartCursorColumn;     // 1..60
  int16_t cursor_row = kStartCursorRow;        // 1..25
  int16_t paint_colour = kStartPaintColour;    // only the low byte is stored
  int16_t pattern_index = 1;                   // 1..6 built in, 7..16 slots
  EntryMode entry_mode = EntryMode::kNone;
  bool override_colours = false;   // menus place paint_colour over fixed colours
  bool leave_requested = false;    // a quit key was pressed this turn
  int16_t cursor_phase = 0;        // blink phase 0..2; 0 shows the square
  uint16_t blink_timer = 0;        // last blink step, for timer_elapsed
  bool blink_quiet = false;        // the next blink step shows nothing new: a wait may sleep through it
  uint8_t last_custom_char = 0;    // last character chosen with F10
  bool message_shown = false;      // a message covers sidebar rows 3-5 until the next key
  // Draw mode plots where the cursor stands as each turn begins. After an
  // undo or a redo has put the cursor on a square, it waits there until the
  // cursor next moves, so that it plots nothing the author did not ask for.
  BoardSquare draw_paused_at;      // col 0: draw mode is not waiting
  BoardDrag drag;                  // the mouse's drag on the board
  std::array<CopySlot, kSlotCount> slots{};
  AreaClipboard clipboard;
};
extern EditorState editor;

// The copy slot a pattern selects, 1..10, or 0 for a built-in pattern.
inline int slot_of_pattern(int pattern) {
  return pattern >= kFirstSlotPattern ? pattern - kFirstSlotPattern + 1 : 0;
}
// The slot record for slot number 1..10.
inline CopySlot& slot_record(int slot) { return editor.slots[slot - 1]; }
