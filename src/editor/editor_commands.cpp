// The editor's command keys: one row per key (or key range) in the table at
// the end, each row naming the function that carries the command out.
#include <iterator>

#include "editor/actor_params.h"
#include "editor/board_info.h"
#include "editor/board_list.h"
#include "editor/clipboard.h"
#include "editor/copy_slots.h"
#include "editor/editor_loop.h"
#include "editor/editor_sidebar.h"
#include "editor/editor_state.h"
#include "editor/element_menus.h"
#include "editor/find.h"
#include "editor/history.h"
#include "editor/history_window.h"
#include "editor/play_test.h"
#include "editor/plotting.h"
#include "editor/shapes.h"
#include "editor/world_info.h"
#include "editor/world_map.h"
#include "elements/catalog.h"
#include "panels/debug_command.h"
#include "panels/file_lists.h"
#include "panels/help_data.h"
#include "panels/panel_files.h"
#include "panels/text_editor.h"
#include "platform/files.h"
#include "view/board_view.h"
#include "view/error_box.h"
#include "view/sidebar.h"
#include "view/text_panel.h"
#include "world/actors.h"
#include "world/board_store.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

void select_slot(KeyCode raw) {
  int digit = raw - '0';
  editor.pattern_index = static_cast<int16_t>(6 + (digit == 0 ? 10 : digit));
  show_pattern_marker();
}

void refresh_screen(KeyCode) { refresh_editor_screen(); }

void step_pattern(KeyCode raw) {
  int pattern = editor.pattern_index + (raw == 'P' ? -1 : 1);
  if (pattern < 1) pattern = kPatternLast;
  if (pattern > kPatternLast) pattern = 1;
  editor.pattern_index = static_cast<int16_t>(pattern);
  show_pattern_marker();
}

// "C" steps the background 0..7, "c" the foreground 0..15; each keeps the rest.
void step_colour(KeyCode raw) {
  int colour = editor.paint_colour;
  if (raw == 'C') {
    colour = ((colour + 16) & 0x70) | (colour & 0x8F);
  } else {
    colour = ((colour + 1) & 0x0F) | (colour & 0xF0);
  }
  editor.paint_colour = static_cast<int16_t>(colour);
  show_colour_indicator();
}

void toggle_override(KeyCode) {
  editor.override_colours = !editor.override_colours;
  show_override_indicator();
}

void load_world_command(KeyCode) {
  offer_save();
  bool loaded = input.key != KEY_ESCAPE && prompt_load_world();
  // A load that failed has put a blank world in place (new_world installs
  // the plain catalog): show that world, not the load's dissolve pattern.
  if (loaded || !editing_catalog) {
    show_loaded_world(loaded);
  } else {
    redraw_sidebar_legend();
  }
}

// A save that worked says so, naming the file as it is on disk, until the
// next key puts the legend back.
void save_world_command(KeyCode) {
  bool saved = prompt_save_world("Save world:", world_file_name);
  if (saved) world_changed = false;
  redraw_sidebar_legend();
  if (saved) {
    show_sidebar_message("Saved", resolve_file_name(world_file_name.str() + kWorldExtension));
    editor.message_shown = true;
  }
}

void clear_open_board(KeyCode) {
  if (!prompt_yes_no("Clear board? ")) {
    redraw_sidebar_legend();
    return;
  }
  for (int index = board.actor_count; index >= 1; --index) remove_actor(index);
  clear_board();
  mark_world_changed();
  refresh_editor_screen();
}

void make_new_world(KeyCode) {
  if (prompt_yes_no("Make new world? ") && input.key != KEY_ESCAPE) {
    offer_save();
    if (input.key != KEY_ESCAPE) {
      start_blank_world();
      refresh_editor_screen();
      world_changed = false;
      history_reset();
    }
  }
  redraw_sidebar_legend();
}

void request_leave(KeyCode) { editor.leave_requested = true; }

