/*
 * Picks up the square under the cursor into a slot, with the character and colour the sidebar
 * shows for it. Capturing empties the slot before filling it from the board. Actors pass through
 * duplicate_actor, so a copy never shares program text with its source.
 */
#include "editor/copy_slots.h"

#include <algorithm>

#include "editor/editor_state.h"
#include "elements/catalog.h"
#include "world/actors.h"

namespace {

// The character the sidebar shows for the square (col, row) picked up.
uint8_t shown_char_of(const Cell& cell, int col, int row) {
  const ElementSpec& spec = element_spec(cell.element);
  if (cell.element < kElementCount && spec.has_glyph_proc && spec.glyph_proc != nullptr) {
    return spec.glyph_proc(col, row);
  }
  if (cell.element < kTextFirst) return spec.glyph;
  // A text element keeps its character in the colour byte, so shown_colour_of works from the
  // element number instead.
  return cell.colour;
}

// Text shows white on its element's colour; everything else in its own.
uint8_t shown_colour_of(const Cell& cell) {
  if (cell.element < kTextFirst) return cell.colour;
  if (cell.element == kTextWhite) return 0x0F;
  // Element 48 gives 2 * 16 + 15 = 47 (0x2F): background 2 under foreground 15.
  return static_cast<uint8_t>((cell.element - 46) * 16 + 15);
}

}  // namespace

Actor duplicate_actor(const Actor& source) {
  Actor copy = source;
  copy.program.reset();
  if (source.program_length > 0 && source.program) {
    // Zero-filled to the stated length: with length 10 and 6 stored bytes, the last 4 stay zero.
    std::vector<uint8_t> text(static_cast<size_t>(source.program_length), 0);
    size_t available = std::min(text.size(), source.program->size());
    std::copy_n(source.program->begin(), available, text.begin());
    copy.program = make_program(std::move(text));
  } else {
    // Negative lengths end here too, so the copy never states a length without a program.
    copy.program_length = 0;
  }
  return copy;
}

void clear_slot(int slot, SlotClearing clearing) {
  CopySlot& record = slot_record(slot);
  record.holds_player = false;
  record.holds_actor = false;
  record.element = 0;
  record.colour = 15;
  record.shown_char = 0;
  record.shown_colour = 15;
  // The slot's program copy is reference-counted and nothing else holds it,
  // so dropping the reference releases it exactly once.
  record.actor.program.reset();
  if (clearing == SlotClearing::kRelease) record.actor.program_length = 0;
}

void capture_into_slot(int slot) {
  int col = editor.cursor_col;
  int row = editor.cursor_row;
  int index = find_actor_at(col, row);
  clear_slot(slot, SlotClearing::kRelease);
  CopySlot& record = slot_record(slot);
  const Cell& cell = board.cells[col][row];
  record.element = cell.element;
  record.colour = cell.colour;
  // Index 0 is the player, who is only flagged. Without an actor to copy, record.actor keeps older
  // fields, so test holds_actor before using it.
  record.holds_actor = index > 0;
  record.holds_player = index == 0;
  if (record.holds_actor) record.actor = duplicate_actor(board.actors[index]);
  record.shown_char = shown_char_of(cell, col, row);
  record.shown_colour = shown_colour_of(cell);
}

void capture_at_cursor() {
  int slot = slot_of_pattern(editor.pattern_index);
  if (slot > 0) capture_into_slot(slot);
}
