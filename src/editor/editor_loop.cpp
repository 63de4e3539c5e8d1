// Sections: entry and exit; one turn; saving and the lock check.
#include "editor/board_list.h"

#include <string>
#include <string_view>
#include <utility>

#include "editor/clipboard.h"
#include "editor/copy_slots.h"
#include "editor/editor_loop.h"
#include "editor/editor_sidebar.h"
#include "editor/editor_state.h"
#include "editor/history.h"
#include "editor/history_window.h"
#include "editor/mouse.h"
#include "editor/plotting.h"
#include "editor/status_line.h"
#include "elements/catalog.h"
#include "panels/debug_command.h"
#include "panels/file_lists.h"
#include "panels/world_journal.h"
#include "platform/input.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "view/board_view.h"
#include "view/error_box.h"
#include "view/sidebar.h"
#include "world/board_store.h"
#include "world/journal.h"
#include "world/world.h"

namespace {

constexpr int16_t kBlinkInterval = 15;  // hundredths of a second per phase
constexpr int kBlinkPhases = 3;

// Returns why the start world did not open; empty when it did or when none
// was given.
std::string enter_editor(std::string_view start_world) {
  check_world_lock(LockCheck::kOnEntry);
  use_editing_catalog();
  editor = EditorState{};
  for (int slot = 1; slot <= kSlotCount; ++slot) clear_slot(slot, SlotClearing::kForgetOnly);
  editor.clipboard = AreaClipboard{};
  if (world_header.current_board != 0) change_board(world_header.current_board);
  refresh_editor_screen();
  // A world named at start opens as one chosen with L does, before the
  // first frame is shown; when it cannot, the blank world goes on as usual.
  std::string failure;
  if (!start_world.empty()) {
    OpenedWorld opened = open_world_path(start_world);
    show_loaded_world(opened.loaded);
    if (opened.loaded) return {};
    failure = std::move(opened.failure);
  }
  // A world never saved that a stopped session left in this folder is
  // offered before a blank one is begun.
  JournalOffered offered = begin_world_journal({}, JournalOffer::kOffer);
  if (offered.recovered) refresh_editor_screen();
  // A blank world has only its title board; editing starts on a real one.
  if (board_store.last_board == 0) {
    create_board();
    // Show the title just given, which the new board's redraw covered.
    refresh_editor_screen();
  }
  if (show_journal_offered(offered)) editor.message_shown = true;
  history_reset();
  return failure;
}

void leave_editor() {
  clear_status_line();
  // Whether saved or not, the author is done with this world's changes.
  journal_end();
  clipboard_release();
  for (int slot = 1; slot <= kSlotCount; ++slot) clear_slot(slot, SlotClearing::kRelease);
  input.key = 0;
  use_plain_catalog();
}

// The wait for a key wakes by the blink's next step: from phase 1 the one
// after it, since phase 2 shows what phase 1 did.
void announce_blink_step() { timer_announce(editor.blink_timer, kBlinkInterval, editor.blink_quiet ? 2 : 1); }

// A key wins over the blink: what it shows is kept for a whole phase from
// the key on, counted from then, so a key is never answered by nothing (a
// plot hidden at once under the cursor, a step whose cursor the next turn
// covers) until a later phase.
void restart_blink(int16_t phase) {
  editor.cursor_phase = phase;
  editor.blink_quiet = false;
  timer_restart(editor.blink_timer);
}

// Any input shows the square itself, so the square the cursor leaves (or a
// plot on the one it is on) is seen; while idle the cursor blinks, visible
// two phases out of three.
void show_cursor() {
  if (input.key != 0 || input.delta_x != 0 || input.delta_y != 0 || input.fire) {
    restart_blink(0);
    draw_cell(editor.cursor_col, editor.cursor_row);
    return;
  }
  // Phases 1 and 2 both show the cursor, so from phase 1 an idle wait may
  // sleep until phase 0 is due; the step it slept through is counted then,
  // as a test made at every tick would have counted it.
  int steps = timer_intervals_passed(editor.blink_timer, kBlinkInterval, editor.blink_quiet ? 2 : 1);
  editor.cursor_phase = static_cast<int16_t>((editor.cursor_phase + steps) % kBlinkPhases);
  editor.blink_quiet = editor.cursor_phase == 1;
  announce_blink_step();
  if (editor.cursor_phase == 0) {
    draw_cell(editor.cursor_col, editor.cursor_row);
  } else {
    draw_cursor_glyph();
  }
}

void leave_text_mode() {
  editor.entry_mode = EntryMode::kNone;
  show_mode_line();
}

// The F10 picker types the character chosen; Escape there types nothing and
// keeps the character chosen before.
void type_custom_character() {
  uint8_t before = editor.last_custom_char;
  prompt_character(PromptUse::kEdit, 63, 3, "Character?", editor.last_custom_char);
  if (input.key == KEY_ESCAPE) {
    editor.last_custom_char = before;
  } else {
    type_text_char(editor.last_custom_char);
  }
  redraw_sidebar_legend();
}

// Text mode takes every key; none of them reaches the command table. The
// keys that switch modes (Tab, F4) leave it, as the legend offers.
void handle_text_key() {
  KeyCode key = input.key;
  if (key >= 32 && key <= 127) {
    type_text_char(key);
  } else if (key == KEY_BACKSPACE) {
    int col = editor.cursor_col - 1;
    int row = editor.cursor_row;
    if (col >= 1 && square_change_fits(col, row, Cell{kEmpty, board.cells[col][row].colour}) &&
        vacate_square(col, row)) {
      --editor.cursor_col;
    }
  } else if (key == KEY_ENTER || key == KEY_ESCAPE || key == KEY_TAB || key == KEY_F4) {
    leave_text_mode();
  } else if (key == KEY_F10) {
    type_custom_character();
  } else if (key == ctrl_key('Z')) {
    // Undo and redo work while typing too: the typing so far is one step.
    undo_command();
  } else if (key == ctrl_key('Y')) {
    redo_command();
  }
  input.key = 0;
}

bool plots_instead_of_erasing(const Cell& cell) {
  if (cell.element == kEmpty || input.delta_x != 0 || input.delta_y != 0) return true;
  int slot = slot_of_pattern(editor.pattern_index);
  return element_spec(cell.element).floor && slot > 0 && slot_record(slot).holds_actor;
}

// Space or fire plots on an empty square (or while moving) and erases a
// filled one; Del deletes.
void plot_or_erase() {
  int col = editor.cursor_col;
  int row = editor.cursor_row;
  if (input.fire || input.key == ' ') {
    input.fire_held = true;
    if (plots_instead_of_erasing(board.cells[col][row])) {
      history_name_step("Plot");
      stamp_pattern(col, row);
    } else if (square_change_fits(col, row, Cell{kEmpty, board.cells[col][row].colour}) && vacate_square(col, row)) {
      history_name_step("Erase");
      board.cells[col][row].element = kEmpty;
    }
  } else if (input.key == KEY_DELETE) {
    history_name_step("Delete");
    wipe_square();
  }
}

// A step shows the cursor on its new square from the key on.
void step_cursor_showing_it() {
  int16_t col = editor.cursor_col, row = editor.cursor_row;
  step_cursor(CursorGlyph::kDraw);
  if (col != editor.cursor_col || row != editor.cursor_row) restart_blink(1);
}

// Text mode types a paste onto the board; anywhere else the editor's keys
// are commands, and a paste is dropped rather than run.
void read_editor_key() {
  // Announced before every wait, the first turn's included: a wait with no
  // timer announced sleeps until a key, and the cursor would not blink.
  announce_blink_step();
  if (editor.entry_mode == EntryMode::kText) {
    PasteTyping typing;
    input_update();
  } else {
    input_update();
  }
}

// Tells the author that a paste was dropped (here, or in a menu, a list or
// a question since the last turn), until the next key.
void tell_dropped_paste() {
  if (!input.paste_dropped) return;
  input.paste_dropped = false;
  show_sidebar_notice("Paste ignored", "Not typed here");
  editor.message_shown = true;
}

// Draw mode plots at the cursor, unless it waits on the square an undo or
// a redo left the cursor on. True when it plotted.
bool plot_in_draw_mode() {
  if (editor.entry_mode != EntryMode::kDraw) return false;
  BoardSquare& paused = editor.draw_paused_at;
  if (paused.col == editor.cursor_col && paused.row == editor.cursor_row) return false;
  paused = BoardSquare{};
  stamp_pattern(editor.cursor_col, editor.cursor_row);
  return true;
}

// The turn's drawing is done: with no key waiting behind it, its answer
// goes out now, and the history's comparison and the journal's check follow
// it, since neither draws anything. Keys typed ahead are answered together,
// by the wait after the last of them.
void present_key_answer(bool read_input) {
  if (read_input && !input_waiting()) present_progress(ProgressStep::kFirst);
}

void editor_turn() {
  keep_cursor_in_view();
  history_begin_turn();
  // The plot on the square the last move reached belongs to the stroke: it
  // is a turn of its own, as it is when the editor idles between keys, so a
  // key typed ahead after the move makes the same steps as one typed later.
  if (plot_in_draw_mode()) {
    history_end_turn();
    history_begin_turn();
  }
  read_editor_key();
  history_note_turn_read();
  editor_take_pointer();
  history_note_turn_input();
  // Taken before the commands act, which may clear the key they used.
  bool read_input = input.key != 0 || input.delta_x != 0 || input.delta_y != 0 ||
                    input.pointer.action != PointerAction::kNone;
  bool quiet = !read_input && !input_pending();
  if (editor.message_shown && input.key != 0) {
    editor.message_shown = false;
    redraw_sidebar_legend();
  }
  show_cursor();
  if (editor.entry_mode == EntryMode::kText) handle_text_key();
  plot_or_erase();
  step_cursor_showing_it();
  dispatch_editor_command(input.key);
  tell_dropped_paste();
  // Loading, a new world or a refused saved game installs the plain catalog.
  if (!editing_catalog) use_editing_catalog();
  if (editor.leave_requested) {
    offer_save();
    if (input.key == KEY_ESCAPE) {
      editor.leave_requested = false;
      redraw_sidebar_legend();
    }
  }
  show_editor_status();
  present_key_answer(read_input);
  history_end_turn();
  // The first turn without input after a key comes before the key's update
  // is shown (a wait right after keys returns at once, unpresented): the
  // screen goes out before the journal touches the disk, never behind it.
  journal_update(quiet ? JournalPace::kNow : JournalPace::kWhenDue,
                 [] { present_progress(ProgressStep::kFirst); });
  if (tell_journal_fault()) editor.message_shown = true;
}

}  // namespace

