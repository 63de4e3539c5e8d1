// Sections: pictures and lines; moving; drawing; the loop.
#include "editor/world_map.h"

#include <algorithm>
#include <map>
#include <utility>

#include "editor/board_list.h"
#include "editor/editor_sidebar.h"
#include "elements/catalog.h"
#include "platform/backend.h"
#include "platform/input.h"
#include "view/sidebar_colours.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world_links.h"

// ---- pictures and lines -------------------------------------------------------------

namespace {

constexpr uint8_t kUpperHalf = 0xDF, kLowerHalf = 0xDC, kFullBlock = 0xDB;
constexpr int kPictureRows = 2 * kThumbRows;
constexpr int kSquaresAcross = kBoardWidth / kThumbColumns;

// The colour a square shows most of: its foreground (its background when
// that is black), a text's background, black for an empty square.
int square_tone(const Cell& cell) {
  if (cell.element == kEmpty) return 0;
  if (cell.element >= kTextFirst) return cell.element == kTextWhite ? 15 : cell.element - kTextFirst + 1;
  int foreground = cell.colour & 0x0F;
  return foreground != 0 ? foreground : (cell.colour >> 4) & 0x07;
}

// The colour of one picture square: the commonest colour among the board
// squares it stands for, as long as it covers as many of them as the block
// has rows (so that a wall one square thick shows whichever way it runs,
// and a lone square does not), else black.
int picture_tone(const BoardOutline& outline, int column, int row) {
  std::array<int, 16> counts{};
  int first_y = row * kBoardHeight / kPictureRows + 1, last_y = (row + 1) * kBoardHeight / kPictureRows;
  int first_x = column * kSquaresAcross + 1;
  for (int y = first_y; y <= last_y; ++y) {
    for (int x = first_x; x < first_x + kSquaresAcross; ++x) ++counts[square_tone(outline.at(x, y))];
  }
  int best = static_cast<int>(std::max_element(counts.begin() + 1, counts.end()) - counts.begin());
  return counts[best] >= last_y - first_y + 1 ? best : 0;
}

// Two picture squares in one cell. A background can only be one of the
// dark eight, so a bright colour goes in the foreground half.
ScreenCell half_blocks(int top, int bottom) {
  if (top == bottom) {
    return top < 8 ? ScreenCell{' ', static_cast<uint8_t>(top << 4)} : ScreenCell{kFullBlock, static_cast<uint8_t>(top)};
  }
  if (bottom < 8) return ScreenCell{kUpperHalf, static_cast<uint8_t>(bottom << 4 | top)};
  if (top < 8) return ScreenCell{kLowerHalf, static_cast<uint8_t>(top << 4 | bottom)};
  return ScreenCell{kUpperHalf, static_cast<uint8_t>((bottom & 0x07) << 4 | top)};
}

}  // namespace

BoardThumb board_thumb(const BoardOutline& outline) {
  BoardThumb thumb;
  for (int row = 0; row < kThumbRows; ++row) {
    for (int column = 0; column < kThumbColumns; ++column) {
      thumb[static_cast<size_t>(row) * kThumbColumns + column] =
          half_blocks(picture_tone(outline, column, 2 * row), picture_tone(outline, column, 2 * row + 1));
    }
  }
  return thumb;
}

// ---- moving ---------------------------------------------------------------------------

int map_neighbour(const WorldLayout& layout, int from_board, int key) {
  const MapSpot* from = layout.spot_of(from_board);
  if (from == nullptr) return from_board;
  bool across = key == KEY_LEFT || key == KEY_RIGHT;
  int sign = key == KEY_LEFT || key == KEY_UP ? -1 : 1;
  std::pair<int, int> best{1 << 30, 0};
  int chosen = from_board;
  for (const MapSpot& spot : layout.spots) {
    int along = (across ? spot.column - from->column : spot.row - from->row) * sign;
    int aside = std::abs(across ? spot.row - from->row : spot.column - from->column);
    if (along <= 0) continue;
    // Across, the same row wins over a nearer board on another; up and
    // down, the nearest row, then the nearest column in it.
    std::pair<int, int> score = across ? std::pair{aside, along} : std::pair{along, aside};
    if (score < best) {
      best = score;
      chosen = spot.board;
    }
  }
  return chosen;
}

// ---- drawing --------------------------------------------------------------------------

