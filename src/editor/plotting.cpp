// Sections: colours and vacating; stamping and erasing; text and placing;
// cursor; flood fill.
#include "editor/plotting.h"

#include <algorithm>
#include <vector>

#include "editor/copy_slots.h"
#include "editor/editor_sidebar.h"
#include "editor/editor_state.h"
#include "editor/mouse.h"
#include "elements/catalog.h"
#include "platform/input.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "view/board_view.h"
#include "view/error_box.h"
#include "view/sidebar.h"
#include "world/board_store.h"
#include "world/actors.h"
#include "world/world.h"

namespace {

Cell& square(int col, int row) { return board.cells[col][row]; }

constexpr int kJoystickStepDelayMs = 70;

}  // namespace

uint8_t placement_colour(uint8_t element) {
  uint8_t catalog_colour = element_spec(element).colour;
  if (element == kPlayer) return catalog_colour;
  if (editor.override_colours || catalog_colour == kColourPaint) {
    return static_cast<uint8_t>(editor.paint_colour & 0xFF);
  }
  if (catalog_colour == kColourWhiteOnPaint) return static_cast<uint8_t>((editor.paint_colour & 7) * 16 + 15);
  return catalog_colour;
}

bool vacate_square(int col, int row) {
  bool vacated = erase_at(col, row);
  // Refused on the player's square, which then changed in nothing.
  if (vacated) mark_world_changed();
  refresh_square_cross(col, row);
  return vacated;
}

namespace {

// Tells the author that nothing was placed: the board would be too large
// to store. The notice goes over a fresh legend (a menu may have covered the
// sidebar) and stays until the next key.
void refuse_too_large() {
  redraw_sidebar_legend();
  show_sidebar_notice("Board too large!", "Nothing placed");
  editor.message_shown = true;
}

}  // namespace

namespace {

// A changed square can split a run of like cells in three. On a board at
// the limit of what may be stored that would make it too large to store, and
// the next board change or save would stop the program: such a change is
// refused. A square changed into what it holds costs nothing.
bool change_fits(int col, int row, Cell cell) {
  Cell& target = square(col, row);
  Cell before = target;
  target = cell;
  bool fits = !board_would_overflow(0);
  target = before;
  return fits;
}

PlotOutcome vacated(int col, int row) {
  return vacate_square(col, row) ? PlotOutcome::kPlotted : PlotOutcome::kPlayersSquare;
}

PlotOutcome actor_room(int col, int row) {
  if (board.actor_count >= kActorLimit) return PlotOutcome::kActorsFull;
  // A new actor's record, and the runs its square may split off.
  if (board_would_overflow(Actor::kStoredSize + 2 * kPackedRunSize)) return PlotOutcome::kTooLarge;
  return vacated(col, row);
}

PlotOutcome player_room(int col, int row) {
  // The square left takes what the player covered and the square taken the
  // player: either may split a run.
  const Actor& player = board.actors[0];
  if (on_board_grid(player.x, player.y) && !(player.x == col && player.y == row)) {
    Cell& from = square(player.x, player.y);
    Cell& to = square(col, row);
    Cell from_before = from;
    Cell to_before = to;
    to = from_before;
    from = Cell{player.under_element, player.under_colour};
    bool fits = !board_would_overflow(0);
    from = from_before;
    to = to_before;
    if (!fits) return PlotOutcome::kTooLarge;
  }
  return vacated(col, row);
}

// Tells the author when a refusal was the board's size; the other outcomes
// need no word.
bool told(PlotOutcome outcome) {
  if (outcome == PlotOutcome::kTooLarge) refuse_too_large();
  return outcome == PlotOutcome::kPlotted;
}

}  // namespace

bool square_change_fits(int col, int row, Cell cell) {
  return told(change_fits(col, row, cell) ? PlotOutcome::kPlotted : PlotOutcome::kTooLarge);
}

bool actor_room_at(int col, int row) { return told(actor_room(col, row)); }

bool player_room_at(int col, int row) { return told(player_room(col, row)); }

namespace {

// Each placed copy of a slot's actor owns its own program, so plotting a
// slot with a long program a few times could make the board too large to
// store, and the next board change or save would stop the program. The
// copy is refused before that: its record, its text and the run its square
// may split off.
bool slot_copy_fits(const CopySlot& slot) {
  uint32_t program = slot.actor.program ? static_cast<uint32_t>(std::max<int>(slot.actor.program_length, 0)) : 0;
  return !board_would_overflow(Actor::kStoredSize + program + 2 * kPackedRunSize);
}

// A plain square becomes `cell` when it fits and the square can be cleared.
PlotOutcome plot_plain(int col, int row, Cell cell) {
  if (!change_fits(col, row, cell)) return PlotOutcome::kTooLarge;
  PlotOutcome outcome = vacated(col, row);
  if (outcome == PlotOutcome::kPlotted) square(col, row) = cell;
  return outcome;
}

PlotOutcome stamp_slot(int col, int row, const CopySlot& slot) {
  if (slot.holds_player) {
    PlotOutcome outcome = player_room(col, row);
    if (outcome == PlotOutcome::kPlotted) move_actor(0, static_cast<int16_t>(col), static_cast<int16_t>(row));
    return outcome;
  }
  if (slot.holds_actor) {
    if (!slot_copy_fits(slot)) return PlotOutcome::kTooLarge;
    PlotOutcome outcome = actor_room(col, row);
    if (outcome == PlotOutcome::kPlotted) {
      add_actor(static_cast<int16_t>(col), static_cast<int16_t>(row), slot.element, slot.colour, slot.actor.cycle,
                slot.actor);
    }
    return outcome;
  }
  return plot_plain(col, row, Cell{slot.element, slot.colour});
}

}  // namespace