std::string run_world_editor(std::string_view start_world) {
  std::string start_failure = enter_editor(start_world);
  show_editor_status();
  do {
    editor_turn();
  } while (editor.leave_requested == false);
  leave_editor();
  return start_failure;
}

void start_blank_world() {
  unload_world();
  new_world();
  use_editing_catalog();
  journal_begin({});
}

void journal_open_screen() {
  // Every board's bytes are compared: a screen marks its change as it
  // begins it, and a prompt's value lands after that.
  if (world_changed) journal_record_now();
}

void offer_save() {
  input.key = 0;
  if (world_changed && prompt_yes_no("Save first? ") && input.key != KEY_ESCAPE) {
    if (prompt_save_world("Save world", world_file_name)) {
      world_changed = false;
    } else {
      // Going on would lose the changes the author just asked to keep.
      input.key = KEY_ESCAPE;
    }
  }
  world_header.world_name.assign(world_file_name.str());
}

void show_loaded_world(bool loaded) {
  JournalOffered offered;
  if (loaded) {
    world_changed = false;
    // What a stopped session left for this world is offered before the
    // world's own notices.
    offered = begin_world_journal(world_file_name.str() + world_file_extension, JournalOffer::kOffer);
    check_world_lock(LockCheck::kAfterLoad);
  } else {
    journal_begin({});
  }
  // Loading, or the blank world after a failed load, installs the plain
  // catalog: the editing one goes back before anything is drawn.
  if (!editing_catalog) use_editing_catalog();
  refresh_editor_screen();
  if (show_journal_offered(offered)) editor.message_shown = true;
  // Another world: the history starts again from it.
  history_reset();
}

void check_world_lock(LockCheck when) {
  bool locked = find_flag("HUSHED") >= 0;
  bool saved_game = world_header.saved_game != 0;
  if (locked || (saved_game && when == LockCheck::kAfterLoad)) {
    show_sidebar_notice("World marked as", saved_game ? " a saved game!" : "    locked!");
  }
  if (saved_game && !debug_mode) start_blank_world();
}