namespace {

constexpr uint8_t kHeadColour = kWhiteOnBlue, kLabelColour = 0x07, kEditedColour = 0x0E, kHighlightColour = kBlackOnGrey;
constexpr uint8_t kWarningColour = 0x0C, kInfoColour = 0x0F;
constexpr uint8_t kEditedMark = 0x10, kWarningMark = '!';
constexpr int kWarningRows = kScreenHeight - kInfoRow - 1;

struct WorldMapView {
  std::vector<BoardOutline> outlines;
  WorldLayout layout;
  std::vector<BoardThumb> thumbs;
  std::vector<std::vector<std::string>> warnings;  // by board
  std::map<std::pair<int, int>, int> board_at;     // spot -> board
  int edited = 0;
  int highlight = 0;
  int first_column = 0, first_row = 0;  // the top left slot in view
};

WorldMapView open_view() {
  WorldMapView view;
  view.outlines = world_outlines();
  std::vector<BoardLinks> links = links_of(view.outlines);
  view.layout = lay_out_world(links);
  view.thumbs.reserve(view.outlines.size());
  for (const BoardOutline& outline : view.outlines) view.thumbs.push_back(board_thumb(outline));
  view.warnings.resize(view.outlines.size());
  // A one-way exit is listed under both boards: either may be the one to mend.
  for (LinkWarning& warning : link_warnings(links, world_header.current_board)) {
    if (warning.other >= 0) view.warnings[warning.other].push_back(warning.text);
    view.warnings[warning.board].push_back(std::move(warning.text));
  }
  for (const MapSpot& spot : view.layout.spots) view.board_at[{spot.column, spot.row}] = spot.board;
  view.edited = view.highlight = world_header.current_board;
  return view;
}

// Pans as little as keeps the highlighted board in view.
void keep_highlight_in_view(WorldMapView& view) {
  const MapSpot* spot = view.layout.spot_of(view.highlight);
  if (spot == nullptr) return;
  view.first_column = std::clamp(view.first_column, spot->column - kSlotsAcross + 1, spot->column);
  view.first_row = std::clamp(view.first_row, spot->row - kSlotsDown + 1, spot->row);
}

// The wheel pans down and up; with Shift, or when the whole map is one
// screen tall (a world laid out in a long row), across.
void pan(WorldMapView& view, int step, bool shift) {
  if (shift || view.layout.rows <= kSlotsDown) {
    view.first_column = std::clamp(view.first_column + step, 0, std::max(0, view.layout.columns - kSlotsAcross));
  } else {
    view.first_row = std::clamp(view.first_row + step, 0, std::max(0, view.layout.rows - kSlotsDown));
  }
}

void fill_row(int y, uint8_t colour) { screen_write(0, static_cast<uint8_t>(y), colour, std::string(kScreenWidth, ' ')); }

void draw_slot(const WorldMapView& view, int n, int left, int top) {
  uint8_t colour = n == view.highlight ? kHighlightColour : n == view.edited ? kEditedColour : kLabelColour;
  std::string label = std::string(1, n == view.edited ? static_cast<char>(kEditedMark) : ' ') + std::to_string(n) +
                      " " + listed_title(n, view.outlines[n].title);
  label.resize(kThumbColumns, ' ');
  screen_write(static_cast<uint8_t>(left), static_cast<uint8_t>(top), colour, label);
  if (!view.warnings[n].empty()) {
    uint8_t mark = n == view.highlight ? (kHighlightColour & 0xF0) | (kWarningColour & 0x0F) : kWarningColour;
    screen_write(static_cast<uint8_t>(left + kThumbColumns - 1), static_cast<uint8_t>(top), mark,
                 std::string(1, static_cast<char>(kWarningMark)));
  }
  // Written as text is, so that a monochrome screen shows them in its greys.
  for (int row = 0; row < kThumbRows; ++row) {
    for (int column = 0; column < kThumbColumns; ++column) {
      const ScreenCell& cell = view.thumbs[n][static_cast<size_t>(row) * kThumbColumns + column];
      char character = static_cast<char>(cell.character);
      screen_write(static_cast<uint8_t>(left + column), static_cast<uint8_t>(top + 1 + row), cell.attribute,
                   std::string_view(&character, 1));
    }
  }
}

// The text in rows of the screen's width, broken between words; the rows
// after the first are indented, so that each warning's start stands out.
std::vector<std::string> wrapped(const std::string& text) {
  constexpr size_t kIndent = 2;
  std::vector<std::string> rows;
  size_t at = 0;
  while (at < text.size()) {
    size_t room = rows.empty() ? kScreenWidth : kScreenWidth - kIndent;
    size_t end = text.size() - at <= room ? text.size() : text.rfind(' ', at + room);
    if (end == std::string::npos || end <= at) end = std::min(text.size(), at + room);
    rows.push_back((rows.empty() ? "" : std::string(kIndent, ' ')) + text.substr(at, end - at));
    at = text.find_first_not_of(' ', end);
    if (at == std::string::npos) break;
  }
  return rows;
}

// The highlighted board's warnings, each whole, in the rows below its line;
// when they do not all fit, the last row counts the ones left out.
std::vector<std::string> warning_rows(const std::vector<std::string>& warnings) {
  std::vector<std::string> rows;
  for (size_t i = 0; i < warnings.size(); ++i) {
    std::vector<std::string> more = wrapped(warnings[i]);
    size_t room = static_cast<size_t>(kWarningRows) - rows.size() - (i + 1 < warnings.size() ? 1 : 0);
    if (more.size() > room) {
      size_t left = warnings.size() - i;
      rows.push_back("... and " + std::to_string(left) + (left == 1 ? " more warning" : " more warnings"));
      return rows;
    }
    rows.insert(rows.end(), more.begin(), more.end());
  }
  return rows;
}

void draw_info(const WorldMapView& view) {
  for (int y = kInfoRow; y < kScreenHeight; ++y) fill_row(y, kInfoColour);
  std::string line = board_map_line(view.highlight, view.outlines[view.highlight]);
  screen_write(0, kInfoRow, kInfoColour, line.substr(0, kScreenWidth));
  std::vector<std::string> rows = warning_rows(view.warnings[view.highlight]);
  for (size_t i = 0; i < rows.size(); ++i) {
    screen_write(0, static_cast<uint8_t>(kInfoRow + 1 + i), kWarningColour, rows[i]);
  }
}

void draw_map(const WorldMapView& view) {
  fill_row(0, kHeadColour);
  screen_write(0, 0, kHeadColour,
               " World map   \x18\x19\x1A\x1B move   PgUp PgDn by number   Enter open   Esc back");
  for (int y = 1; y < kInfoRow; ++y) fill_row(y, 0x00);
  for (int row = 0; row < kSlotsDown; ++row) {
    for (int column = 0; column < kSlotsAcross; ++column) {
      auto found = view.board_at.find({view.first_column + column, view.first_row + row});
      if (found == view.board_at.end()) continue;
      draw_slot(view, found->second, kMapLeft + column * kSlotWidth, kMapTop + row * kSlotHeight);
    }
  }
  draw_info(view);
}

// The board whose slot holds screen cell (x, y), or -1.
int board_under(const WorldMapView& view, int x, int y) {
  if (x < kMapLeft || y < kMapTop || y >= kMapTop + kSlotsDown * kSlotHeight) return -1;
  int column = (x - kMapLeft) / kSlotWidth, row = (y - kMapTop) / kSlotHeight;
  if (column >= kSlotsAcross || (x - kMapLeft) % kSlotWidth >= kThumbColumns) return -1;
  auto found = view.board_at.find({view.first_column + column, view.first_row + row});
  return found == view.board_at.end() ? -1 : found->second;
}

}  // namespace

