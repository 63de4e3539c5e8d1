#include "view/board_view.h"

#include <string_view>

#include "elements/catalog.h"
#include "platform/video.h"
#include "world/actors.h"
#include "world/records.h"
#include "world/torch_light.h"

namespace {

constexpr uint8_t kDarkGlyph = 176;
constexpr uint8_t kDarkColour = 0x07;
constexpr uint8_t kEmptyColour = 0x0F;
constexpr uint8_t kWhiteTextColour = 0x0F;

// One character at board cell (x, y): one write of one cell.
void write_board_char(int x, int y, uint8_t colour, uint8_t character) {
  char text = static_cast<char>(character);
  screen_write(static_cast<uint8_t>(x - 1), static_cast<uint8_t>(y - 1), colour,
               std::string_view(&text, 1));
}

// A dark board hides the cell unless the element glows, the torch reaches
// it, or the editor shows the board in full.
bool hidden_in_dark(int x, int y, uint8_t element) {
  if (board.settings.is_dark == 0 || element_spec(element).dark_visible) return false;
  if (editing_catalog) return false;
  const Actor& player = board.actors[0];
  return !(world_header.torch_ticks > 0 && in_torch_light(x, y, player.x, player.y));
}

// The attribute of a text element: white (black in monochrome) on a
// background given by the element number, kept to a byte for any number.
uint8_t text_attribute(uint8_t element) {
  int background = (element - 46) * 16;
  return static_cast<uint8_t>(video.monochrome ? background : background + 15);
}

// Calls fn(column, row) for each board position of the dissolve order.
template <typename Visit>
void for_each_dissolve_position(Visit fn) {
  uint16_t state = kDissolveStart;
  for (;;) {
    DissolveStep step = dissolve_step(state);
    if (step.column < kBoardWidth && step.row < kBoardHeight) fn(step.column, step.row);
    if (step.complete) return;
  }
}

}  // namespace

void draw_cell(int x, int y) {
  if (!on_visible_board(x, y)) return;
  Cell& cell = board.cells[x][y];
  uint8_t element = cell.element;
  if (hidden_in_dark(x, y, element)) {
    write_board_char(x, y, kDarkColour, kDarkGlyph);
  } else if (element == kEmpty) {
    write_board_char(x, y, kEmptyColour, ' ');
  } else if (element < kElementCount && element_catalog[element].has_glyph_proc &&
             element_catalog[element].glyph_proc != nullptr) {
    uint8_t character = element_catalog[element].glyph_proc(x, y);
    write_board_char(x, y, cell.colour, character);  // read after: the star changes it
  } else if (element < kTextFirst) {
    write_board_char(x, y, cell.colour, element_catalog[element].glyph);
  } else if (element == kTextWhite) {
    write_board_char(x, y, kWhiteTextColour, cell.colour);
  } else {
    write_board_char(x, y, text_attribute(element), cell.colour);
  }
}

void draw_board_ring() {
  for (int x = 1; x <= kBoardWidth; ++x) {
    draw_cell(x, 1);
    draw_cell(x, kBoardHeight);
  }
  for (int y = 1; y <= kBoardHeight; ++y) {
    draw_cell(1, y);
    draw_cell(kBoardWidth, y);
  }
}

void redraw_board() {
  ActorSquareIndex index;
  draw_board_ring();
  for_each_dissolve_position([](int column, int row) { draw_cell(column + 1, row + 1); });
}

void fill_board_dissolve(uint8_t character, uint8_t colour) {
  for_each_dissolve_position([=](int column, int row) {
    write_board_char(column + 1, row + 1, colour, character);
  });
}

DissolveStep dissolve_step(uint16_t& state) {
  bool carry = (state & 1) != 0;
  state = static_cast<uint16_t>(state >> 1);
  if (carry) state ^= 0x740;
  uint16_t position = static_cast<uint16_t>(state - 1);
  return DissolveStep{.column = static_cast<uint8_t>(position & 63),
                      .row = static_cast<uint8_t>((position >> 6) & 63),
                      .complete = state == kDissolveStart};
}

void redraw_torch_area(int x, int y) { for_each_torch_cell(x, y, draw_cell); }
