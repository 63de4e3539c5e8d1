/*
 * Redraws the open board into the shared screen cells and copies them out, so a picture keeps its
 * cells when the screen is drawn again. The catalog must be chosen before the redraw, and
 * board_picture leaves its choice in place afterwards.
 */
#include "export/cell_picture.h"

#include <algorithm>

#include "elements/catalog.h"
#include "view/board_view.h"
#include "world/records.h"

void use_board_look(BoardLook look) {
  if (look == BoardLook::kEditing) {
    use_editing_catalog();
  } else {
    use_plain_catalog();
  }
}

CellPicture screen_picture(int columns) {
  CellPicture picture{.columns = columns, .rows = kScreenHeight,
                      .cells = std::vector<ScreenCell>(static_cast<size_t>(columns) * kScreenHeight)};
  for (int y = 0; y < kScreenHeight; ++y) {
    // Copied row by row, as a picture may be narrower than the screen; `columns` must not exceed
    // the screen's width.
    std::copy_n(&screen_cell(0, y), columns, &picture.cells[static_cast<size_t>(y) * columns]);
  }
  return picture;
}

CellPicture board_picture(BoardLook look) {
  use_board_look(look);
  return drawn_board_picture();
}

CellPicture drawn_board_picture() {
  redraw_board();
  return screen_picture(kBoardWidth);
}

CellPicture text_picture(std::string_view text, int columns, uint8_t attribute) {
  CellPicture picture{.columns = columns, .rows = 1,
                      .cells = std::vector<ScreenCell>(static_cast<size_t>(columns), ScreenCell{' ', attribute})};
  size_t shown = std::min(text.size(), static_cast<size_t>(columns));
  for (size_t i = 0; i < shown; ++i) picture.cells[i].character = static_cast<uint8_t>(text[i]);
  return picture;
}