// ---- the loop -------------------------------------------------------------------------

namespace {

// Ticks (ten seconds) an idle map may sleep: it has nothing to animate, so
// it wakes for a key, a mouse report or a resized window.
constexpr int kIdleTicks = 182;

enum class MapStep : uint8_t { kStay, kOpen, kBack };

MapStep take_pointer(WorldMapView& view) {
  const PointerEvent& pointer = input.pointer;
  if (pointer.action == PointerAction::kWheelUp) pan(view, -1, pointer.shift);
  if (pointer.action == PointerAction::kWheelDown) pan(view, 1, pointer.shift);
  if (pointer.action != PointerAction::kPress || pointer.button != PointerButton::kLeft) return MapStep::kStay;
  int n = board_under(view, pointer.x, pointer.y);
  if (n < 0) return MapStep::kStay;
  if (n == view.highlight) return MapStep::kOpen;
  view.highlight = n;
  return MapStep::kStay;
}

MapStep take_key(WorldMapView& view) {
  KeyCode key = input.key;
  int last = static_cast<int>(view.outlines.size()) - 1;
  if (key == KEY_ESCAPE) return MapStep::kBack;
  if (key == KEY_ENTER) return MapStep::kOpen;
  if (key == KEY_UP || key == KEY_DOWN || key == KEY_LEFT || key == KEY_RIGHT) {
    view.highlight = map_neighbour(view.layout, view.highlight, key);
  } else if (key == KEY_PAGE_UP) {
    view.highlight = std::max(0, view.highlight - 1);
  } else if (key == KEY_PAGE_DOWN) {
    view.highlight = std::min(last, view.highlight + 1);
  } else {
    return MapStep::kStay;
  }
  keep_highlight_in_view(view);
  return MapStep::kStay;
}

}  // namespace

void world_map_command() {
  // A window one row short of the screen shows the map's lower rows, where
  // the highlighted board's line and warnings are, whatever row the
  // editor's cursor was on; the heading above the map is the row it gives up.
  int focus_row = video.focus_row;
  video.focus_row = kScreenHeight - 1;
  WorldMapView view = open_view();
  keep_highlight_in_view(view);
  MapStep step = MapStep::kStay;
  while (step == MapStep::kStay) {
    draw_map(view);
    if (!input_pending() && !backend->key_available()) backend->wait_for_input(kIdleTicks);
    input_update();
    step = input.pointer.action != PointerAction::kNone ? take_pointer(view) : take_key(view);
  }
  input.key = KEY_NONE;
  video.focus_row = focus_row;
  if (step == MapStep::kOpen && view.highlight != world_header.current_board) {
    change_board(static_cast<int16_t>(view.highlight));
  }
  refresh_editor_screen();
}
