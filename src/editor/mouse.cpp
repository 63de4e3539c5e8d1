// Sections: the legend's click areas; the board; entry.
#include "editor/mouse.h"

#include <algorithm>
#include <cstdlib>

#include "editor/editor_sidebar.h"
#include "editor/editor_state.h"
#include "editor/plotting.h"
#include "editor/shapes.h"
#include "platform/input.h"
#include "view/board_view.h"
#include "world/records.h"

namespace {

// ---- the legend's click areas ---------------------------------------------------

// A click on a swatch, or on the marker under it, chooses its colour: the
// left button as foreground, the right as background (which only the
// first eight colours can be; the rest leave it as it is). The swatches
// stay in view in a window one row short, where the markers may not.
bool swatch_click(const PointerEvent& pointer) {
  int colour = pointer.x - kFirstSwatchColumn;
  if ((pointer.y != kSwatchRow && pointer.y != kMarkerRow) || colour < 0 || colour > 15) return false;
  int paint = editor.paint_colour;
  if (pointer.button == PointerButton::kRight) {
    if (colour < 8) paint = (paint & 0x8F) | colour << 4;
  } else {
    paint = (paint & 0xF0) | colour;
  }
  editor.paint_colour = static_cast<int16_t>(paint);
  show_colour_indicator();
  return true;
}

void legend_click(const PointerEvent& pointer) {
  if (pointer.action != PointerAction::kPress) return;
  if (swatch_click(pointer)) return;
  int pattern = pointer.x - 60;
  if (pointer.y == kPatternRow && pattern >= 1 && pattern <= kPatternLast) {
    editor.pattern_index = static_cast<int16_t>(pattern);
    show_pattern_marker();
    return;
  }
  const LegendItem* item = legend_item_at(pointer.x, pointer.y);
  if (item == nullptr) return;
  KeyCode key = pointer.button == PointerButton::kRight ? item->right : item->left;
  // In text mode the Space row offers the character picker instead.
  if (key == ' ' && editor.entry_mode == EntryMode::kText) key = KEY_F10;
  input.key = key;
}

// ---- the board --------------------------------------------------------------------

// Whether a line of plots starts on its first square, or passes over it
// because an earlier report of the same drag plotted it already.
enum class FirstSquare : uint8_t { kPlot, kPassOver };

void move_cursor_to(BoardSquare square) {
  draw_cell(editor.cursor_col, editor.cursor_row);
  editor.cursor_col = static_cast<int16_t>(square.col);
  editor.cursor_row = static_cast<int16_t>(square.row);
  draw_cursor_glyph();
}

// Plots every square of the line from `from` to `to`, both included, as
// Bresenham's walk passes them: no gap, whatever the pointer skipped.
void plot_line(BoardSquare from, BoardSquare to, FirstSquare first) {
  // The common report, one square on from the last, is that square alone.
  if (first == FirstSquare::kPassOver && std::abs(to.col - from.col) <= 1 && std::abs(to.row - from.row) <= 1) {
    if (to.col != from.col || to.row != from.row) stamp_pattern(to.col, to.row);
    return;
  }
  walk_line(from, to, [&](BoardSquare at) {
    if (first == FirstSquare::kPlot || at.col != from.col || at.row != from.row) stamp_pattern(at.col, at.row);
  });
}

void board_pointer(const PointerEvent& pointer) {
  BoardSquare square{std::clamp<int>(pointer.x + 1, 1, kBoardWidth), std::clamp<int>(pointer.y + 1, 1, kBoardHeight)};
  bool left = pointer.button == PointerButton::kLeft;
  BoardDrag& drag = editor.drag;
  if (pointer.action == PointerAction::kPress && left) {
    move_cursor_to(square);
    drag.from = square;
    drag.plotted = false;
  } else if (pointer.action == PointerAction::kDrag && left && drag.from.col != 0) {
    // The squares plotted show where the drag is; the cursor's glyph comes
    // back at the release, so a step costs no more than a Shift-arrow's.
    plot_line(drag.from, square, drag.plotted ? FirstSquare::kPassOver : FirstSquare::kPlot);
    drag.plotted = true;
    drag.from = square;
    editor.cursor_col = static_cast<int16_t>(square.col);
    editor.cursor_row = static_cast<int16_t>(square.row);
  } else if (pointer.action == PointerAction::kRelease) {
    if (drag.plotted) draw_cursor_glyph();
    drag.from = BoardSquare{};
  } else if (pointer.action == PointerAction::kPress && pointer.button == PointerButton::kRight) {
    move_cursor_to(square);
    input.key = KEY_ENTER;
  }
}

}  // namespace

// ---- entry ------------------------------------------------------------------------

bool pointer_board_square(const PointerEvent& pointer, int& col, int& row) {
  col = std::clamp<int>(pointer.x + 1, 1, kBoardWidth);
  row = std::clamp<int>(pointer.y + 1, 1, kBoardHeight);
  return pointer.x < kBoardWidth;
}

bool pointer_drag_under_way() { return editor.drag.from.col != 0; }

void editor_take_pointer() {
  const PointerEvent& pointer = input.pointer;
  if (pointer.action == PointerAction::kNone) {
    // A key ends a drag whose release never came.
    if (input.key != 0) editor.drag.from = BoardSquare{};
    return;
  }
  if (pointer.x < kBoardWidth) {
    board_pointer(pointer);
  } else {
    editor.drag.from = BoardSquare{};
    legend_click(pointer);
  }
}
