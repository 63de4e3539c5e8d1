#pragma once
// A picture in screen cells: what the board view and the editor draw into
// the cell buffer, taken out of it so it can be turned into pixels or text.
#include <string_view>
#include <vector>

#include "platform/video.h"

struct CellPicture {
  int columns = 0;
  int rows = 0;
  std::vector<ScreenCell> cells;  // cell (x, y) at y * columns + x
  const ScreenCell& at(int x, int y) const { return cells[y * columns + x]; }
};

// How a board is drawn: as the editor shows it (the board edge as "E", the
// invisible wall shown, a dark board whole) or as a player first sees it.
enum class BoardLook : uint8_t { kEditing, kPlaying };

// Puts the element catalog in the variant the look draws with.
void use_board_look(BoardLook look);
// The left `columns` columns of the screen as they stand.
CellPicture screen_picture(int columns);
// Draws the open board through the board view in the look and takes its
// 60 x 25 cells.
CellPicture board_picture(BoardLook look);
// As board_picture, in the look use_board_look put in place: for drawing
// many boards, the catalog built once.
CellPicture drawn_board_picture();
// One row of `columns` cells: the text, cut to fit, in `attribute`.
CellPicture text_picture(std::string_view text, int columns, uint8_t attribute);
