#pragma once
// Boards of the world as the editor adds and lists them.

// Adds a blank board after the last one and opens it, asking for its title
// until one is given. Does nothing when the world already has 256 boards.
void create_board();
