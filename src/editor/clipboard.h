#pragma once
// The area clipboard: stretching a rectangle over the board with the cursor,
// taking its squares and actors (cut or copy), and pasting them back at the
// cursor. The player is never taken and never overwritten.
#include <cstdint>
#include <vector>

#include "world/records.h"

// The rectangle taken by cut or copy; width 0 means empty. The actor copies
// own their program copies, positions relative to the rectangle (column
// 1..width, row 1..height). The blocks are sized exactly.
struct AreaClipboard {
  std::vector<Cell> squares;         // width x height cells, row by row from the top-left
  std::vector<Actor> actor_copies;   // copy_count actors, in board index order
  int16_t copy_count = 0;            // number of actor copies
  uint8_t width = 0;                 // columns of the rectangle; 0 = empty
  uint8_t height = 0;                // rows of the rectangle
};

// One board square, column 1..60 and row 1..25.
struct BoardSquare {
  int col = 0;
  int row = 0;
};

// What taking an area does to the board: a cut plots the selected pattern
// over it, a copy leaves it.
enum class AreaTake : uint8_t { kCut, kCopy };

// Ctrl-X (cut) and Ctrl-C: the author stretches a rectangle from the cursor
// with the movement keys; Enter takes it, Escape leaves board and clipboard
// as they were. The cursor ends at the rectangle's top-left corner.
void area_select_command(AreaTake take);
// Replaces the clipboard by the rectangle between squares a and b (corners
// in any order, kept on the board). The player's square is taken as an
// empty square of colour 15. When cut, the selected pattern is then plotted
// over the rectangle, and the squares the board's limits of actors and size
// left as they were are counted: returns that count, 0 for a copy.
int clipboard_take(BoardSquare a, BoardSquare b, AreaTake take);
// Empties the clipboard and releases its squares, actor copies and their
// programs.
void clipboard_release();
// Ctrl-V: shows where the clipboard would land at the cursor; Enter writes
// it there, Escape leaves. Every other key is ignored, so the preview stays
// where it was shown.
void clipboard_paste_command();
// Writes the clipboard with its top-left corner at (col, row). Squares and
// actors falling off the board are dropped; actors beyond the table's limit
// are dropped and their squares emptied. Does nothing when empty.
void clipboard_paste(int col, int row);
// Toggles the highlight of the rectangle between the two squares: drawing
// it twice removes it.
void selection_outline(BoardSquare anchor, BoardSquare corner);
// Toggles the highlight of the squares a paste at the cursor would cover,
// cut off at the board's right and bottom edges. An empty clipboard shows
// nothing.
void paste_outline();
// Redraws every board square of columns col0 - 1..col0 + width + 1 and rows
// row0 - 1..row0 + height + 1, skipping what lies off the board: enough to
// cover both a take (given left and top, one before the rectangle) and a
// paste (given its top-left square), with the glyphs of their neighbours.
void refresh_area(int col0, int row0, int width, int height);
