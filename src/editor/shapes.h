#pragma once
// Shapes drawn with the selected pattern: lines, boxes and ellipses between
// two corners, previewed over the board while the second corner moves and
// plotted square by square as the pattern plots anywhere. Positions are
// board squares, columns 1..60, rows 1..25.
#include <cstdint>
#include <string>
#include <vector>

#include "editor/clipboard.h"

enum class ShapeKind : uint8_t { kLine, kBox, kFilledBox, kEllipse, kFilledEllipse };

// The squares of the shape between corners a and b (in any order), each
// once, in the order they are plotted. A line runs from a to b without gaps;
// the other shapes fill or outline the rectangle the corners span, touching
// each of its four sides.
std::vector<BoardSquare> shape_squares(ShapeKind kind, BoardSquare a, BoardSquare b);
// Calls visit(square) for every square of a line from `from` to `to`, both
// included, as Bresenham's walk passes them; no list is made, so a mouse
// drag's step of a square or two costs no allocation.
template <typename Visit>
void walk_line(BoardSquare from, BoardSquare to, Visit visit) {
  int dx = to.col > from.col ? to.col - from.col : from.col - to.col;
  int dy = to.row > from.row ? from.row - to.row : to.row - from.row;
  int step_x = from.col < to.col ? 1 : -1, step_y = from.row < to.row ? 1 : -1;
  int error = dx + dy;
  BoardSquare at = from;
  for (;;) {
    visit(at);
    if (at.col == to.col && at.row == to.row) return;
    int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      at.col += step_x;
    }
    if (twice <= dx) {
      error += dx;
      at.row += step_y;
    }
  }
}
// The squares walk_line passes, as a list.
std::vector<BoardSquare> line_squares(BoardSquare from, BoardSquare to);

// What a shape between the corners is called in the sidebar and the undo
// history: "Box 12 x 5" (the rectangle's width and height).
std::string shape_label(ShapeKind kind, BoardSquare a, BoardSquare b);

// How many squares of a plotted shape were left as they were, by reason.
struct ShapeTally {
  int plotted = 0;
  int actor_limit = 0;  // the actor table was full
  int too_large = 0;    // the board would have grown too large to store
  int left_out() const { return actor_limit + too_large; }
};
// Plots the selected pattern on every square of the shape; the sidebar is
// not told.
ShapeTally plot_shape(ShapeKind kind, BoardSquare a, BoardSquare b);

// The R key: asks which shape, then lets the author place its second corner
// (from the cursor, or with a mouse drag) over a live preview. Enter or the
// release of the button plots it as one step; Escape leaves the board as it
// was.
void shape_command();
