#pragma once
// The ten copy slots: picking up the square under the cursor (with its actor
// and a private copy of the actor's program) and emptying a slot again.
#include <cstdint>

#include "world/records.h"

// How an emptied slot lets go of its program.
enum class SlotClearing : uint8_t {
  kRelease,     // the program is released and its length cleared
  kForgetOnly,  // the reference is dropped and the length kept: only for slots
                // that never held anything (editor start)
};
// Empties slot 1..10.
void clear_slot(int slot, SlotClearing clearing);
// Picks up the square under the cursor into slot 1..10.
void capture_into_slot(int slot);
// Picks up the cursor square into the selected slot, when a slot is selected.
void capture_at_cursor();
// A copy of every field of `source`. A program the source owns (positive
// length) is copied into a new text of that length; a shared or missing
// program leaves the copy without one.
Actor duplicate_actor(const Actor& source);
