#pragma once
// How the boards connect: the exits of their edges and their passages, and
// the warnings a world author wants when they do not connect as they seem
// to (an exit or passage to no board, an exit that does not lead back, a
// board nothing leads to).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "world/board_outline.h"

// Where one board leads.
struct BoardLinks {
  std::array<uint8_t, 4> exits{};  // north, south, west, east; 0 is none
  std::vector<uint8_t> passages;   // each passage's destination, in actor order
};

// The side names in exit order, and the side facing each.
inline constexpr const char* kExitSideNames[4] = {"north", "south", "west", "east"};
inline constexpr int kOppositeSide[4] = {1, 0, 3, 2};

BoardLinks links_of(const BoardOutline& outline);
std::vector<BoardLinks> links_of(const std::vector<BoardOutline>& outlines);

struct LinkWarning {
  int board = 0;     // the board the warning is about, listed under it
  std::string text;  // one line, naming the boards as "board N"
  int other = -1;    // the other board a one-way exit concerns, or -1
};

// The warnings, by board then kind: exits and passages to boards that do not
// exist, one-way exits, and boards that no exit and no passage reaches from
// the title board (0) or the starting board.
std::vector<LinkWarning> link_warnings(const std::vector<BoardLinks>& links, int starting_board);
