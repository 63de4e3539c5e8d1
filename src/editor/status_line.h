#pragma once
// The board editor's status line, on the row below the screen that a window
// of 26 rows or more shows: the open board's number and title, the cursor's
// square, the element on it and an actor's chief parameters, such as
//   Board 2 "Dock"  12,5  Passage  to board 3 "Attic"
#include <string>

// The line for the cursor's square of the open board.
std::string editor_status_text();
// Writes it into the status line (which shows only when the window has the
// row); unchanged text costs nothing to present.
void show_editor_status();
