#include "elements/glyphs.h"

#include <algorithm>
#include <array>

#include "elements/catalog.h"
#include "world/actors.h"
#include "world/records.h"

namespace {

constexpr std::array<uint8_t, 16> kLineGlyphs = {249, 208, 210, 186, 181, 188, 187, 185,
                                                 198, 200, 201, 204, 205, 202, 203, 206};

// Indexed 1..8 by step * 2 + 3; the even entries are never chosen for a
// step of -1..1.
constexpr std::array<uint8_t, 9> kTransporterNorthSouth = {0, 94, 126, 94, 45, 118, 95, 118, 45};
constexpr std::array<uint8_t, 9> kTransporterEastWest = {0, 40, 60, 40, 179, 41, 62, 41, 179};

// True when the cell joins a line wall: another line or the board edge.
// Anything beyond the grid counts as the edge.
bool joins_line(int x, int y) {
  if (!on_board_grid(x, y)) return true;
  uint8_t element = board.cells[x][y].element;
  return element == kLine || element == kBoardEdge;
}

// The actor standing on (x, y), or null when there is none.
const Actor* actor_on(int x, int y) {
  int16_t i = find_actor_at(static_cast<int16_t>(x), static_cast<int16_t>(y));
  return i < 0 ? nullptr : &board.actors[i];
}

// A step kept to -1..1, so a stored board's odd direction still picks an
// entry of the transporter tables.
int unit_step(int16_t step) { return std::clamp<int>(step, -1, 1); }

}  // namespace

uint8_t glyph_line(int x, int y) {
  int mask = 0;
  if (joins_line(x, y - 1)) mask += 1;
  if (joins_line(x, y + 1)) mask += 2;
  if (joins_line(x - 1, y)) mask += 4;
  if (joins_line(x + 1, y)) mask += 8;
  return kLineGlyphs[mask];
}

uint8_t glyph_duplicator(int x, int y) {
  const Actor* actor = actor_on(x, y);
  if (actor == nullptr) return element_catalog[kDuplicator].glyph;
  switch (actor->param1) {
    case 2: return 249;
    case 3: return 248;
    case 4: return 'o';
    case 5: return 'O';
    default: return 250;
  }
}

uint8_t glyph_bomb(int x, int y) {
  const Actor* actor = actor_on(x, y);
  if (actor == nullptr) return element_catalog[kBomb].glyph;
  if (actor->param1 > 1) return static_cast<uint8_t>('0' + actor->param1);
  return 11;
}

uint8_t glyph_star(int x, int y) {
  if (!on_board_grid(x, y)) return 179;
  uint8_t& colour = board.cells[x][y].colour;
  colour = colour < 15 ? static_cast<uint8_t>(colour + 1) : 9;
  return 179;
}

uint8_t glyph_clockwise(int, int) { return 179; }
uint8_t glyph_counter_clockwise(int, int) { return 92; }
uint8_t glyph_blink_wall(int, int) { return 206; }
uint8_t glyph_spinning_gun(int, int) { return 24; }

uint8_t glyph_transporter(int x, int y) {
  const Actor* actor = actor_on(x, y);
  if (actor == nullptr) return element_catalog[kTransporter].glyph;
  if (actor->step_x == 0) return kTransporterNorthSouth[unit_step(actor->step_y) * 2 + 3];
  return kTransporterEastWest[unit_step(actor->step_x) * 2 + 3];
}

uint8_t glyph_object(int x, int y) {
  const Actor* actor = actor_on(x, y);
  if (actor == nullptr) return element_catalog[kObject].glyph;
  return actor->param1;
}

uint8_t glyph_pusher(int x, int y) {
  const Actor* actor = actor_on(x, y);
  if (actor == nullptr) return element_catalog[kPusher].glyph;
  if (actor->step_x == 1) return 16;
  if (actor->step_x == -1) return 17;
  if (actor->step_y == -1) return 30;
  return 31;
}
