#pragma once
// A board as the world map and the connection check see it: its title,
// settings, squares and passages, read from the store's bytes without
// opening the board, so the open board and the edit under way stay as
// they are.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "world/records.h"

struct PassageOutline {
  uint8_t x = 0;   // square 1..60, 1..25
  uint8_t y = 0;
  uint8_t to = 0;  // the destination board
};

struct BoardOutline {
  std::string title;  // code page bytes
  BoardSettings settings;
  std::array<Cell, kBoardWidth * kBoardHeight> cells{};  // (x, y) at (y - 1) * 60 + x - 1
  std::vector<PassageOutline> passages;                  // in actor order
  const Cell& at(int x, int y) const { return cells[static_cast<size_t>(y - 1) * kBoardWidth + (x - 1)]; }
};

// Board n's outline: the open board's from memory, any other's from its
// stored bytes. Bytes that end early leave the rest as a cleared board's.
BoardOutline board_outline(int n);
// Every stored board's outline, by number.
std::vector<BoardOutline> world_outlines();

// The name an object's program gives it: the rest of its first line when
// that line starts with '@', else empty.
std::string object_name(const ProgramText& program);

// A board's title as the lists and maps show it: the title board without a
// title of its own (an older world's) as "Title screen", so it is still
// told apart from the rest.
std::string listed_title(int n, const std::string& title);

// The line naming a board and where it leads, as the world map shows it:
// `Board 2 "Dock"  N:1 S:- W:- E:3  passages: 0, 4`.
std::string board_map_line(int n, const BoardOutline& outline);
