#include "editor/board_list.h"

#include <string>

#if __has_include("panels/text_panel.h")
#include "panels/text_panel.h"
#define MYR_HAVE_POPUP_PROMPT 1
#else
#include "view/sidebar.h"
#include "platform/video.h"
#endif
#include "view/board_view.h"
#include "world/board_store.h"
#include "world/records.h"

namespace {

constexpr int kBoardTitleLength = 42;

// Asks for the new board's title.
void ask_board_title(std::string& title) {
#ifdef MYR_HAVE_POPUP_PROMPT
  popup_prompt("Room's Title:", title, kBoardTitleLength);
#else
  // FIXME: stands in for the popup box until the text panels land.
  title.clear();
  sidebar_clear_row(3);
  screen_write(63, 3, 0x1F, "Room's Title:");
  prompt_text(61, 5, 0x1E, 0x0F, 18, kBoardTitleLength, FIELD_ANY, title);
#endif
}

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
    ask_board_title(title);
    board.name.assign(title);
  } while (board.name.empty());
  redraw_board();
}
