#pragma once
// Where the world map puts each board: every group of boards that exits
// join is laid out by its exits (the title board's group first, then the
// larger groups), side by side; boards that no exit joins to another sit
// in rows below. The map picture and the editor's world map both draw
// this layout.
#include <vector>

#include "world/world_links.h"

// A board's place, in whole boards from the map's top left corner.
struct MapSpot {
  int board = 0;
  int column = 0;
  int row = 0;
};

struct WorldLayout {
  std::vector<MapSpot> spots;  // every board once: the groups in order, then the rest by number
  int columns = 0;             // the extent of every spot, in boards
  int rows = 0;
  int group_rows = 0;          // the rows the groups take; the rest start below them
  // The spot of board n, or null.
  const MapSpot* spot_of(int n) const;
};

// Lays out the boards whose links are given, board n at index n. Exits to
// boards not given, and a board's exits to itself, join nothing.
WorldLayout lay_out_world(const std::vector<BoardLinks>& links);
// The layout of the world in memory, the open board as it stands.
WorldLayout lay_out_world();
