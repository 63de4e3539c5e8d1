#pragma once
// The reach of a lit torch on a dark board: the board view shows the cells
// in it, and the player's moves redraw what enters or leaves it.
#include "world/records.h"

constexpr int kTorchReachX = 9;  // columns either side of the light
constexpr int kTorchReachY = 6;  // rows above and below it

// True when (x, y) lies in the torch light around (light_x, light_y).
inline bool in_torch_light(int x, int y, int light_x, int light_y) {
  int dx = x - light_x;
  int dy = y - light_y;
  return dx * dx + 2 * dy * dy < 50;
}

// Calls visit(column, row) for every cell of columns x - 9..x + 9 and rows
// y - 6..y + 6 that lies on the visible board, column by column: the reach
// of a torch around (x, y).
template <typename Visit>
void for_each_torch_cell(int x, int y, Visit visit) {
  for (int column = x - kTorchReachX; column <= x + kTorchReachX; ++column) {
    for (int row = y - kTorchReachY; row <= y + kTorchReachY; ++row) {
      if (on_visible_board(column, row)) visit(column, row);
    }
  }
}
