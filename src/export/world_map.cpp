// Sections: captions; reading the boards; cells.
#include "export/world_map.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "export/font.h"
#include "export/png_file.h"
#include "world/board_outline.h"
#include "world/board_store.h"
#include "world/records.h"

namespace {

constexpr uint8_t kCaptionColour = 0x0F;
// From this scale on a cell is too small to carry a letter: captions are
// drawn in half blocks, two pixels of a letter to a cell, one across.
constexpr int kFirstBandScale = 4;
constexpr uint8_t kUpperHalf = 0xDF, kLowerHalf = 0xDC, kFullBlock = 0xDB;

// Copies the cells into the larger picture with their top left at (left, top).
void put_cells(CellPicture& into, const CellPicture& cells, int left, int top) {
  for (int y = 0; y < cells.rows; ++y) {
    std::copy_n(&cells.cells[static_cast<size_t>(y) * cells.columns], cells.columns,
                &into.cells[static_cast<size_t>(top + y) * into.columns + left]);
  }
}

// The text's letters at full size: each letter kGlyphWidth cells across and
// half its height down, a cell showing two of its pixels, one above the other.
CellPicture block_letters(std::string_view text, int columns) {
  int rows = kGlyphHeight / 2;
  CellPicture picture{.columns = columns, .rows = rows,
                      .cells = std::vector<ScreenCell>(static_cast<size_t>(columns) * rows, ScreenCell{' ', kCaptionColour})};
  size_t shown = std::min(text.size(), static_cast<size_t>(columns / kGlyphWidth));
  for (size_t i = 0; i < shown; ++i) {
    const uint8_t* bits = glyph_bitmap(static_cast<uint8_t>(text[i]));
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < kGlyphWidth; ++x) {
        bool top = (bits[2 * y] >> (7 - x)) & 1, bottom = (bits[2 * y + 1] >> (7 - x)) & 1;
        uint8_t character = top && bottom ? kFullBlock : top ? kUpperHalf : bottom ? kLowerHalf : ' ';
        picture.cells[static_cast<size_t>(y) * columns + i * kGlyphWidth + x].character = character;
      }
    }
  }
  return picture;
}

}  // namespace

// ---- captions ----------------------------------------------------------------------

std::string board_caption(int n, const std::string& title) {
  return "Board " + std::to_string(n) + ": " + listed_title(n, title);
}

int caption_rows(int scale) { return scale >= kFirstBandScale ? kGlyphHeight / 2 : 1; }

CellPicture caption_band(int n, const std::string& title, int columns, int scale) {
  if (scale < kFirstBandScale) return text_picture(board_caption(n, title), columns, kCaptionColour);
  // Few letters fit at full size: the number, then as much of the title.
  return block_letters(std::to_string(n) + " " + listed_title(n, title), columns);
}

std::string board_file_name(int n, const char* extension) {
  char name[16];
  std::snprintf(name, sizeof name, "BOARD%03d", n);
  return name + std::string(extension);
}

// ---- reading the boards -------------------------------------------------------------

namespace {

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

}  // namespace

// ---- cells ---------------------------------------------------------------------------

namespace {

// The map's cells, black, and for each row of boards the cell row it ends
// at and the boards it waits for.
struct MapCells {
  CellPicture picture;
  int slot_rows = 0;  // a board and its caption band
  std::vector<int> pending;
  size_t finished = 0;  // rows of boards from the top with every board drawn
};

MapCells blank_map(const WorldLayout& layout, int scale) {
  MapCells cells;
  cells.slot_rows = caption_rows(scale) + kBoardHeight;
  cells.pending.assign(static_cast<size_t>(std::max(layout.rows, 1)), 0);
  for (const MapSpot& spot : layout.spots) ++cells.pending[spot.row];
  int columns = std::max(layout.columns, 1) * kBoardWidth;
  int rows = std::max(layout.rows, 1) * cells.slot_rows;
  cells.picture = CellPicture{.columns = columns, .rows = rows, .cells = {}};
  cells.picture.cells.assign(static_cast<size_t>(columns) * rows, ScreenCell{' ', 0x00});
  return cells;
}

// Draws every board into its place, telling `rows_done` after each one how
// many cell rows from the top are final.
template <typename RowsDone>
void draw_boards(const WorldLayout& layout, BoardLook look, int scale, MapCells& cells, RowsDone rows_done) {
  std::vector<const MapSpot*> spot_of(static_cast<size_t>(board_store.last_board) + 1, nullptr);
  for (const MapSpot& spot : layout.spots) {
    if (spot.board < static_cast<int>(spot_of.size())) spot_of[spot.board] = &spot;
  }
  use_board_look(look);
  for_each_board([&](int n) {
    const MapSpot* spot = spot_of[n];
    if (spot == nullptr) return;
    int left = spot->column * kBoardWidth, top = spot->row * cells.slot_rows;
    put_cells(cells.picture, caption_band(n, board.name.str(), kBoardWidth, scale), left, top);
    put_cells(cells.picture, drawn_board_picture(), left, top + caption_rows(scale));
    --cells.pending[spot->row];
    size_t before = cells.finished;
    while (cells.finished < cells.pending.size() && cells.pending[cells.finished] == 0) ++cells.finished;
    if (cells.finished > before) rows_done(static_cast<int>(cells.finished) * cells.slot_rows);
  });
}

}  // namespace

CellPicture world_map_picture(const WorldLayout& layout, BoardLook look, int scale) {
  MapCells cells = blank_map(layout, scale);
  draw_boards(layout, look, scale, cells, [](int) {});
  return std::move(cells.picture);
}

bool write_world_map_png(const WorldLayout& layout, BoardLook look, int scale, const std::string& path,
                         std::string& error) {
  MapCells cells = blank_map(layout, scale);
  PngWriter png(cells.picture, scale, path);
  draw_boards(layout, look, scale, cells, [&](int rows) { png.rows_ready(rows); });
  return png.finish(error);
}
