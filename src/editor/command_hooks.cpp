#include "editor/command_hooks.h"

#include "editor/actor_params.h"
#include "editor/board_info.h"
#include "editor/board_list.h"
#include "editor/clipboard.h"
#include "editor/editor_state.h"
#include "editor/element_menus.h"
#include "editor/world_info.h"
#include "panels/debug_command.h"
#include "panels/file_lists.h"
#include "panels/text_editor.h"
#include "panels/panel_files.h"
#include "panels/text_panel.h"
#include "platform/input.h"

// FIXME: each body below is filled in by the command's own module as it
// lands; until then the key does nothing, and nothing claims it worked.

void command_element_menu(int category) { element_menu(category); }

void command_advanced_menu() { advanced_menu(); }

void command_actor_parameters(int actor_index) { actor_parameter_screen(static_cast<int16_t>(actor_index)); }

// Enter on a line other than Exit marks the world changed.
void command_board_settings() { board_settings_dialog(); }

void command_world_settings() { world_settings_dialog(); }

int command_pick_board() {
  int16_t chosen = pick_board("Switch boards", world_header.current_board, false, false, true);
  return panel_cancelled ? -1 : chosen;
}

// A board imported marks the world changed.
void command_transfer_board() { import_export_board(); }

bool command_load_world() { return prompt_load_world(); }

bool command_save_world(std::string_view title) { return prompt_save_world(title, world_file_name); }

void command_help() { show_file("editor.hlp", "World editor help"); }

void command_open_text_file() { open_text_file(); }

void command_area_select(bool cut) { area_select_command(cut); }

void command_paste() { clipboard_paste_command(); }

// A command that changes world values marks the world changed itself.
void command_debug() { debug_command(); }

bool command_debug_mode() { return debug_mode; }

void command_release_clipboard() { clipboard_release(); }
