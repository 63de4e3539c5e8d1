#pragma once
// What the terminal's mouse does in the board editor. On the board a left
// click moves the cursor, a left drag plots the pattern on every square it
// passes (as a Shift-arrow stroke does), and a right click does what Enter
// does on that square. In the sidebar a click on a command's key or text
// runs that command, a click on a pattern or copy slot selects it, and a
// click on the colour line steps the colour (left: background, right:
// foreground), one on a colour swatch chooses that colour.
#include "platform/input.h"

// Called once per editor turn, right after its input is read: acts on the
// board for a mouse report there, or leaves in input.key the command key a
// legend click stands for.
void editor_take_pointer();

// The board square under a mouse report, or the nearest one on the board
// when it is past the board's edge; false when the report is over the
// sidebar. For the loops that read the mouse themselves (a shape's
// corners, a selection's rectangle), where a drag may overshoot the edge.
bool pointer_board_square(const PointerEvent& pointer, int& col, int& row);

// True from the press of a left drag on the board to its release: a window
// one row short of the screen keeps its scroll meanwhile, so each row of
// the terminal stands for the same board row for the whole drag.
bool pointer_drag_under_way();
