#pragma once
// myrtool check's word on the open board's actors and squares.
#include <string>

#include "world_check.h"

// A warning for each visible square holding an element that has an actor
// with none standing there (one for the board when there are many): it
// loads and saves as stored, but no editing made it, and the text form
// keeps it only as listed "bare".
void warn_of_bare_actor_squares(CheckResult& result, const std::string& name);
