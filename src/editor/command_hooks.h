#pragma once
// The editor's doors into the commands that other parts of the editor and
// the text panels provide: one function per command key, called by the
// command table. Each one that changes the world in memory must call
// mark_world_changed() (editor_state.h).
#include <cstdint>
#include <string_view>

// F1..F3: the item, creature and terrain menus (category 1..3).
void command_element_menu(int category);
// F5: the advanced menu.
void command_advanced_menu();
// Enter on a square with an actor (the player included).
void command_actor_parameters(int actor_index);
// I and W: the board and world information dialogs.
void command_board_settings();
void command_world_settings();
// B: the board list titled "Switch boards" with its "Add new board" line.
// Returns the chosen board number (last_board + 1 for "Add new board"), or
// -1 when the list was cancelled.
int command_pick_board();
// T: board import and export.
void command_transfer_board();
// L: chooses and loads a world; true when a world was loaded.
bool command_load_world();
// S and the "Save first? " answer: asks for a name and saves. True only when
// the world was written; input.key is Escape when the name was cancelled.
bool command_save_world(std::string_view title);
// H: the editor's help.
void command_help();
// !: opens a text file in the text editor.
void command_open_text_file();
// Ctrl-X and Ctrl-C: select a rectangle and cut or copy it.
void command_area_select(bool cut);
// Ctrl-V: paste the clipboard at the cursor.
void command_paste();
// ?: the debug command line.
void command_debug();
// The debug command's debug mode, which keeps a loaded saved game.
bool command_debug_mode();
// Editor exit: empties the clipboard, releasing its program copies.
void command_release_clipboard();
