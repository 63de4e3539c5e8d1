#pragma once
// The world editor: the program's one main loop, its entry and exit, and
// the steps shared by the commands that replace or leave the world.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/input.h"

// Runs the editor on the world in memory until the user quits; a start
// world (a path, as given on the command line) is opened on entry. Returns
// the line saying why the start world did not open, to be told once the
// terminal is given back; empty when it opened or none was given.
std::string run_world_editor(std::string_view start_world = {});
// After a load (true) or the blank world a failed one left: the locked and
// saved-game check on a loaded world, no unsaved changes, the editing
// catalog, and the whole screen drawn again.
void show_loaded_world(bool loaded);
// When the locked and saved-game check runs: as the editor is entered, or
// after a world was loaded.
enum class LockCheck : uint8_t { kOnEntry, kAfterLoad };
// The locked and saved-game check: shows the notice for a locked world (and,
// after a load, for a saved game) and replaces a saved game by a blank world
// unless debug mode is on.
void check_world_lock(LockCheck when);
// Asks "Save first? " when the world has unsaved changes and saves on yes.
// input.key is Escape afterwards when the caller must not go on: the
// question was cancelled, or the save was asked for and did not happen.
void offer_save();
// Replaces the world by a blank one, keeping the editing catalog in force.
void start_blank_world();
// The pause hook of a screen open over the board (W, I, B, a parameter
// screen: `InputPauseWatch journaling(journal_open_screen);`). Such a
// screen changes the world in place while it stays open, so a world with
// unsaved changes is journaled as it stands whenever the keys pause, as
// between the board's keys.
void journal_open_screen();

// One command of the editor's command table.
struct EditorCommand {
  KeyCode first;              // first key of the range, after upper-casing
  KeyCode last;               // last key of the range
  void (*action)(KeyCode raw);  // called with the key as typed
  // The name of the undo step the command's change makes; nullptr for a
  // command that changes nothing or names its step itself (history_name_step).
  const char* step = nullptr;
};
// Runs the command for `raw` (upper-cased for the lookup); other keys do
// nothing.
void dispatch_editor_command(KeyCode raw);
