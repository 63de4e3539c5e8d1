#include "world/actors.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "elements/catalog.h"
#include "world/torch_light.h"

namespace {

CellRedraw cell_redraw = nullptr;

// Shows a changed cell through the hook, when the program has one.
void redraw_cell(int x, int y) {
  if (cell_redraw != nullptr) cell_redraw(x, y);
}

// The highest meaningful actor index, whatever a stored board claimed.
int last_actor() { return std::clamp<int>(board.actor_count, -1, kMaxActorIndex); }

// A private copy of the template's text, program_length bytes long (padded
// with zeros, as the board packer does, should the text be shorter).
ProgramText copy_program(const Actor& templ) {
  std::vector<uint8_t> bytes(static_cast<size_t>(templ.program_length), 0);
  size_t have = std::min(bytes.size(), templ.program->size());
  std::copy_n(templ.program->begin(), have, bytes.begin());
  return make_program(std::move(bytes));
}

// The colour a placed actor's cell gets: on a floor the floor's background
// stays under the new foreground.
uint8_t placed_colour(const Cell& present, uint8_t colour) {
  if (!element_spec(present.element).floor) return colour;
  return static_cast<uint8_t>((present.colour & 0x70) + (colour & 0x0F));
}

// The colour an actor arriving from `from` shows on `to`, which held
// `to_before`: the player keeps its colour whole, others keep the
// destination's background unless it was empty.
uint8_t moved_colour(const Cell& from, const Cell& to_before) {
  if (from.element == kPlayer) return from.colour;
  if (to_before.element == kEmpty) return from.colour & 0x0F;
  return static_cast<uint8_t>((to_before.colour & 0x70) | (from.colour & 0x0F));
}

// A link after actor `removed` left the table.
int16_t renumbered_link(int16_t link, int16_t removed) {
  if (link == removed) return -1;
  return link > removed ? static_cast<int16_t>(link - 1) : link;
}

// Redraws the cells that enter or leave the torch light when the player
// steps from (ox, oy) to (nx, ny).
void redraw_light_crescents(int ox, int oy, int nx, int ny) {
  for (int x = std::max(1, nx - 11); x <= std::min(kBoardWidth, nx + 11); ++x) {
    for (int y = std::max(1, ny - 8); y <= std::min(kBoardHeight, ny + 8); ++y) {
      if (in_torch_light(x, y, ox, oy) != in_torch_light(x, y, nx, ny)) redraw_cell(x, y);
    }
  }
}

// Follows the player's move with the torch light: a single step redraws the
// crescents, any other move both whole torch areas.
void move_torch_light(int ox, int oy, int nx, int ny) {
  int dx = ox - nx;
  int dy = oy - ny;
  if (dx * dx + dy * dy == 1) {
    redraw_light_crescents(ox, oy, nx, ny);
  } else {
    for_each_torch_cell(ox, oy, redraw_cell);
    for_each_torch_cell(nx, ny, redraw_cell);
  }
}

}  // namespace

void set_cell_redraw(CellRedraw redraw) { cell_redraw = redraw; }

void add_actor(int16_t x, int16_t y, uint8_t element, uint8_t colour, int16_t cycle,
               const Actor& templ) {
  if (board.actor_count >= kActorLimit || !on_board_grid(x, y)) return;
  board.actor_count = static_cast<int16_t>(std::max<int>(board.actor_count, 0) + 1);
  Actor& actor = board.actors[board.actor_count];
  actor = templ;
  Cell& cell = board.cells[x][y];
  actor.x = static_cast<uint8_t>(x);
  actor.y = static_cast<uint8_t>(y);
  actor.cycle = cycle;
  actor.under_element = cell.element;
  actor.under_colour = cell.colour;
  actor.program_pos = 0;
  actor.program.reset();
  actor.program_length = 0;
  if (templ.program && templ.program_length > 0) {
    actor.program = copy_program(templ);
    actor.program_length = templ.program_length;
  }
  cell.colour = placed_colour(cell, colour);
  cell.element = element;
  if (y > 0) redraw_cell(x, y);
}

