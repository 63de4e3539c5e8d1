// Sections: highlights and redraw; take and release; paste; the commands.
#include "editor/clipboard.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "editor/copy_slots.h"
#include "editor/editor_sidebar.h"
#include "editor/editor_state.h"
#include "editor/history.h"
#include "editor/mouse.h"
#include "editor/plotting.h"
#include "elements/catalog.h"
#include "platform/input.h"
#include "platform/video.h"
#include "view/board_view.h"
#include "view/error_box.h"
#include "view/sidebar.h"
#include "world/actors.h"
#include "world/board_store.h"
#include "world/world.h"

namespace {


// The rectangle as the take and the paste walk it: the squares left + 1 ..
// left + width and top + 1 .. top + height.
struct Rectangle {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

bool is_players_square(int col, int row) { return board.actors[0].x == col && board.actors[0].y == row; }

BoardSquare cursor_square() { return BoardSquare{editor.cursor_col, editor.cursor_row}; }

BoardSquare kept_on_board(BoardSquare square) {
  return BoardSquare{std::clamp(square.col, 1, kBoardWidth), std::clamp(square.row, 1, kBoardHeight)};
}

// The actors of the table besides the player, bounded by what it can hold.
int last_board_actor() { return std::clamp<int>(board.actor_count, 0, kMaxActorIndex); }

}  // namespace

// ---- Highlights and redraw --------------------------------------------

void selection_outline(BoardSquare anchor, BoardSquare corner) {
  screen_invert_rect(anchor.col - 1, anchor.row - 1, corner.col - 1, corner.row - 1);
}

void paste_outline() {
  const AreaClipboard& clipboard = editor.clipboard;
  if (clipboard.width == 0) return;
  int right = std::min(editor.cursor_col - 1 + clipboard.width, kBoardWidth) - 1;
  int bottom = std::min(editor.cursor_row - 1 + clipboard.height, kBoardHeight) - 1;
  screen_invert_rect(editor.cursor_col - 1, editor.cursor_row - 1, right, bottom);
}

void refresh_area(int col0, int row0, int width, int height) {
  int last_row = std::min(row0 + height + 1, kBoardHeight);
  int last_col = std::min(col0 + width + 1, kBoardWidth);
  for (int row = std::max(row0 - 1, 1); row <= last_row; ++row) {
    for (int col = std::max(col0 - 1, 1); col <= last_col; ++col) draw_cell(col, row);
  }
}

// ---- Take and release -------------------------------------------------

namespace {

// The rectangle's cells row by row; the player's square reads as an empty
// square of colour 15, so a paste can never bring a second player.
std::vector<Cell> take_squares(const Rectangle& area) {
  std::vector<Cell> squares(static_cast<size_t>(area.width * area.height));
  size_t next = 0;
  for (int r = 1; r <= area.height; ++r) {
    for (int c = 1; c <= area.width; ++c) {
      int x = area.left + c;
      int y = area.top + r;
      bool taken = on_visible_board(x, y) && !is_players_square(x, y);
      squares[next++] = taken ? board.cells[x][y] : Cell{kEmpty, 15};
    }
  }
  return squares;
}

bool inside(const Actor& actor, const Rectangle& area) {
  return actor.x > area.left && actor.x <= area.left + area.width && actor.y > area.top &&
         actor.y <= area.top + area.height;
}

// Private copies of the actors (never the player) standing in the
// rectangle, in index order, each with its own program copy.
std::vector<Actor> take_actor_copies(const Rectangle& area) {
  int last = last_board_actor();
  size_t count = 0;
  for (int i = 1; i <= last; ++i) count += inside(board.actors[i], area) ? 1 : 0;
  std::vector<Actor> copies;
  copies.reserve(count);
  for (int i = 1; i <= last; ++i) {
    if (!inside(board.actors[i], area)) continue;
    Actor copy = duplicate_actor(board.actors[i]);
    copy.x = static_cast<uint8_t>(copy.x - area.left);
    copy.y = static_cast<uint8_t>(copy.y - area.top);
    copies.push_back(std::move(copy));
  }
  return copies;
}

// Plotting the pattern marks the world changed wherever it cleared a
// square; the player's square refuses it. Returns how many squares the
// board's limits of actors and size left as they were.
int stamp_over(const Rectangle& area) {
  int left_out = 0;
  for (int r = 1; r <= area.height; ++r) {
    for (int c = 1; c <= area.width; ++c) {
      PlotOutcome outcome = plot_pattern_at(area.left + c, area.top + r);
      left_out += outcome == PlotOutcome::kActorsFull || outcome == PlotOutcome::kTooLarge ? 1 : 0;
    }
  }
  return left_out;
}

}  // namespace

int clipboard_take(BoardSquare a, BoardSquare b, AreaTake take) {
  clipboard_release();
  a = kept_on_board(a);
  b = kept_on_board(b);
  Rectangle area{.left = std::min(a.col, b.col) - 1,
                 .top = std::min(a.row, b.row) - 1,
                 .width = std::abs(a.col - b.col) + 1,
                 .height = std::abs(a.row - b.row) + 1};
  AreaClipboard& clipboard = editor.clipboard;
  clipboard.squares = take_squares(area);
  clipboard.actor_copies = take_actor_copies(area);
  clipboard.copy_count = static_cast<int16_t>(clipboard.actor_copies.size());
  clipboard.width = static_cast<uint8_t>(area.width);
  clipboard.height = static_cast<uint8_t>(area.height);
  int left_out = take == AreaTake::kCut ? stamp_over(area) : 0;
  refresh_area(area.left, area.top, area.width, area.height);
  return left_out;
}

// A fresh record lets go of the squares, the actor copies and, with the
// last reference to each, their program copies.
void clipboard_release() { editor.clipboard = AreaClipboard{}; }

// ---- Paste ------------------------------------------------------------

namespace {

// Every actor but the player gives way to the pasted square; the player's
// square keeps what it has.
void write_square(int x, int y, const Cell& cell) {
  int16_t standing = find_actor_at(x, y);
  while (standing > 0) {
    remove_actor(standing);
    standing = find_actor_at(x, y);
  }
  if (standing < 0) board.cells[x][y] = cell;
}

// The cell index advances over every position of the rectangle, so what
// falls off the board is skipped without shifting the rest.
void write_squares(const AreaClipboard& clipboard, const Rectangle& area) {
  size_t next = 0;
  for (int r = 1; r <= area.height; ++r) {
    for (int c = 1; c <= area.width; ++c) {
      const Cell& cell = clipboard.squares[next++];
      if (on_visible_board(area.left + c, area.top + r)) write_square(area.left + c, area.top + r, cell);
    }
  }
}

// Each pasted actor gets its own program copy, so two pastes of one object
// can be edited apart. A full table drops the actor and empties its square
// unless an actor already stands there.
void place_actor_copy(const Actor& copy, const Rectangle& area) {
  int x = copy.x + area.left;
  int y = copy.y + area.top;
  if (!on_visible_board(x, y) || is_players_square(x, y)) return;
  if (board.actor_count < kActorLimit) {
    ++board.actor_count;
    Actor& placed = board.actors[board.actor_count];
    placed = duplicate_actor(copy);
    placed.x = static_cast<uint8_t>(x);
    placed.y = static_cast<uint8_t>(y);
  } else if (find_actor_at(x, y) < 0) {
    board.cells[x][y].element = kEmpty;
  }
}

void refuse_paste() { show_sidebar_notice("Board too large!", "Nothing pasted"); }

}  // namespace

void clipboard_paste(int col, int row) {
  const AreaClipboard& clipboard = editor.clipboard;
  if (clipboard.width == 0) return;
  // A board past the packed limit could never be stored again: the next
  // board change or save would stop the program and lose the world. Such a
  // paste is taken back whole.
  auto before = std::make_unique<BoardState>(board);
  Rectangle area{.left = col - 1, .top = row - 1, .width = clipboard.width, .height = clipboard.height};
  write_squares(clipboard, area);
  for (const Actor& copy : clipboard.actor_copies) place_actor_copy(copy, area);
  if (packed_board_size() > static_cast<uint32_t>(kMaxPackedBoardSize)) {
    board = *before;
    refuse_paste();
  } else {
    mark_world_changed();
    history_name_step("Paste " + std::to_string(clipboard.width) + " x " + std::to_string(clipboard.height));
  }
  refresh_area(col, row, clipboard.width, clipboard.height);
}

// ---- The commands -----------------------------------------------------

namespace {

// A left press on the board starts the rectangle over from that square; a
// drag (and its release) moves the far corner. The cursor follows the far
// corner, as the keys move it. A terminal that reports only presses and
// releases, in the old form whose release names no button (the Linux
// console), stretches the rectangle by the release alone.
void take_selection_pointer(BoardSquare& anchor, BoardSquare& corner, bool& held) {
  const PointerEvent& pointer = input.pointer;
  int col = 0, row = 0;
  bool on_board = pointer_board_square(pointer, col, row);
  bool left = pointer.button == PointerButton::kLeft;
  if (pointer.action == PointerAction::kPress) {
    if (!left || !on_board) return;
    selection_outline(anchor, corner);
    anchor = corner = BoardSquare{col, row};
    selection_outline(anchor, corner);
    held = true;
  } else if (pointer.action == PointerAction::kRelease && held && (left || pointer.button == PointerButton::kNone)) {
    held = false;
  } else if (pointer.action != PointerAction::kDrag || !left) {
    return;
  }
  editor.cursor_col = static_cast<int16_t>(col);
  editor.cursor_row = static_cast<int16_t>(row);
}

// What a successful take says: "Copied 56 x 21", until the next key, with
// the squares a cut's pattern could not be plotted on.
void tell_taken(AreaTake take, int left_out) {
  const bool cut = take == AreaTake::kCut;
  std::string size = std::to_string(editor.clipboard.width) + " x " + std::to_string(editor.clipboard.height);
  redraw_sidebar_legend();
  show_sidebar_message(cut ? "Cut " + size : "Copied " + size,
                       left_out > 0 ? std::to_string(left_out) + " left out" : std::string());
  editor.message_shown = true;
  if (cut) history_name_step("Cut " + size);
}

}  // namespace

void area_select_command(AreaTake take) {
  BoardSquare anchor = cursor_square();
  BoardSquare corner = anchor;
  bool held = false;  // the left button went down on the board and is not let go
  draw_cell(anchor.col, anchor.row);
  selection_outline(anchor, corner);
  show_sidebar_message(take == AreaTake::kCut ? "Enter: cut" : "Enter: copy", "Esc: cancel");
  for (;;) {
    input_update();
    if (input.pointer.action != PointerAction::kNone) take_selection_pointer(anchor, corner, held);
    step_cursor(CursorGlyph::kLeave);
    BoardSquare cursor = cursor_square();
    if (cursor.col != corner.col || cursor.row != corner.row) {
      selection_outline(anchor, corner);
      corner = cursor;
      selection_outline(anchor, corner);
    }
    if (input.key == KEY_ESCAPE) {
      selection_outline(anchor, corner);
      redraw_sidebar_legend();
      break;
    }
    if (input.key == KEY_ENTER) {
      tell_taken(take, clipboard_take(anchor, corner, take));
      break;
    }
  }
  editor.cursor_col = static_cast<int16_t>(std::min(corner.col, anchor.col));
  editor.cursor_row = static_cast<int16_t>(std::min(corner.row, anchor.row));
}

void clipboard_paste_command() {
  paste_outline();
  for (;;) {
    input_wait_key();
    if (input.key == KEY_ENTER || input.key == KEY_ESCAPE) break;
  }
  paste_outline();
  if (input.key == KEY_ENTER) clipboard_paste(editor.cursor_col, editor.cursor_row);
}
