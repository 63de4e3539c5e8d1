#pragma once
// A hand-made world whose boards connect in every way the world map and the
// connection check tell apart, built in the board store:
//
//   board 0 "" (the title screen): no exits
//   board 1 "Hall":   east 2, south 3            a loop 1-2-4-3-1 whose
//   board 2 "Dock":   west 1, south 4, north 5   exits all pair up
//   board 3 "Cellar": north 1, east 4
//   board 4 "Yard":   north 2, west 3
//   board 5 "Attic":  nothing back south: 2's exit north is one-way
//   board 3 holds passages to board 6 (at 10,5) and to the missing board 9
//   board 6 "Well":   reached by the passage only; its exit east names the
//                     missing board 12
//   board 7 "Vault":  nothing leads to it: unreachable
// The world is left open on board 1, the starting board.
#include <cstdint>
#include <string>

#include "editor/board_world_fixture.h"

struct LinkedBoard {
  const char* title;
  uint8_t north, south, west, east;
};

inline constexpr LinkedBoard kLinkedBoards[] = {
    {"", 0, 0, 0, 0},         {"Hall", 0, 3, 0, 2},  {"Dock", 5, 4, 1, 0},  {"Cellar", 1, 0, 0, 4},
    {"Yard", 2, 0, 3, 0},     {"Attic", 0, 0, 0, 0}, {"Well", 0, 0, 0, 12}, {"Vault", 0, 0, 0, 0},
};

inline void make_linked_world() {
  for (int n = 1; n < static_cast<int>(std::size(kLinkedBoards)); ++n) add_titled_board(kLinkedBoards[n].title);
  for (int n = 0; n < static_cast<int>(std::size(kLinkedBoards)); ++n) {
    change_board(static_cast<int16_t>(n));
    const LinkedBoard& linked = kLinkedBoards[n];
    board.settings.exit_north = linked.north;
    board.settings.exit_south = linked.south;
    board.settings.exit_west = linked.west;
    board.settings.exit_east = linked.east;
    if (n == 3) {
      place_passage(10, 5, 6);
      place_passage(20, 5, 9);
    }
  }
  change_board(1);
}
