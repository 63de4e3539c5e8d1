// Sections: the shapes' squares; plotting; the preview; the command.
#include "editor/shapes.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "editor/editor_sidebar.h"
#include "editor/editor_state.h"
#include "editor/element_menus.h"
#include "editor/history.h"
#include "editor/mouse.h"
#include "editor/plotting.h"
#include "elements/catalog.h"
#include "platform/input.h"
#include "platform/video.h"
#include "view/board_view.h"
#include "view/error_box.h"
#include "view/sidebar.h"
#include "view/sidebar_colours.h"
#include "world/records.h"

namespace {

// ---- the shapes' squares ------------------------------------------------------

// Collects squares in order, each once, dropping any off the board.
class SquareList {
 public:
  void add(int col, int row) {
    if (col < 1 || col > kBoardWidth || row < 1 || row > kBoardHeight) return;
    size_t bit = static_cast<size_t>((row - 1) * kBoardWidth + (col - 1));
    if (seen_[bit]) return;
    seen_[bit] = true;
    squares_.push_back(BoardSquare{col, row});
  }
  std::vector<BoardSquare> take() { return std::move(squares_); }

 private:
  std::bitset<kBoardWidth * kBoardHeight> seen_;
  std::vector<BoardSquare> squares_;
};

struct Bounds {
  int left, top, right, bottom;
};

Bounds bounds_of(BoardSquare a, BoardSquare b) {
  return Bounds{std::min(a.col, b.col), std::min(a.row, b.row), std::max(a.col, b.col), std::max(a.row, b.row)};
}

void add_box(SquareList& list, const Bounds& r) {
  for (int col = r.left; col <= r.right; ++col) list.add(col, r.top);
  for (int row = r.top; row <= r.bottom; ++row) list.add(r.right, row);
  for (int col = r.right; col >= r.left; --col) list.add(col, r.bottom);
  for (int row = r.bottom; row >= r.top; --row) list.add(r.left, row);
}

void add_filled_box(SquareList& list, const Bounds& r) {
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int col = r.left; col <= r.right; ++col) list.add(col, row);
  }
}

// The ellipse inscribed in the rectangle, by the midpoint rule run on the
// error of the curve: one quadrant's step at a time, mirrored into the four,
// with the centre on a half square when a side has an even length. The
// outline touches all four sides of the rectangle and has no gaps.
std::vector<BoardSquare> ellipse_outline(const Bounds& r) {
  SquareList list;
  int64_t a = r.right - r.left, b = r.bottom - r.top, odd = b & 1;
  int64_t dx = 4 * (1 - a) * b * b, dy = 4 * (odd + 1) * a * a;
  int64_t error = dx + dy + odd * a * a;
  int x0 = r.left, x1 = r.right;
  int y0 = r.top + static_cast<int>((b + 1) / 2);
  int y1 = y0 - static_cast<int>(odd);
  int64_t step_a = 8 * a * a, step_b = 8 * b * b;
  do {
    list.add(x1, y0);
    list.add(x0, y0);
    list.add(x0, y1);
    list.add(x1, y1);
    int64_t twice = 2 * error;
    if (twice <= dy) {
      ++y0;
      --y1;
      dy += step_a;
      error += dy;
    }
    if (twice >= dx || 2 * error > dy) {
      ++x0;
      --x1;
      dx += step_b;
      error += dx;
    }
  } while (x0 <= x1);
  // A narrow ellipse stops short of its ends: the tips are run out here.
  while (y0 - y1 <= b) {
    list.add(x0 - 1, y0);
    list.add(x1 + 1, y0++);
    list.add(x0 - 1, y1);
    list.add(x1 + 1, y1--);
  }
  return list.take();
}

