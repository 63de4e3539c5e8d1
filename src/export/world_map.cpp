// Sections: laying out; reading the boards; cells; the page.
#include "export/world_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <utility>

#include "export/html_page.h"
#include "export/png_file.h"
#include "view/sidebar.h"
#include "world/board_store.h"
#include "world/records.h"

namespace {

constexpr int kCaptionRows = 1;
constexpr uint8_t kCaptionColour = 0x0F;

// The extent of the placed boards, and how many left-over boards a row
// below holds: as many as the map is wide, and enough that the rows stay
// few however small the map.
void measure(WorldMap& map) {
  int last_column = 0, last_row = 0;
  for (const MapSpot& spot : map.placed) {
    map.first_column = std::min(map.first_column, spot.column);
    map.first_row = std::min(map.first_row, spot.row);
    last_column = std::max(last_column, spot.column);
    last_row = std::max(last_row, spot.row);
  }
  map.columns = last_column - map.first_column + 1;
  map.rows = last_row - map.first_row + 1;
  int square = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(map.left_over.size()))));
  map.left_over_per_row = std::max({map.columns, square, 1});
}

// Runs fn(n) with board n open, for every stored board, and reopens the
// board that was open.
template <typename Visit>
void for_each_board(Visit fn) {
  int16_t open = world_header.current_board;
  for (int16_t n = 0; n <= board_store.last_board; ++n) {
    change_board(n);
    fn(n);
  }
  change_board(open);
}

// "Board 3: Title", of the open board n, in the board's own bytes.
std::string open_board_caption(int n) { return "Board " + std::to_string(n) + ": " + board.name.str(); }

// The top left cell of left-over board i, below the map, under its caption.
std::pair<int, int> left_over_corner(const WorldMap& map, size_t i) {
  int column = static_cast<int>(i) % map.left_over_per_row;
  int row = static_cast<int>(i) / map.left_over_per_row;
  return {column * kBoardWidth, map.rows * kBoardHeight + row * (kCaptionRows + kBoardHeight)};
}

// Copies the cells into the larger picture with their top left at (left, top).
void put_cells(CellPicture& into, const CellPicture& cells, int left, int top) {
  for (int y = 0; y < cells.rows; ++y) {
    std::copy_n(&cells.cells[static_cast<size_t>(y) * cells.columns], cells.columns,
                &into.cells[static_cast<size_t>(top + y) * into.columns + left]);
  }
}

}  // namespace

// ---- laying out -------------------------------------------------------------------

WorldMap lay_out_world_map(const std::vector<BoardExits>& exits) {
  WorldMap map;
  int count = static_cast<int>(exits.size());
  if (count == 0) return map;
  std::vector<bool> placed(static_cast<size_t>(count), false);
  std::map<std::pair<int, int>, int> taken;  // spot -> board
  std::deque<MapSpot> reached;
  auto place = [&](MapSpot spot) {
    placed[spot.board] = true;
    taken[{spot.column, spot.row}] = spot.board;
    map.placed.push_back(spot);
    reached.push_back(spot);
  };
  place(MapSpot{.board = 0, .column = 0, .row = 0});
  while (!reached.empty()) {
    MapSpot from = reached.front();
    reached.pop_front();
    for (int direction = 0; direction < 4; ++direction) {
      int to = exits[from.board].to[direction];
      if (to == 0 || to >= count || placed[to]) continue;
      MapSpot spot{.board = to, .column = from.column + direction_dx[direction], .row = from.row + direction_dy[direction]};
      if (taken.count({spot.column, spot.row}) == 0) place(spot);
    }
  }
  for (int n = 0; n < count; ++n) {
    if (!placed[n]) map.left_over.push_back(n);
  }
  measure(map);
  return map;
}

// ---- reading the boards -------------------------------------------------------------

std::vector<BoardExits> world_exits() {
  std::vector<BoardExits> exits(static_cast<size_t>(board_store.last_board) + 1);
  for_each_board([&](int n) {
    for (int direction = 0; direction < 4; ++direction) exits[n].to[direction] = board.settings.exit(direction);
  });
  return exits;
}

std::string board_file_name(int n, const char* extension) {
  char name[16];
  std::snprintf(name, sizeof name, "BOARD%03d", n);
  return name + std::string(extension);
}

// ---- cells ---------------------------------------------------------------------------

