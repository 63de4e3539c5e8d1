#pragma once
// FIXME: services the parameter screen calls whose own modules have not
// reached this tree yet: the board list (editor/board_list.h) and the text
// editor (panels/text_editor.h). The declarations are theirs; the stand-in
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
// Edits the actor's program in a window titled `title`; input.key is 0
// afterwards.
void edit_actor_program(int actor_index, std::string_view title);
