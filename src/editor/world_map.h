#pragma once
// The world map (M in the board editor): every board as a small picture of
// its squares, laid out as the map picture lays them out, with a highlight
// the arrows move to the neighbouring board, a line naming the highlighted
// board's exits, passages and warnings, and Enter to open it. It reads the
// stored boards without opening them and changes nothing in the world.
#include <array>
#include <string>
#include <vector>

#include "platform/video.h"
#include "world/board_outline.h"
#include "world/world_layout.h"

// The map's geometry on the screen: a slot per board, its label row above a
// picture of kThumbColumns x kThumbRows cells, each cell two squares of
// picture, one above the other, in half blocks.
inline constexpr int kThumbColumns = 12;
inline constexpr int kThumbRows = 4;
inline constexpr int kSlotWidth = kThumbColumns + 1;
inline constexpr int kSlotHeight = kThumbRows + 1;
inline constexpr int kMapLeft = 1;
inline constexpr int kMapTop = 1;
inline constexpr int kSlotsAcross = (kScreenWidth - kMapLeft) / kSlotWidth;
inline constexpr int kSlotsDown = 4;
inline constexpr int kInfoRow = kMapTop + kSlotsDown * kSlotHeight + 1;  // then the warnings below it

// A board's picture: the cells of its slot below the label.
using BoardThumb = std::array<ScreenCell, kThumbColumns * kThumbRows>;
BoardThumb board_thumb(const BoardOutline& outline);

// Where the arrow `key` moves the highlight from `from_board`: the nearest board
// that way on the map (the same row first across, the nearest row first up
// and down), or `from_board` itself when none lies that way.
int map_neighbour(const WorldLayout& layout, int from_board, int key);

// The M key: shows the map until Escape (back to the board being edited)
// or Enter (opens the highlighted board, as choosing it with B does).
void world_map_command();
