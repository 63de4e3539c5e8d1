#include "editor/board_list.h"

#include <string>

#include "panels/text_panel.h"
#include "view/board_view.h"
#include "world/board_store.h"
#include "world/records.h"

namespace {

constexpr int kBoardTitleLength = 42;

}  // namespace

void create_board() {
  if (board_store.last_board >= kMaxBoardNumber) return;
  pack_board();
  board_store.last_board = static_cast<int16_t>(board_store.last_board + 1);
  world_header.current_board = board_store.last_board;
  board_store.sizes[static_cast<size_t>(board_store.last_board)] = 0;
  clear_board();
  redraw_board();
  // A board without a title could not be told apart in the board list.
  do {
    std::string title;
    popup_prompt("Room's Title:", title, kBoardTitleLength);
    board.name.assign(title);
  } while (board.name.empty());
  redraw_board();
}
