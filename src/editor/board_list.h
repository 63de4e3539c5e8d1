#pragma once
// Boards of the world as the editor lists, adds and transfers them: the one
// board list every command that asks for a board shows, new boards, and the
// T key's board files.
#include <cstdint>
#include <string>
#include <string_view>

// What board 0 stands for in a list: the title screen, or no board (an
// exit or a passage to board 0 leads nowhere).
enum class BoardZero : uint8_t { kTitleScreen, kNone };
// The text the board list shows for board n: "None" for board 0 standing
// for no board, else the board's title (at most 50 characters; an untitled
// board 0 shows as "Title screen"). A board the
// world lacks, or one stored too short to hold a title, shows as empty.
std::string board_label(int n, BoardZero zero);

// How a board list is offered.
struct BoardListStyle {
  bool board_0_as_none = false;  // board 0 reads "None" rather than its title
  bool inside_window = false;    // drawn into a dialog window already on screen
  bool offer_add = false;        // an "Add new board" line comes last
};

// Shows the list of boards 0..last_board titled `title`, starting on board
// `start`, in `style`. Returns the chosen board, last_board + 1 for "Add new
// board"; the caller tests panel_cancelled before using it.
int16_t pick_board(std::string_view title, int start, BoardListStyle style);

// Adds a blank board after the last one and opens it, asking for its title
// until one is given. Does nothing when the world already has 256 boards.
void create_board();

// The T key: imports a board file over the current board, or exports the
// current board to a board file. A failed import leaves the board as it was.
void import_export_board();
