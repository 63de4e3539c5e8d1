#pragma once
// The world map: every board placed beside its neighbours by the board
// exits, starting from the title board; boards no exit reaches, and boards
// whose spot another board already holds, set out in rows below.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "export/cell_picture.h"

// A board's exits in the order north, south, west, east; 0 is none.
struct BoardExits {
  std::array<uint8_t, 4> to{};
};

// Where a board sits, in whole boards from the title board at (0, 0).
struct MapSpot {
  int board = 0;
  int column = 0;
  int row = 0;
};

struct WorldMap {
  std::vector<MapSpot> placed;  // in the order reached, the title board first
  std::vector<int> left_over;   // placed nowhere, by number
  int first_column = 0;         // the extent of the placed boards
  int first_row = 0;
  int columns = 1;
  int rows = 1;
  int left_over_per_row = 1;    // boards in each row below the map
};

// Lays the boards out: from each placed board, in the order reached, its
// exits north, south, west and east place the boards they name one board
// away, unless the board is placed already or the spot is taken. Exits
// naming no stored board are ignored.
WorldMap lay_out_world_map(const std::vector<BoardExits>& exits);

// The exits of every stored board. Leaves the open board as it was.
std::vector<BoardExits> world_exits();

// The map in cells, each board drawn in the look; black where no board is.
CellPicture world_map_picture(const WorldMap& map, BoardLook look);
// The map drawn into a PNG file at the scale, its rows compressed while the
// boards below them are still being drawn. As write_png.
bool write_world_map_png(const WorldMap& map, BoardLook look, int scale, const std::string& path, std::string& error);
// The map as the body of a page of coloured text, each board linking to
// BOARDnnn.html beside it, and the style it needs.
std::string world_map_html(const WorldMap& map, BoardLook look);
extern const char* const kWorldMapStyle;
// The name of board n's page or picture: "BOARD007" plus the extension.
std::string board_file_name(int n, const char* extension);