PlotOutcome plot_pattern_at(int col, int row) {
  int slot = slot_of_pattern(editor.pattern_index);
  PlotOutcome outcome = PlotOutcome::kPlotted;
  if (slot == 0) {
    uint8_t element = builtin_patterns[static_cast<size_t>(editor.pattern_index - 1)];
    outcome = plot_plain(col, row, Cell{element, static_cast<uint8_t>(editor.paint_colour & 0xFF)});
  } else {
    outcome = stamp_slot(col, row, slot_record(slot));
  }
  refresh_square_cross(col, row);
  return outcome;
}

void stamp_pattern(int col, int row) { told(plot_pattern_at(col, row)); }

void wipe_square() {
  int col = editor.cursor_col;
  int row = editor.cursor_row;
  int index = find_actor_at(col, row);
  if (index > 0) {
    remove_actor(index);
    mark_world_changed();
  } else if (index < 0 && square(col, row).element != kEmpty &&
             square_change_fits(col, row, Cell{kEmpty, square(col, row).colour})) {
    square(col, row).element = kEmpty;
    mark_world_changed();
  }
  draw_cell(col, row);
}

void type_text_char(uint8_t character) {
  int background = editor.paint_colour & 7;
  uint8_t element = background == 0 ? static_cast<uint8_t>(kTextWhite) : static_cast<uint8_t>(background + 46);
  Cell typed{element, character};
  if (!square_change_fits(editor.cursor_col, editor.cursor_row, typed)) return;
  if (!vacate_square(editor.cursor_col, editor.cursor_row)) return;
  square(editor.cursor_col, editor.cursor_row) = typed;
  refresh_square_cross(editor.cursor_col, editor.cursor_row);
  input.delta_x = 1;
  input.delta_y = 0;
}

void put_plain_element(uint8_t element, uint8_t colour) {
  if (square_change_fits(editor.cursor_col, editor.cursor_row, Cell{element, colour}) &&
      vacate_square(editor.cursor_col, editor.cursor_row)) {
    set_square_and_capture(editor.cursor_col, editor.cursor_row, element, colour);
  }
}

void set_square(int col, int row, uint8_t element, uint8_t colour) {
  square(col, row) = Cell{element, colour};
  refresh_square_cross(col, row);
}

void set_square_and_capture(int col, int row, uint8_t element, uint8_t colour) {
  set_square(col, row, element, colour);
  capture_at_cursor();
  show_slot_row();
}

void refresh_square_cross(int col, int row) {
  draw_cell(col, row);
  for (int direction = 0; direction < 4; ++direction) {
    int x = col + direction_dx[direction];
    int y = row + direction_dy[direction];
    if (on_visible_board(x, y)) draw_cell(x, y);
  }
}

namespace {

int clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

void draw_cursor_glyph() {
  char glyph[1] = {static_cast<char>(kCursorGlyph)};
  screen_write(static_cast<uint8_t>(editor.cursor_col - 1), static_cast<uint8_t>(editor.cursor_row - 1),
               kCursorColour, std::string_view(glyph, 1));
}

void keep_cursor_in_view() {
  if (!pointer_drag_under_way()) video.focus_row = editor.cursor_row - 1;
}

void step_cursor(CursorGlyph glyph) {
  if (input.delta_x == 0 && input.delta_y == 0) return;
  editor.cursor_col = static_cast<int16_t>(clamp(editor.cursor_col + input.delta_x, 1, kBoardWidth));
  editor.cursor_row = static_cast<int16_t>(clamp(editor.cursor_row + input.delta_y, 1, kBoardHeight));
  keep_cursor_in_view();
  if (glyph == CursorGlyph::kDraw) draw_cursor_glyph();
  // A joystick repeats every poll; the pause keeps its steps countable.
  if (input.key == 0 && input.joystick_enabled) delay_ms(kJoystickStepDelayMs);
  input.fire_held = false;
}

namespace {

struct Position {
  int8_t col;
  int8_t row;
};

// Every square spreads only when a stamp changed it, and then queues each
// neighbour once, so no square is queued more than four times.
constexpr size_t kFillQueueCapacity = 4 * kBoardWidth * kBoardHeight + 1;

bool in_region(const Cell& cell, RegionValue value) {
  return cell.element == value.element && (value.element == kEmpty || cell.colour == value.colour);
}

void queue_matching_neighbours(std::vector<Position>& pending, Position at, RegionValue value) {
  for (int direction = 0; direction < 4; ++direction) {
    int x = at.col + direction_dx[direction];
    int y = at.row + direction_dy[direction];
    if (!on_visible_board(x, y) || !in_region(square(x, y), value)) continue;
    // A copy slot holding the player can change a square more than once;
    // the bound keeps even that fill finite.
    if (pending.size() < kFillQueueCapacity) {
      pending.push_back(Position{static_cast<int8_t>(x), static_cast<int8_t>(y)});
    }
  }
}

}  // namespace

void fill_region(int col, int row, RegionValue value) {
  std::vector<Position> pending;
  pending.reserve(kFillQueueCapacity);
  pending.push_back(Position{static_cast<int8_t>(col), static_cast<int8_t>(row)});
  for (size_t read = 0; read < pending.size(); ++read) {
    Position at = pending[read];
    Cell before = square(at.col, at.row);
    stamp_pattern(at.col, at.row);
    if (!(square(at.col, at.row) == before)) queue_matching_neighbours(pending, at, value);
  }
}