// Each row of the outline filled from its leftmost square to its rightmost.
void add_filled_ellipse(SquareList& list, const Bounds& r) {
  std::array<int, kBoardHeight + 2> first{}, last{};
  first.fill(kBoardWidth + 1);
  last.fill(0);
  for (BoardSquare square : ellipse_outline(r)) {
    first[static_cast<size_t>(square.row)] = std::min(first[static_cast<size_t>(square.row)], square.col);
    last[static_cast<size_t>(square.row)] = std::max(last[static_cast<size_t>(square.row)], square.col);
  }
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int col = first[static_cast<size_t>(row)]; col <= last[static_cast<size_t>(row)]; ++col) list.add(col, row);
  }
}

struct ShapeRow {
  ShapeKind kind;
  uint8_t key;       // the key that chooses it
  const char* name;  // in the menu, the sidebar and the undo history
  uint8_t glyph;     // beside its name in the menu
};
constexpr ShapeRow kShapes[] = {
    {.kind = ShapeKind::kLine, .key = 'L', .name = "Line", .glyph = '/'},
    {.kind = ShapeKind::kBox, .key = 'B', .name = "Box", .glyph = 0x0A},
    {.kind = ShapeKind::kFilledBox, .key = 'F', .name = "Filled box", .glyph = 0xDB},
    {.kind = ShapeKind::kEllipse, .key = 'E', .name = "Ellipse", .glyph = 0x09},
    {.kind = ShapeKind::kFilledEllipse, .key = 'O', .name = "Filled ellipse", .glyph = 0x07},
};
static_assert(std::size(kShapes) == 5, "one row per shape");

const ShapeRow& shape_row(ShapeKind kind) { return kShapes[static_cast<size_t>(kind)]; }

const ShapeRow* shape_with_key(KeyCode key) {
  KeyCode upper = key_upper(key);
  for (const ShapeRow& row : kShapes) {
    if (row.key == upper) return &row;
  }
  return nullptr;
}

}  // namespace

std::vector<BoardSquare> line_squares(BoardSquare from, BoardSquare to) {
  std::vector<BoardSquare> squares;
  walk_line(from, to, [&](BoardSquare at) { squares.push_back(at); });
  return squares;
}

std::vector<BoardSquare> shape_squares(ShapeKind kind, BoardSquare a, BoardSquare b) {
  Bounds r = bounds_of(a, b);
  SquareList list;
  switch (kind) {
    case ShapeKind::kLine:
      for (BoardSquare square : line_squares(a, b)) list.add(square.col, square.row);
      break;
    case ShapeKind::kBox: add_box(list, r); break;
    case ShapeKind::kFilledBox: add_filled_box(list, r); break;
    case ShapeKind::kEllipse: return ellipse_outline(r);
    case ShapeKind::kFilledEllipse: add_filled_ellipse(list, r); break;
  }
  return list.take();
}

std::string shape_label(ShapeKind kind, BoardSquare a, BoardSquare b) {
  Bounds r = bounds_of(a, b);
  return std::string(shape_row(kind).name) + " " + std::to_string(r.right - r.left + 1) + " x " +
         std::to_string(r.bottom - r.top + 1);
}

// ---- plotting -----------------------------------------------------------------

ShapeTally plot_shape(ShapeKind kind, BoardSquare a, BoardSquare b) {
  ShapeTally tally;
  for (BoardSquare square : shape_squares(kind, a, b)) {
    switch (plot_pattern_at(square.col, square.row)) {
      case PlotOutcome::kPlotted: ++tally.plotted; break;
      case PlotOutcome::kPlayersSquare: break;
      case PlotOutcome::kActorsFull: ++tally.actor_limit; break;
      case PlotOutcome::kTooLarge: ++tally.too_large; break;
    }
  }
  return tally;
}

