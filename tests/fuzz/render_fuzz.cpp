// Loads arbitrary bytes as a world file and draws every board that loads
// the way myrtool render does: in both looks, as pixels at full size and
// shrunk, and as HTML with the actors' tooltips; then lays out the map and
// draws it shrunk, as a page, and as a PNG written while its boards are
// drawn.
// Whatever the bytes, the drawing stays inside its images, every board is
// on the map once (placed on a spot of its own, or in the rows below), and
// the HTML holds no tag the world's bytes could have made.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "export/cell_picture.h"
#include "export/html_page.h"
#include "export/html_page_map.h"
#include "export/raster.h"
#include "export/world_map.h"
#include "fuzz_support.h"
#include "world/records.h"
#include "world/world_files.h"

namespace {

void require_plain_html(const std::string& html) {
  fuzz::require(html.find("<script") == std::string::npos, "a board's bytes made a tag");
  size_t opened = 0, closed = 0;
  for (size_t at = html.find("<span"); at != std::string::npos; at = html.find("<span", at + 1)) ++opened;
  for (size_t at = html.find("</span>"); at != std::string::npos; at = html.find("</span>", at + 1)) ++closed;
  fuzz::require(opened == closed, "the runs of a board's HTML do not close");
}

void require_whole_map(const WorldLayout& map) {
  std::set<int> boards;
  std::set<std::pair<int, int>> spots;
  for (const MapSpot& spot : map.spots) {
    fuzz::require(boards.insert(spot.board).second, "a board is placed twice");
    fuzz::require(spots.insert({spot.column, spot.row}).second, "two boards share a spot");
    fuzz::require(spot.column >= 0 && spot.column < map.columns && spot.row >= 0 && spot.row < map.rows,
                  "a board lies outside the map");
  }
  fuzz::require(static_cast<int>(boards.size()) == board_store.last_board + 1, "a board is missing from the map");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless().clear_script();
  fuzz::write_file("FUZZ.MYR", data, size);
  if (!load_world("FUZZ", ".MYR")) {
    new_world();
    return 0;
  }
  for (int16_t n = 0; n <= board_store.last_board; ++n) {
    change_board(n);
    for (BoardLook look : {BoardLook::kEditing, BoardLook::kPlaying}) {
      CellPicture picture = board_picture(look);
      rasterise(picture, 1);
      rasterise(picture, 4);
      require_plain_html(cells_html(picture, actor_tooltips(picture.columns)));
    }
  }
  WorldLayout map = lay_out_world();
  require_whole_map(map);
  rasterise(world_map_picture(map, BoardLook::kEditing), 8);
  std::string page;
  std::string error;
  fuzz::require(world_map_html(map, BoardLook::kEditing, MapLinks::kBoardPages, page, error), "the map page was not made");
  require_plain_html(page);
  // The map written while its boards are drawn, whatever the layout's rows.
  fuzz::require(write_world_map_png(map, BoardLook::kEditing, 8, "MAP.png", error), "the map's picture was not written");
  return 0;
}
