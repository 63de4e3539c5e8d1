#pragma once
// The W key's world information dialog, and deleting a board with every
// reference to the boards after it renumbered.
#include <cstdint>

// The number board v has once board `removed` is deleted: v - 1 after it,
// -1 for the deleted board itself, v before it.
int16_t shifted_board_number(int v, int removed);

// Deletes board b (1..last_board): on every board, each exit and each
// passage's destination is renumbered; exits to b become 0, passages to b
// lead to board 0. The editor stays on the board that was current, under
// its new number, or on board 0 when b was current. False when a passage
// lost its destination.
bool remove_board(int b);

// Runs the world information dialog: the starting health and the command
// that deletes a board. Enter on any line but "Exit" marks the world
// changed. The caller redraws the board afterwards.
void world_settings_dialog();
