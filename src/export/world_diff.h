#pragma once
// What differs between two worlds, as an author thinks of it: header
// fields, boards added or removed, and per board its changed settings, the
// squares that changed (how many, and the rectangle holding them), actors
// added, removed or changed (with their fields) and programs changed (as a
// line diff). Works on text forms (export/world_json.h), one line per fact.
#include <cstdint>
#include <string>
#include <vector>

#include "export/board_pairing.h"

// The differences from world `before` to world `after`; empty when they are
// the same world. Boards are followed by what they are, not by their number:
// a deleted board is removed, the boards after it renumbered (their exits
// and passages renumbered as the editor renumbers them, which is no change).
// Leaves the open board in an unspecified state: the caller opens a board.
std::vector<std::string> world_differences(const WorldParts& before, const WorldParts& after);

// A value on one line: strings with byte_text's quoting, lists and objects inline.
std::string inline_value(const TextForm& value);
