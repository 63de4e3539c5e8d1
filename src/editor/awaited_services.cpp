#include "editor/awaited_services.h"

#include "panels/text_panel.h"
#include "world/records.h"

// FIXME: stand-ins until the board list is built in. They change nothing and
// claim nothing: the list reports itself cancelled.

[[gnu::weak]] std::string board_label(int n, bool none_for_0) {
  if (n == 0 && none_for_0) return "None";
  return n == world_header.current_board ? board.name.str() : std::string();
}

[[gnu::weak]] int16_t pick_board(std::string_view, int, bool, bool, bool) {
  panel_cancelled = true;
  return -1;
}
