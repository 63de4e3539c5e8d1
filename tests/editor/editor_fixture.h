#pragma once
// Helpers shared by the editor's tests: starting the real editor on a blank
// world the way an author does, and setting squares up directly.
#include <cstdint>
#include <string>
#include <vector>

#include "editor/editor_loop.h"
#include "editor/editor_state.h"
#include "editor/history.h"
#include "elements/catalog.h"
#include "support/harness.h"
#include "world/board_store.h"
#include "world/records.h"

// The blank world asks for a title for its first board before the first
// turn; every editor session starts by giving one.
inline void title_first_board(Script& script, const std::string& title = "Test") {
  script.type(title).key(13);
}

// For a test that sets the world up between keys, as a world could be
// loaded: the undo history starts again from the world as it now stands, so
// the setting up is neither a step nor an unmarked edit of the turn under way.
inline void take_world_as_loaded() { history_reset(); }

// Runs the editor until it returns or the script runs out.
inline RunEnd run_editor(ScreenTest& test) { return test.run([] { run_world_editor(); }); }

// A test of editor operations outside the loop: the editing catalog, the
// editor's start values, and a blank board 0 (frame, player at 30,12).
struct EditorUnit {
  ScreenTest test;
  EditorUnit() {
    use_editing_catalog();
    editor = EditorState{};
  }
};

inline Cell cell_at(int col, int row) { return board.cells[col][row]; }

// Gives actors 1 and 2 of the open board programs that bring its packed
// size to `short_by` bytes under the limit: a handful of new runs fit, not
// a line's worth.
inline void fill_programs_to_limit(uint32_t short_by) {
  uint32_t room = kMaxPackedBoardSize - packed_board_size() - short_by;
  for (int i = 1; i <= 2; ++i) {
    uint32_t length = i == 1 ? room / 2 : room - room / 2;
    board.actors[i].program = make_program(std::vector<uint8_t>(length, 'x'));
    board.actors[i].program_length = static_cast<int16_t>(length);
  }
}

// Copy slot 1 filled as if a square holding `actor` (an actor of `element`
// in `colour`, shown as `glyph`) had been picked up, and selected.
inline void select_actor_slot(uint8_t element, uint8_t colour, uint8_t glyph, const Actor& actor) {
  CopySlot& slot = slot_record(1);
  slot.holds_actor = true;
  slot.element = element;
  slot.colour = colour;
  slot.shown_char = glyph;
  slot.shown_colour = colour;
  slot.actor = actor;
  editor.pattern_index = kFirstSlotPattern;
}
