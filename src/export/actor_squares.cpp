/*
 * Compares the open board's actors with the elements under them from both sides, taking a catalog
 * cycle of 0 or more as the mark of an element that has an actor. Both checks read the global
 * board and change nothing.
 */
#include "export/actor_squares.h"

#include <array>
#include <bitset>

#include "elements/catalog.h"
#include "world/records.h"

std::string element_name(uint8_t element) {
  const ElementSpec& spec = element_spec(element);
  return spec.name.empty() ? "element " + std::to_string(element) : spec.name.str();
}

bool element_has_actor(uint8_t element) { return element_spec(element).cycle >= 0; }

bool stands_on_actor_element(int i) {
  const Actor& actor = board.actors[i];
  return on_board_grid(actor.x, actor.y) && element_has_actor(board.cells[actor.x][actor.y].element);
}

std::vector<Square> bare_actor_squares() {
  constexpr int kRow = kBoardWidth + 2;
  // One bit per grid cell, borders included: with 62 to a row, an actor at (3, 2) sets bit 127.
  std::bitset<kRow*(kBoardHeight + 2)> stood_on;
  for (int i = 0; i <= board.actor_count; ++i) {
    const Actor& actor = board.actors[i];
    if (on_board_grid(actor.x, actor.y)) stood_on.set(static_cast<size_t>(actor.y * kRow + actor.x));
  }
  std::array<bool, 256> has_actor{};
  for (int element = 0; element < 256; ++element) has_actor[element] = element_has_actor(static_cast<uint8_t>(element));
  std::vector<Square> bare;
  for (int y = 1; y <= kBoardHeight; ++y) {
    for (int x = 1; x <= kBoardWidth; ++x) {
      if (has_actor[board.cells[x][y].element] && !stood_on.test(static_cast<size_t>(y * kRow + x))) {
        bare.push_back({x, y});
      }
    }
  }
  return bare;
}