namespace {

// ---- the preview --------------------------------------------------------------

bool is_players_square(BoardSquare square) {
  return board.actors[0].x == square.col && board.actors[0].y == square.row;
}

// A slot holding an actor shows as it does in the sidebar's pattern row;
// anything else is drawn as the board would draw the pattern's square, so
// line walls join up. The cells are put back at once: the preview is only
// on the screen, never in the board. There is one player: each square
// plotted moves it on, so it shows on the last square alone.
void draw_preview(const std::vector<BoardSquare>& squares) {
  int slot = slot_of_pattern(editor.pattern_index);
  if (slot > 0 && (slot_record(slot).holds_actor || slot_record(slot).holds_player)) {
    const CopySlot& copy = slot_record(slot);
    const char glyph = static_cast<char>(copy.shown_char);
    size_t first = copy.holds_player && !squares.empty() ? squares.size() - 1 : 0;
    for (BoardSquare square : std::vector<BoardSquare>(squares.begin() + static_cast<long>(first), squares.end())) {
      if (is_players_square(square)) continue;
      screen_write(static_cast<uint8_t>(square.col - 1), static_cast<uint8_t>(square.row - 1), copy.shown_colour,
                   std::string_view(&glyph, 1));
    }
    return;
  }
  Cell pattern = slot > 0 ? Cell{slot_record(slot).element, slot_record(slot).colour}
                          : Cell{builtin_patterns[static_cast<size_t>(editor.pattern_index - 1)],
                                 static_cast<uint8_t>(editor.paint_colour & 0xFF)};
  std::vector<Cell> before;
  before.reserve(squares.size());
  for (BoardSquare square : squares) {
    Cell& cell = board.cells[square.col][square.row];
    before.push_back(cell);
    if (!is_players_square(square)) cell = pattern;
  }
  for (BoardSquare square : squares) draw_cell(square.col, square.row);
  for (size_t i = 0; i < squares.size(); ++i) board.cells[squares[i].col][squares[i].row] = before[i];
}

void erase_preview(const std::vector<BoardSquare>& squares) {
  for (BoardSquare square : squares) draw_cell(square.col, square.row);
}

// ---- the command --------------------------------------------------------------

constexpr int kShapeHeadingRow = 3;
constexpr int kShapeFirstRow = 4;
constexpr int kShiftStep = 5;

// The menu of shapes; nullptr when the author left it with another key.
const ShapeRow* choose_shape() {
  open_menu_area();
  write_heading(kShapeHeadingRow, "Shape:");
  int row = kShapeFirstRow;
  for (const ShapeRow& shape : kShapes) write_menu_line(row++, shape.key, shape.name, shape.glyph, kWhiteOnBlue);
  input_wait_key();
  return shape_with_key(input.key);
}

// Where the shape stands while its second corner moves.
struct Drawing {
  ShapeKind kind;
  BoardSquare anchor;
  BoardSquare corner;
  std::vector<BoardSquare> shown;  // the squares the preview covers now
  bool dragging = false;           // the corners come from a mouse drag
};

constexpr size_t kMessageWidth = 17;  // columns 63..79

// The message rows: "Box 12 x 5" with what Enter and Escape do below it. A
// label too long for a row (a large filled ellipse) is given as its name
// over its size, and only Enter is named.
void show_drawing_status(const Drawing& drawing) {
  std::string label = shape_label(drawing.kind, drawing.anchor, drawing.corner);
  if (label.size() <= kMessageWidth) {
    show_sidebar_message("Enter: plot", "Esc: cancel");
    screen_write(63, 3, kWhiteOnBlue, label);
    return;
  }
  std::string name = shape_row(drawing.kind).name;
  show_sidebar_message(label.substr(name.size() + 1), "Enter: plot");
  screen_write(63, 3, kWhiteOnBlue, name);
}

void show_drawing(Drawing& drawing) {
  draw_cell(editor.cursor_col, editor.cursor_row);
  erase_preview(drawing.shown);
  drawing.shown = shape_squares(drawing.kind, drawing.anchor, drawing.corner);
  draw_preview(drawing.shown);
  editor.cursor_col = static_cast<int16_t>(drawing.corner.col);
  editor.cursor_row = static_cast<int16_t>(drawing.corner.row);
  // A window one row short keeps its scroll while the mouse drags the
  // corner, so each terminal row stays the board row it showed.
  if (!drawing.dragging) keep_cursor_in_view();
  // The moving corner stays in sight even where the shape leaves it out.
  draw_cursor_glyph();
  show_drawing_status(drawing);
}

BoardSquare stepped(BoardSquare square, int steps) {
  return BoardSquare{std::clamp(square.col + input.delta_x * steps, 1, kBoardWidth),
                     std::clamp(square.row + input.delta_y * steps, 1, kBoardHeight)};
}

enum class DrawingEnd : uint8_t { kGoingOn, kPlot, kCancel };

// A left press on the board starts the shape there, a drag moves its
// second corner and the release plots it. Past the board's edge the corner
// stays on the edge, and a release over the sidebar still plots.
DrawingEnd take_pointer(Drawing& drawing) {
  const PointerEvent& pointer = input.pointer;
  int col = 0, row = 0;
  bool on_board = pointer_board_square(pointer, col, row);
  BoardSquare square{col, row};
  if (pointer.action == PointerAction::kPress && pointer.button == PointerButton::kLeft && on_board) {
    drawing.anchor = drawing.corner = square;
    drawing.dragging = true;
  } else if (drawing.dragging && pointer.action == PointerAction::kDrag) {
    drawing.corner = square;
  } else if (drawing.dragging && pointer.action == PointerAction::kRelease) {
    drawing.corner = square;
    return DrawingEnd::kPlot;
  }
  return DrawingEnd::kGoingOn;
}

DrawingEnd take_key(Drawing& drawing) {
  if (input.key == KEY_ENTER) return DrawingEnd::kPlot;
  if (input.key == KEY_ESCAPE) return DrawingEnd::kCancel;
  if (input.delta_x != 0 || input.delta_y != 0) {
    drawing.corner = stepped(drawing.corner, input.fire ? kShiftStep : 1);
  } else if (const ShapeRow* shape = shape_with_key(input.key)) {
    // Another shape's key changes the shape over the same corners.
    drawing.kind = shape->kind;
  }
  return DrawingEnd::kGoingOn;
}

DrawingEnd run_drawing(Drawing& drawing) {
  for (;;) {
    input_update();
    DrawingEnd end = input.pointer.action != PointerAction::kNone ? take_pointer(drawing) : take_key(drawing);
    if (end != DrawingEnd::kGoingOn) return end;
    if (input.pointer.action != PointerAction::kNone || input.key != KEY_NONE) show_drawing(drawing);
  }
}

// The squares left out are told with the board's limit that kept them out.
void tell_left_out(const ShapeTally& tally) {
  std::string count = std::to_string(tally.left_out()) + " left out";
  show_sidebar_notice(tally.too_large > 0 ? "Board too large!" : "Too many actors!", count);
  editor.message_shown = true;
}

}  // namespace

void shape_command() {
  const ShapeRow* chosen = choose_shape();
  redraw_sidebar_legend();
  if (chosen == nullptr) return;
  BoardSquare cursor{editor.cursor_col, editor.cursor_row};
  Drawing drawing{.kind = chosen->kind, .anchor = cursor, .corner = cursor, .shown = {}};
  show_drawing(drawing);
  DrawingEnd end = run_drawing(drawing);
  erase_preview(drawing.shown);
  draw_cell(editor.cursor_col, editor.cursor_row);
  // The cursor ends on the last corner, where a release may have moved it.
  editor.cursor_col = static_cast<int16_t>(drawing.corner.col);
  editor.cursor_row = static_cast<int16_t>(drawing.corner.row);
  keep_cursor_in_view();
  redraw_sidebar_legend();
  if (end == DrawingEnd::kCancel) return;
  ShapeTally tally = plot_shape(drawing.kind, drawing.anchor, drawing.corner);
  history_name_step(shape_label(drawing.kind, drawing.anchor, drawing.corner));
  if (tally.left_out() > 0) tell_left_out(tally);
}