void previous_board(KeyCode) {
  if (world_header.current_board <= 0) return;
  change_board(static_cast<int16_t>(world_header.current_board - 1));
  refresh_editor_screen();
}

void next_board(KeyCode) {
  if (world_header.current_board >= board_store.last_board) return;
  change_board(static_cast<int16_t>(world_header.current_board + 1));
  refresh_editor_screen();
}

void switch_boards(KeyCode) {
  InputPauseWatch journaling(journal_open_screen);
  int chosen = pick_board("Switch boards", world_header.current_board, {.offer_add = true});
  if (panel_cancelled) {
    redraw_sidebar_legend();
    return;
  }
  if (chosen > board_store.last_board && prompt_yes_no("Add new board? ")) {
    // Marked before the title is asked for: the new board is the author's
    // work while the prompt is open. A full world adds none, and the turn
    // leaves the world as it was.
    mark_world_changed();
    create_board();
  }
  // A number above last_board (no board added) reopens the current board.
  change_board(static_cast<int16_t>(chosen));
  refresh_editor_screen();
}

// DARK and NODARK redraw the board, whose top edge covers the title.
void run_debug_command(KeyCode) {
  history_name_step("Debug: " + debug_command());
  redraw_sidebar_legend();
  show_board_title();
}

void toggle_draw_mode(KeyCode) {
  editor.entry_mode = editor.entry_mode == EntryMode::kNone ? EntryMode::kDraw : EntryMode::kNone;
  editor.draw_paused_at = BoardSquare{};
  show_mode_line();
}

void open_element_menu(KeyCode raw) { element_menu(raw - KEY_F1 + 1); }

void toggle_text_mode(KeyCode) {
  editor.entry_mode = editor.entry_mode == EntryMode::kText ? EntryMode::kNone : EntryMode::kText;
  show_mode_line();
}

void open_advanced_menu(KeyCode) { advanced_menu(); }

// Printing from the help may have left a notice in the sidebar. Help that
// cannot be found says so until the next key, naming the file most likely
// missing; `myr --help` lists the folders it is looked for in.
void show_help(KeyCode) {
  bool shown = show_file("editor.hlp", "World editor help");
  redraw_sidebar_legend();
  if (shown) return;
  if (data_index.entry_count < 0) {
    show_sidebar_notice("MYR.DAT not found", "See myr --help");
  } else {
    show_sidebar_notice("Help text", "not found!");
  }
  editor.message_shown = true;
}

void fill(KeyCode) {
  const Cell& start = board.cells[editor.cursor_col][editor.cursor_row];
  fill_region(editor.cursor_col, editor.cursor_row, RegionValue{start.element, start.colour});
}

void edit_text_file(KeyCode) {
  open_text_file();
  redraw_sidebar_legend();
}

void transfer_board(KeyCode) { import_export_board(); }

// "Object parameters", or "Program of object" when the program changed.
std::string parameters_step_name(const Actor& actor, const ProgramText& program_before) {
  std::string name = element_spec(board.cells[actor.x][actor.y].element).name.str();
  const ProgramText& program = actor.program;
  bool same_text = program == program_before || (program && program_before && *program == *program_before) ||
                   (!program && !program_before);
  if (same_text) return name + " parameters";
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "Program of " + name;
}

void enter_on_square(KeyCode) {
  int index = find_actor_at(editor.cursor_col, editor.cursor_row);
  if (index >= 0) {
    ProgramText program_before = board.actors[index].program;
    actor_parameter_screen(static_cast<int16_t>(index));
    history_name_step(parameters_step_name(board.actors[index], program_before));
    redraw_sidebar_legend();
  } else {
    capture_at_cursor();
    show_slot_row();
  }
}

// Both dialogs can change the title shown on the top row (I edits it, W
// may delete boards and reopen another), so the whole screen is refreshed
// rather than the board alone, which would leave a stale title.
void board_settings(KeyCode) {
  board_settings_dialog();
  refresh_editor_screen();
}

void world_settings(KeyCode) {
  world_settings_dialog();
  refresh_editor_screen();
}

