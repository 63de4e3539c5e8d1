#pragma once
// The undo history. Every change to the world is one step, and only changes
// are steps: the editor loop brackets each turn with history_begin_turn and
// history_end_turn, which compares the world after the turn with the world
// the history last saw. No operation records anything itself; each marks
// what it changes (mark_world_changed), and debug builds check at every turn
// that a turn that marked nothing changed nothing (editor/history_rule.h).
// A run of typing or a stroke is one step, compared once when the run ends
// (the rule is stated beside `comparison_at_end` in history.cpp).
//
// A step holds what it touched as shared handles to packed board blocks
// (a stored block's bytes never change: every pack allocates a new one), so
// a step costs the boards it changed, not a copy of the world.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input.h"

// At most this many steps, or this many bytes of boards held by steps,
// whichever comes first; the oldest step goes first.
constexpr size_t kHistoryMaxSteps = 1000;
constexpr size_t kHistoryMaxBytes = size_t{64} << 20;

// Starts a new history for the world now in memory, taken as saved when
// world_changed is false.
void history_reset();

// Before the turn reads its input, right after it has read it (the key and
// direction of the turn, before commands read further input), and after it
// has acted.
void history_begin_turn();
void history_note_turn_input();
void history_end_turn();
// Right after the turn has read its input, before it acts on it: a turn that
// does not go on with a run of typing or a stroke whose comparison waits
// brings the history up to date first.
void history_note_turn_read();
// The name of the step the turn's command makes: the command table's step
// column, passed as the command is dispatched, or a name the command gives
// from what it did (a shape by its kind and size), which replaces it. A
// step that adds or deletes boards is named by that.
void history_name_step(const std::string& name);

// Undo and redo one step; false when there is none. The world is left on the
// board that was open in the state moved to, the cursor where the change was, and
// world_changed false exactly when the world is as last saved.
bool history_undo();
bool history_redo();
// Undoes or redoes until `steps_applied` steps are applied (0: the state the
// history started from). Returns the number of steps moved.
int history_move_to(size_t steps_applied);

// What the history holds, newest last, for the history window and the tests.
// Reading changes nothing: a run whose comparison waits is named as it
// grows, and its boards' bytes are counted in history_bytes once it ends.
std::vector<std::string> history_step_names();
size_t history_steps_applied();
size_t history_bytes();
// One step as the history window lists it.
struct HistoryEntry {
  std::string name;
  int16_t board = 0;         // the board it was made on
  int16_t board_before = 0;  // the board open before it (another when it added or deleted boards)
  std::string board_title;   // the title the board had then
};
// The steps, newest last, and the number of steps applied at which the world
// is as last saved (-1: at none of them).
std::vector<HistoryEntry> history_entries();
long history_saved_at();
// The name of the step undone or redone last.
const std::string& history_last_moved_name();
