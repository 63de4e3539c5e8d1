// Sections: pictures as data; a board's figure; the page.
#include "export/html_page_map.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "export/font.h"
#include "export/html_page.h"
#include "export/png_file.h"
#include "export/world_map.h"
#include "platform/cp437_glyphs.h"
#include "platform/video.h"
#include "world/board_outline.h"
#include "world/board_store.h"
#include "world/records.h"

// ---- pictures as data ---------------------------------------------------------------

namespace {

std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    size_t left = bytes.size() - i;
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (left > 1) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (left > 2) group |= static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

// A file of our own in the temporary folder that the pictures are drawn
// into one after another, gone when the page is made.
class ScratchFile {
 public:
  ScratchFile() {
    std::error_code unset;  // TMPDIR naming no folder: the system's own
    std::filesystem::path folder = std::filesystem::temp_directory_path(unset);
    if (unset) folder = "/tmp";
    std::string pattern = (folder / "myr-map-XXXXXX").string();
    int fd = mkstemp(pattern.data());
    if (fd < 0) {
      error_ = folder.string() + ": " + std::strerror(errno);
      return;
    }
    close(fd);
    path_ = pattern;
  }
  ~ScratchFile() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // The picture at the page's scale as a data: URL of its PNG file.
  bool png_url(const CellPicture& picture, std::string& url, std::string& error) const {
    if (path_.empty()) {
      error = error_;
      return false;
    }
    if (!write_png(picture, kMapPageScale, path_, error)) {
      error = path_ + ": " + error;
      return false;
    }
    std::ifstream in(path_, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.is_open() || in.bad()) {
      error = path_ + ": " + std::strerror(errno);
      return false;
    }
    url = "data:image/png;base64," + base64(bytes);
    return true;
  }

 private:
  std::string path_;
  std::string error_;
};

// ---- a board's figure ---------------------------------------------------------------

bool blinks(const ScreenCell& cell) {
  return video.blink_enabled && (cell.attribute & 0x80) != 0 && !glyph_is_blank(cell.character);
}

// The picture in the second half of the blink: blinking cells show their
// background alone. Empty when no cell blinks.
CellPicture blinked_off(const CellPicture& picture) {
  CellPicture off = picture;
  bool any = false;
  for (ScreenCell& cell : off.cells) {
    if (!blinks(cell)) continue;
    cell.character = ' ';
    any = true;
  }
  return any ? off : CellPicture{};
}

// The characters of the cells, a line to a row, as text of the page.
std::string cells_text(const CellPicture& picture) {
  std::string text;
  for (int y = 0; y < picture.rows; ++y) {
    for (int x = 0; x < picture.columns; ++x) text += glyph_utf8(picture.at(x, y).character);
    text += '\n';
  }
  return html_escaped(text);
}

// The board that is open: its picture, the picture of its blink's second
// half over it, and its characters over both.
bool board_figure(const ScratchFile& scratch, BoardLook look, MapLinks links, std::string& figure, std::string& error) {
  int n = world_header.current_board;
  CellPicture picture = board_picture(look);
  std::string url;
  if (!scratch.png_url(picture, url, error)) return false;
  std::string size = " width=\"" + std::to_string(picture.columns * kGlyphWidth / kMapPageScale) + "\" height=\"" +
                     std::to_string(picture.rows * kGlyphHeight / kMapPageScale) + "\"";
  std::string caption = html_escaped(cp437_to_utf8(board_caption(n, board.name.str())));
  std::string pictures = "<img src=\"" + url + "\" alt=\"" + caption + "\"" + size + ">";
  CellPicture off = blinked_off(picture);
  if (!off.cells.empty()) {
    if (!scratch.png_url(off, url, error)) return false;
    pictures += "<img class=\"k\" src=\"" + url + "\" alt=\"\"" + size + ">";
  }
  std::string tip = " title=\"" + html_escaped(cp437_to_utf8(board_map_line(n, board_outline(n)))) + "\"";
  std::string shown = pictures + "<pre>" + cells_text(picture) + "</pre></div>";
  figure = "<figure><figcaption>" + caption + "</figcaption>" +
           (links == MapLinks::kBoardPages
                ? "<a href=\"" + board_file_name(n, ".html") + "\"" + tip + "><div class=\"board\">" + shown + "</a>"
                : "<div class=\"board\"" + tip + ">" + shown) +
           "</figure>";
  return true;
}

}  // namespace

// ---- the page -----------------------------------------------------------------------

// The boards in a grid as the layout places them. A browser lays out and
// paints only the boards in view, keeping each one's place at the size it
// will have (a caption 16 pixels high over a picture of 120 x 100, in a
// column 240 wide), so that nothing moves as the boards come into view. The pictures
// are shown pixel for pixel, and a blinking board's second picture shows
// in the second half of each blink. The characters over them are unseen
// but there to select, find and copy.
const char* const kWorldMapStyle =
    ".map{display:grid;justify-content:start;gap:8px}\n"
    "figure{margin:0;content-visibility:auto;contain-intrinsic-size:auto 240px auto 116px}\n"
    "figcaption{color:#fff;font-size:12px;line-height:16px;white-space:nowrap;overflow:hidden;width:240px}\n"
    ".board{position:relative;display:block;width:max-content}\n"
    ".board img{display:block;image-rendering:pixelated}\n"
    ".board img.k{position:absolute;left:0;top:0;opacity:0;animation:kb 0.5s steps(1,end) infinite}\n"
    "@keyframes kb{50%{opacity:1}}\n"
    ".board pre{position:absolute;left:0;top:0;right:0;bottom:0;overflow:hidden;display:block;"
    "font:2px/4px monospace;color:transparent}\n";

bool world_map_html(const WorldLayout& layout, BoardLook look, MapLinks links, std::string& body, std::string& error) {
  ScratchFile scratch;
  std::vector<std::string> figures(static_cast<size_t>(board_store.last_board) + 1);
  int16_t open = world_header.current_board;
  bool made = true;
  for (int16_t n = 0; n <= board_store.last_board && made; ++n) {
    change_board(n);
    made = board_figure(scratch, look, links, figures[n], error);
  }
  change_board(open);
  if (!made) return false;
  body = "<div class=\"map\">\n";
  for (const MapSpot& spot : layout.spots) {
    if (spot.board >= static_cast<int>(figures.size())) continue;
    body += "<div style=\"grid-column:" + std::to_string(spot.column + 1) + ";grid-row:" +
            std::to_string(spot.row + 1) + "\">" + figures[spot.board] + "</div>\n";
  }
  body += "</div>";
  return true;
}