void cut_area(KeyCode) { area_select_command(AreaTake::kCut); }
void copy_area(KeyCode) { area_select_command(AreaTake::kCopy); }
void paste_area(KeyCode) { clipboard_paste_command(); }
void undo_step(KeyCode) { undo_command(); }
void redo_step(KeyCode) { redo_command(); }
void show_history(KeyCode) { history_window(); }
void show_world_map(KeyCode) { world_map_command(); }
void play_test(KeyCode) { play_test_command(); }
void draw_shape(KeyCode) { shape_command(); }
void find_in_world_command(KeyCode) { find_command(); }

constexpr EditorCommand kEditorCommands[] = {
    {.first = '0', .last = '9', .action = select_slot},
    {.first = '`', .last = '`', .action = refresh_screen},
    {.first = 'P', .last = 'P', .action = step_pattern},
    {.first = 'C', .last = 'C', .action = step_colour},
    {.first = 'D', .last = 'D', .action = toggle_override},
    {.first = 'L', .last = 'L', .action = load_world_command},
    {.first = 'S', .last = 'S', .action = save_world_command},
    {.first = 'Z', .last = 'Z', .action = clear_open_board, .step = "Clear board"},
    {.first = 'N', .last = 'N', .action = make_new_world},
    {.first = 'Q', .last = 'Q', .action = request_leave},
    {.first = KEY_ESCAPE, .last = KEY_ESCAPE, .action = request_leave},
    {.first = KEY_PAGE_UP, .last = KEY_PAGE_UP, .action = previous_board},
    {.first = KEY_PAGE_DOWN, .last = KEY_PAGE_DOWN, .action = next_board},
    {.first = 'B', .last = 'B', .action = switch_boards},
    {.first = '?', .last = '?', .action = run_debug_command},
    {.first = KEY_TAB, .last = KEY_TAB, .action = toggle_draw_mode},
    {.first = KEY_F1, .last = KEY_F3, .action = open_element_menu},
    {.first = KEY_F4, .last = KEY_F4, .action = toggle_text_mode},
    {.first = KEY_F5, .last = KEY_F5, .action = open_advanced_menu},
    {.first = 'H', .last = 'H', .action = show_help},
    {.first = 'X', .last = 'X', .action = fill, .step = "Fill"},
    {.first = '!', .last = '!', .action = edit_text_file},
    {.first = 'T', .last = 'T', .action = transfer_board, .step = "Import board"},
    {.first = KEY_ENTER, .last = KEY_ENTER, .action = enter_on_square},
    {.first = 'I', .last = 'I', .action = board_settings, .step = "Board information"},
    {.first = 'W', .last = 'W', .action = world_settings, .step = "World information"},
    {.first = ctrl_key('X'), .last = ctrl_key('X'), .action = cut_area, .step = "Cut"},
    {.first = ctrl_key('C'), .last = ctrl_key('C'), .action = copy_area},
    {.first = ctrl_key('V'), .last = ctrl_key('V'), .action = paste_area, .step = "Paste"},
    {.first = ctrl_key('Z'), .last = ctrl_key('Z'), .action = undo_step},
    {.first = ctrl_key('Y'), .last = ctrl_key('Y'), .action = redo_step},
    {.first = 'U', .last = 'U', .action = show_history},
    {.first = 'M', .last = 'M', .action = show_world_map},
    {.first = KEY_F9, .last = KEY_F9, .action = play_test},
    {.first = 'R', .last = 'R', .action = draw_shape},
    {.first = 'F', .last = 'F', .action = find_in_world_command},
};
static_assert(std::size(kEditorCommands) == 36, "one row per command key of the editor");

}  // namespace

void dispatch_editor_command(KeyCode raw) {
  KeyCode key = key_upper(raw);
  for (const EditorCommand& command : kEditorCommands) {
    if (key >= command.first && key <= command.last) {
      if (command.step) history_name_step(command.step);
      command.action(raw);
      return;
    }
  }
}
