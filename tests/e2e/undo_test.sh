#!/usr/bin/env bash
# Undo as an author uses it in a terminal: draw and fill, Ctrl-Z takes the
# fill back, Ctrl-Y brings it again, U lists the steps, and the world saved
# after undoing and redoing is byte for byte the world saved before.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8

# Saves under the name the world already has and keeps a copy as NAME,
# once the save has written SAME.MYR anew.
save_as_copy() {
  local before
  before="$(e2e_file_id "$E2E_DIR/SAME.MYR")"
  e2e_keys s
  e2e_wait_for "Save world"
  e2e_keys Enter
  e2e_wait_gone "Save world"
  e2e_wait_gone "Saving..."
  e2e_wait_until "SAME.MYR is written" e2e_file_written "$E2E_DIR/SAME.MYR" "$before"
  cp "$E2E_DIR/SAME.MYR" "$E2E_DIR/$1.MYR"
}

e2e_start_editor Meadow
e2e_save_world SAME
cp "$E2E_DIR/SAME.MYR" "$E2E_DIR/START.MYR"

# A wall line under the player, then the fill of the board around it.
e2e_keys Down
for step in 1 2 3 4; do e2e_keys S-Right; done
e2e_assert_at 13 30 "████"
e2e_keys Up Up x
e2e_wait_for "██████████████████████████████████████████████████████████"
save_as_copy FULL

e2e_keys C-z
e2e_wait_for "Undone:"
e2e_wait_for "Fill"
e2e_wait_gone "██████████████████████████████████████████████████████████"
e2e_keys C-z
e2e_assert_at 13 31 "   "
save_as_copy BACK
cmp "$E2E_DIR/START.MYR" "$E2E_DIR/BACK.MYR" || e2e_fail "undoing both steps did not give back the saved start"

e2e_keys C-y C-y
e2e_wait_for "Redone:"
e2e_wait_for "██████████████████████████████████████████████████████████"
e2e_keys U
e2e_wait_for "History"
e2e_wait_for "Plot 4 squares"
e2e_wait_for "Start of the history"
e2e_keys Escape
e2e_wait_gone "Start of the history"
save_as_copy AGAIN
cmp "$E2E_DIR/FULL.MYR" "$E2E_DIR/AGAIN.MYR" || e2e_fail "redoing both steps did not give the filled world again"

# Saved: quitting asks nothing.
e2e_keys q
e2e_wait_for "EXIT=0"
exit 0