void release_program(int16_t i) {
  if (i < 0 || i > last_actor()) return;
  Actor& actor = board.actors[i];
  if (actor.program_length == 0) return;
  for (int j = 1; j <= last_actor(); ++j) {
    if (j != i && board.actors[j].program == actor.program) return;
  }
  actor.program.reset();
}

void remove_actor(int16_t i) {
  int last = last_actor();
  if (i < 1 || i > last) return;
  release_program(i);
  Actor& actor = board.actors[i];
  if (on_board_grid(actor.x, actor.y)) {
    board.cells[actor.x][actor.y] = Cell{actor.under_element, actor.under_colour};
  }
  if (actor.y > 0) redraw_cell(actor.x, actor.y);
  for (int j = 1; j <= last; ++j) {
    board.actors[j].link_a = renumbered_link(board.actors[j].link_a, i);
    board.actors[j].link_b = renumbered_link(board.actors[j].link_b, i);
  }
  std::move(board.actors + i + 1, board.actors + last + 1, board.actors + i);
  board.actors[last] = Actor{};  // the vacated record lets go of its text
  board.actor_count = static_cast<int16_t>(last - 1);
}

namespace {

int16_t scan_for_actor_at(int16_t x, int16_t y) {
  if (x < 0 || x > 255 || y < 0 || y > 255) return -1;
  for (int i = 0; i <= last_actor(); ++i) {
    if (board.actors[i].x == x && board.actors[i].y == y) return static_cast<int16_t>(i);
  }
  return -1;
}

// The lowest actor index on each square of the grid, while an
// ActorSquareIndex lives (indices fit a byte; kNoActor marks none).
constexpr uint8_t kNoActor = 0xFF;
static_assert(kMaxActorIndex < kNoActor);
std::array<std::array<uint8_t, kBoardHeight + 2>, kBoardWidth + 2> actor_on_square;
int square_index_users = 0;

}  // namespace

ActorSquareIndex::ActorSquareIndex() {
  if (square_index_users++ > 0) return;
  for (auto& column : actor_on_square) column.fill(kNoActor);
  for (int i = last_actor(); i >= 0; --i) {
    const Actor& actor = board.actors[i];
    if (on_board_grid(actor.x, actor.y)) actor_on_square[actor.x][actor.y] = static_cast<uint8_t>(i);
  }
}

ActorSquareIndex::~ActorSquareIndex() { --square_index_users; }

int16_t find_actor_at(int16_t x, int16_t y) {
  if (square_index_users == 0 || !on_board_grid(x, y)) return scan_for_actor_at(x, y);
  uint8_t i = actor_on_square[x][y];
  int16_t found = i == kNoActor ? int16_t{-1} : int16_t{i};
  assert(found == scan_for_actor_at(x, y) && "no actor moved while the squares were indexed");
  return found;
}

bool erase_at(int16_t x, int16_t y) {
  int16_t i = find_actor_at(x, y);
  bool vacated = i != 0;
  if (i > 0) {
    remove_actor(i);
  } else if (i < 0 && on_board_grid(x, y)) {
    Cell& cell = board.cells[x][y];
    if (!element_spec(cell.element).floor) cell.element = kEmpty;
  }
  redraw_cell(x, y);
  return vacated;
}

void move_actor(int16_t i, int16_t nx, int16_t ny) {
  if (i < 0 || i > last_actor() || !on_board_grid(nx, ny)) return;
  Actor& actor = board.actors[i];
  int ox = actor.x;
  int oy = actor.y;
  // Moving onto its own cell would make the actor cover itself.
  if (!on_board_grid(ox, oy) || (ox == nx && oy == ny)) return;
  Cell under{actor.under_element, actor.under_colour};
  Cell& from = board.cells[ox][oy];
  Cell& to = board.cells[nx][ny];
  Cell to_before = to;
  actor.under_element = to_before.element;
  actor.under_colour = to_before.colour;
  to = Cell{from.element, moved_colour(from, to_before)};
  from = under;
  actor.x = static_cast<uint8_t>(nx);
  actor.y = static_cast<uint8_t>(ny);
  redraw_cell(nx, ny);
  redraw_cell(ox, oy);
  if (i == 0 && board.settings.is_dark != 0 && world_header.torch_ticks > 0) {
    move_torch_light(ox, oy, nx, ny);
  }
}
