#include "world/world_layout.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <utility>

namespace {

constexpr int kSideColumn[4] = {0, 0, -1, 1};  // north, south, west, east
constexpr int kSideRow[4] = {-1, 1, 0, 0};

// A board beside another: `board` lies one board towards `side`.
struct Neighbour {
  int board = 0;
  int side = 0;
};

// Each board's neighbours by exits, both its own exits and those leading to
// it (an exit leading in places the board on the side it leaves from), own
// exits first so that they decide where a clash would put a board.
std::vector<std::vector<Neighbour>> neighbours_of(const std::vector<BoardLinks>& links) {
  int count = static_cast<int>(links.size());
  std::vector<std::vector<Neighbour>> own(links.size()), incoming(links.size());
  for (int from = 0; from < count; ++from) {
    for (int side = 0; side < 4; ++side) {
      int to = links[from].exits[side];
      if (to == 0 || to >= count || to == from) continue;
      own[from].push_back({to, side});
      incoming[to].push_back({from, kOppositeSide[side]});
    }
  }
  for (int n = 0; n < count; ++n) own[n].insert(own[n].end(), incoming[n].begin(), incoming[n].end());
  return own;
}

// One block of boards placed together, in coordinates from its first board.
struct Block {
  std::vector<MapSpot> spots;
  int first_column = 0, first_row = 0, columns = 1, rows = 1;
};

// Places, from `root`, every board it reaches through neighbours that is not
// yet placed and whose spot is free.
Block place_from(int root, const std::vector<std::vector<Neighbour>>& neighbours, std::vector<bool>& placed) {
  Block block;
  std::map<std::pair<int, int>, int> taken;
  std::deque<MapSpot> next;
  auto place = [&](MapSpot spot) {
    placed[spot.board] = true;
    taken[{spot.column, spot.row}] = spot.board;
    block.spots.push_back(spot);
    next.push_back(spot);
  };
  place({root, 0, 0});
  while (!next.empty()) {
    MapSpot from = next.front();
    next.pop_front();
    for (const Neighbour& beside : neighbours[from.board]) {
      MapSpot spot{beside.board, from.column + kSideColumn[beside.side], from.row + kSideRow[beside.side]};
      if (!placed[beside.board] && taken.count({spot.column, spot.row}) == 0) place(spot);
    }
  }
  int last_column = 0, last_row = 0;
  for (const MapSpot& spot : block.spots) {
    block.first_column = std::min(block.first_column, spot.column);
    block.first_row = std::min(block.first_row, spot.row);
    last_column = std::max(last_column, spot.column);
    last_row = std::max(last_row, spot.row);
  }
  block.columns = last_column - block.first_column + 1;
  block.rows = last_row - block.first_row + 1;
  return block;
}

// The groups of boards that exits join, each as its members by number.
std::vector<std::vector<int>> groups_of(const std::vector<std::vector<Neighbour>>& neighbours) {
  std::vector<std::vector<int>> groups;
  std::vector<bool> seen(neighbours.size(), false);
  for (size_t n = 0; n < neighbours.size(); ++n) {
    if (seen[n]) continue;
    std::vector<int> group{static_cast<int>(n)};
    seen[n] = true;
    for (size_t i = 0; i < group.size(); ++i) {
      for (const Neighbour& beside : neighbours[group[i]]) {
        if (!seen[beside.board]) {
          seen[beside.board] = true;
          group.push_back(beside.board);
        }
      }
    }
    std::sort(group.begin(), group.end());
    groups.push_back(std::move(group));
  }
  // The title board's group first, then the larger; a tie by the lowest board.
  std::stable_sort(groups.begin() + (groups.empty() ? 0 : 1), groups.end(),
                   [](const std::vector<int>& a, const std::vector<int>& b) { return a.size() > b.size(); });
  return groups;
}

}  // namespace

const MapSpot* WorldLayout::spot_of(int n) const {
  for (const MapSpot& spot : spots) {
    if (spot.board == n) return &spot;
  }
  return nullptr;
}

WorldLayout lay_out_world(const std::vector<BoardLinks>& links) {
  WorldLayout layout;
  std::vector<std::vector<Neighbour>> neighbours = neighbours_of(links);
  std::vector<bool> placed(links.size(), false);
  std::vector<int> alone;
  int left = 0;
  for (const std::vector<int>& group : groups_of(neighbours)) {
    if (group.size() == 1) {
      alone.push_back(group.front());
      continue;
    }
    // Boards a clash kept out of their spot start blocks of their own, beside.
    for (int member : group) {
      if (placed[member]) continue;
      Block block = place_from(member, neighbours, placed);
      for (const MapSpot& spot : block.spots) {
        layout.spots.push_back({spot.board, left + spot.column - block.first_column, spot.row - block.first_row});
      }
      left += block.columns + 1;
      layout.group_rows = std::max(layout.group_rows, block.rows);
    }
  }
  std::sort(alone.begin(), alone.end());
  int group_columns = std::max(left - 1, 0);
  int square = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(alone.size()))));
  int per_row = std::max({group_columns, square, 1});
  for (size_t i = 0; i < alone.size(); ++i) {
    layout.spots.push_back({alone[i], static_cast<int>(i) % per_row, layout.group_rows + static_cast<int>(i) / per_row});
  }
  int alone_rows = static_cast<int>((alone.size() + per_row - 1) / per_row);
  layout.columns = std::max(group_columns, std::min(per_row, static_cast<int>(alone.size())));
  layout.rows = layout.group_rows + alone_rows;
  return layout;
}

WorldLayout lay_out_world() { return lay_out_world(links_of(world_outlines())); }
