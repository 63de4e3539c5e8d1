#include "actor_square_check.h"

#include "export/actor_squares.h"
#include "world/records.h"

void warn_of_bare_actor_squares(CheckResult& result, const std::string& name) {
  for (const Square& square : bare_actor_squares()) {
    result.warnings.push_back(name + ": (" + std::to_string(square.x) + ", " + std::to_string(square.y) +
                              ") holds a " + element_name(board.cells[square.x][square.y].element) +
                              " with no actor on it");
  }
}
