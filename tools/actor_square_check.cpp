/*
 * Turns the open board's bare actor squares into warnings appended to the caller's result. The
 * board must already be open, as the name passed in only labels the lines.
 */
#include "actor_square_check.h"

#include "export/actor_squares.h"
#include "world/records.h"

namespace {

// Past this many on one board, one line tells them all.
constexpr size_t kListedSquares = 3;

std::string square_text(const Square& square) {
  return "(" + std::to_string(square.x) + ", " + std::to_string(square.y) + ")";
}

}  // namespace

void warn_of_bare_actor_squares(CheckResult& result, const std::string& name) {
  std::vector<Square> bare = bare_actor_squares();
  // Three bare squares give three lines; four give a single line with the count and the first
  // square.
  if (bare.size() > kListedSquares) {
    result.warnings.push_back(name + ": " + std::to_string(bare.size()) +
                              " squares hold an actor's element with no actor on them, the first " +
                              square_text(bare.front()) + " (a " +
                              element_name(board.cells[bare.front().x][bare.front().y].element) + ")");
    return;
  }
  // With no bare squares the loop adds nothing.
  for (const Square& square : bare) {
    result.warnings.push_back(name + ": " + square_text(square) + " holds a " +
                              element_name(board.cells[square.x][square.y].element) + " with no actor on it");
  }
}
