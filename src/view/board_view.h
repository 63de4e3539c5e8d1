#pragma once
// Drawing the open board into the left 60 columns of the screen. There is no
// picture of the board kept anywhere: whoever changes a cell redraws it.
// Board cell (x, y) is screen position (x - 1, y - 1).
#include <cstdint>

#include "world/torch_light.h"

// Shows board cell (x, y), x 1..60 and y 1..25, with the dark-board and
// text-element rules. Positions off the visible board draw nothing.
void draw_cell(int x, int y);
// Draws rows 1 and 25 (each column top then bottom), then columns 1 and 60
// (each row left then right).
void draw_board_ring();
// The ring, then every cell once in dissolve order.
void redraw_board();
// Writes the character in the colour over the whole board area in dissolve
// order, without looking at the cells.
void fill_board_dissolve(uint8_t character, uint8_t colour);

// One step of the dissolve generator: a position on a 64 x 64 grid, of which
// the board's 60 x 25 is part.
struct DissolveStep {
  uint8_t column = 0;     // 0..63
  uint8_t row = 0;        // 0..63
  bool complete = false;  // the generator is back at its start value
};
constexpr uint16_t kDissolveStart = 42;
// Advances the 11-bit generator held in state and gives its position.
DissolveStep dissolve_step(uint16_t& state);

// Redraws every cell of columns x - 9..x + 9 and rows y - 6..y + 6 that lies
// on the board, column by column: the reach of a torch around (x, y).
void redraw_torch_area(int x, int y);

