#pragma once
// Three-way merge of worlds, as two authors' changes to one world meet:
// header fields, boards (added, deleted, renumbered, followed as a diff
// follows them), and on each board its settings, its squares one by one and
// its actors field by field. What only one side changed is taken from it;
// where both changed the same thing differently, ours is kept and the clash
// is listed.
#include <string>
#include <vector>

#include "export/board_pairing.h"

// Puts the merge of `ours` and `theirs` from `base` in memory as the world,
// with its current board open, and returns the clashes, one line each
// ("board 2 \"Cave\": square (12, 5): ours 1F0E, theirs 160E").
std::vector<std::string> merge_worlds(const WorldParts& base, const WorldParts& ours, const WorldParts& theirs);
