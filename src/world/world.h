#pragma once
// Blank worlds, unloading, whether the open world has unsaved changes, the
// world's ten named flags, and the editor's remembered actor parameters.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "elements/catalog.h"

// Per element, the parameters the parameter screen offers first.
struct RememberedParams {
  uint8_t param1 = 4;
  uint8_t param2 = 4;
  uint8_t param3 = 0;
  int16_t step_x = 0;
  int16_t step_y = -1;
};
extern std::array<RememberedParams, kElementCount> remembered_params;

// The remembered lines of the three file lists.
extern int worlds_list_position;
extern int boards_list_position;
extern int text_files_list_position;

// True while the open world holds changes not yet saved, so that quitting,
// loading or starting a new world offers to save first, and an ending from
// outside rescues it. Whoever saves or replaces the world clears it.
extern bool world_changed;
// Times the world was marked changed since the program started: a change
// happened between two readings when they differ (the undo history's test).
extern uint32_t world_change_count;
// Records that the open world now differs from what was last saved. Every
// operation that changes the world calls this.
void mark_world_changed();

void new_world();
void unload_world();
void reset_remembered_params();

// Slot 1..10 holding the name (the highest one), or -1.
int find_flag(std::string_view name);
void set_flag(std::string_view name);
void clear_flag(std::string_view name);
// The text's letters upper-cased and its digits, in order; nothing else.
std::string clean_word(std::string_view text);
void reset_list_positions();
