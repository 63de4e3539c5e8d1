#pragma once
// FIXME: the board list services the parameter screen calls, whose own
// module (editor/board_list.h) has not reached this tree yet. The stand-in
// bodies are weak, so the real ones take over as soon as they are built in,
// and this file goes away then.
#include <cstdint>
#include <string>
#include <string_view>

// The title of board n ("None" for board 0 when none_for_0).
std::string board_label(int n, bool none_for_0);
// The board list: the chosen board number (last_board + 1 for "Add new
// board"); panel_cancelled tells a cancelled list.
int16_t pick_board(std::string_view title, int start, bool none_for_0, bool inside_window, bool offer_add);
