#pragma once
// Whether the world in memory holds together: what every operation may rely
// on after any load, import or edit, however malformed the data it came from.
// Used by the tests and by `myrtool check`.

// The first fault of the open board, or null: the actor count in 0..151,
// every actor on the board grid, program texts as long as their lengths and
// shared texts agreeing on theirs, the border ring intact, and the board
// small enough to store. Links may hold any value: nothing follows them.
const char* board_consistency_problem();

// The first fault of the whole world, or null: the board count and the
// current board in range, every stored board held in a block of its size,
// the scratch buffer large enough for each, the open board as above, and
// every other stored board as it would be when opened. The open board is
// left exactly as it was. The text names the board ("board 3: ...") and
// stays valid until the next call.
const char* world_consistency_problem();