namespace {

// The map's cells, black, and for each band of rows (a row of the map's
// boards, then each row of left-over boards under its captions) the rows
// it ends at and the boards it waits for.
struct MapCells {
  CellPicture picture;
  std::vector<int> band_end;
  std::vector<int> pending;
  size_t finished = 0;  // bands from the top with every board drawn
};

MapCells blank_map(const WorldMap& map) {
  MapCells cells;
  int left_rows = static_cast<int>((map.left_over.size() + map.left_over_per_row - 1) / map.left_over_per_row);
  for (int row = 1; row <= map.rows; ++row) cells.band_end.push_back(row * kBoardHeight);
  for (int row = 1; row <= left_rows; ++row) cells.band_end.push_back(map.rows * kBoardHeight + row * (kCaptionRows + kBoardHeight));
  cells.pending.assign(cells.band_end.size(), 0);
  for (const MapSpot& spot : map.placed) ++cells.pending[spot.row - map.first_row];
  for (size_t i = 0; i < map.left_over.size(); ++i) ++cells.pending[map.rows + i / map.left_over_per_row];
  int columns = std::max(map.columns, map.left_over.empty() ? 1 : map.left_over_per_row) * kBoardWidth;
  cells.picture = CellPicture{.columns = columns, .rows = cells.band_end.back(), .cells = {}};
  cells.picture.cells.assign(static_cast<size_t>(columns) * cells.picture.rows, ScreenCell{' ', 0x00});
  return cells;
}

// Draws every board into its place, telling `rows_done` after each one how
// many rows from the top are final.
template <typename RowsDone>
void draw_boards(const WorldMap& map, BoardLook look, MapCells& cells, RowsDone rows_done) {
  std::vector<const MapSpot*> spot_of(static_cast<size_t>(board_store.last_board) + 1, nullptr);
  for (const MapSpot& spot : map.placed) spot_of[spot.board] = &spot;
  std::vector<int> left_index(spot_of.size(), -1);
  for (size_t i = 0; i < map.left_over.size(); ++i) left_index[map.left_over[i]] = static_cast<int>(i);
  for_each_board([&](int n) {
    size_t band = 0;
    if (spot_of[n] != nullptr) {
      band = static_cast<size_t>(spot_of[n]->row - map.first_row);
      put_cells(cells.picture, board_picture(look), (spot_of[n]->column - map.first_column) * kBoardWidth,
                static_cast<int>(band) * kBoardHeight);
    } else if (left_index[n] >= 0) {
      band = static_cast<size_t>(map.rows + left_index[n] / map.left_over_per_row);
      auto [left, top] = left_over_corner(map, static_cast<size_t>(left_index[n]));
      put_cells(cells.picture, text_picture(open_board_caption(n), kBoardWidth, kCaptionColour), left, top);
      put_cells(cells.picture, board_picture(look), left, top + kCaptionRows);
    } else {
      return;
    }
    --cells.pending[band];
    size_t before = cells.finished;
    while (cells.finished < cells.pending.size() && cells.pending[cells.finished] == 0) ++cells.finished;
    if (cells.finished > before) rows_done(cells.band_end[cells.finished - 1]);
  });
}

}  // namespace

CellPicture world_map_picture(const WorldMap& map, BoardLook look) {
  MapCells cells = blank_map(map);
  draw_boards(map, look, cells, [](int) {});
  return std::move(cells.picture);
}

bool write_world_map_png(const WorldMap& map, BoardLook look, int scale, const std::string& path, std::string& error) {
  MapCells cells = blank_map(map);
  PngWriter png(cells.picture, scale, path);
  draw_boards(map, look, cells, [&](int rows) { png.rows_ready(rows); });
  return png.finish(error);
}

// ---- the page -----------------------------------------------------------------------

// Boards in small print, side by side as the exits join them.
const char* const kWorldMapStyle =
    ".map{display:grid;justify-content:start}\n"
    ".map pre,.rest pre{font-size:4px}\n"
    ".rest{display:flex;flex-wrap:wrap;gap:8px}\n"
    "figure{margin:8px 0}figcaption{color:#fff}\n";

std::string world_map_html(const WorldMap& map, BoardLook look) {
  std::vector<std::string> pieces(static_cast<size_t>(board_store.last_board) + 1);
  std::vector<std::string> captions(pieces.size());
  for_each_board([&](int n) {
    captions[n] = html_escaped(cp437_to_utf8(open_board_caption(n)));
    pieces[n] = "<a href=\"" + board_file_name(n, ".html") + "\" title=\"" + captions[n] + "\">" +
                cells_html(board_picture(look), {}) + "</a>";
  });
  std::string body = "<div class=\"map\">\n";
  for (const MapSpot& spot : map.placed) {
    body += "<div style=\"grid-column:" + std::to_string(spot.column - map.first_column + 1) +
            ";grid-row:" + std::to_string(spot.row - map.first_row + 1) + "\">" + pieces[spot.board] + "</div>\n";
  }
  body += "</div>\n<div class=\"rest\">\n";
  for (int n : map.left_over) {
    body += "<figure><figcaption>" + captions[n] + "</figcaption>" + pieces[n] + "</figure>\n";
  }
  return body + "</div>";
}
