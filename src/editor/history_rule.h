#pragma once
// The undo history's one rule, checked: a turn that marked no change
// (mark_world_changed) changed nothing in the world as stored. The history
// records only what a marked turn changed, so an unmarked edit would be
// neither undone nor redone, and would ride along with whatever step came
// next. The check is on in debug builds and in the test suite; a broken rule
// stops the program with a message naming the turn's key and what changed.
#include <cstdint>
#include <string>

#include "platform/input.h"
#include "world/records.h"

enum class HistoryRuleCheck : uint8_t {
  kOff,    // release builds: no comparison at the end of a turn
  kAbort,  // compare every unmarked turn; stop on a change
};
extern HistoryRuleCheck history_rule_check;

// Headers compared as stored, less the current board and the world's name:
// opening another board is no change to the world, and saving writes the
// file's name into the header.
bool same_stored_header(const WorldHeader& a, const WorldHeader& b);

// Takes the world as it stands as the start of the turn's comparison: as a
// turn begins, and after the history itself put the world somewhere else
// (an undo, a redo, a world loaded or made anew).
void rule_check_take_start();
// What the turn changed in the world as stored since the start was taken,
// as "board 3", "the world's header" or "the number of boards"; empty when
// nothing.
std::string rule_check_change();
// Ends a turn: when the check is on and the turn marked no change, stops the
// program if the world differs from the turn's start. `key` names the turn.
void rule_check_end_turn(KeyCode key, bool marked);
