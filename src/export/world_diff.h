#pragma once
// What differs between two worlds, as an author thinks of it: header
// fields, boards added or removed, and per board its changed settings, the
// squares that changed (how many, and the rectangle holding them), actors
// added, removed or changed (with their fields) and programs changed (as a
// line diff). Works on text forms (export/world_json.h), one line per fact.
#include <string>
#include <vector>

#include "export/form_fields.h"

// The differences from world `before` to world `after`; empty when they are
// the same world.
std::vector<std::string> world_differences(const TextForm& before, const TextForm& after);
