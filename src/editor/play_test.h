#pragma once
// Play-testing: the world as it stands handed to the author's player
// program (the setting MYR_PLAYER), and the editor back when it ends.
#include <string>
#include <string_view>

// What the player's command line is filled in with.
struct PlayTestFiles {
  std::string world;      // the copy to play
  int board = 0;          // the board being edited
  std::string own_world;  // the world's own file; empty when never saved
};

// The command line of the setting with %f, %b, %w and %% replaced, each
// replacement quoted for the shell; without %f the copy's path is added
// at the end.
std::string player_command(std::string_view setting, const PlayTestFiles& files);

// F9: writes the world (saved or not, the open board as its current board)
// to a private folder, runs the player on it with the terminal handed
// over, removes the folder and tells in the sidebar how the player ended.
// The world's own file, the undo history and the changed flag stay as
// they were.
void play_test_command();
