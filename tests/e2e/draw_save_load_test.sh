#!/usr/bin/env bash
# An author's first session: title the first board, draw a wall line with
# Shift and the arrows, save with S, quit; start again, load the world with
# L, and the line is back. The saved file is what myrtool copy writes for it.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8

e2e_start_editor Yard
# The cursor starts on the player at (30, 12): step off it, then draw four
# squares with Shift+Right. Shift+arrow plots where the cursor stood, so
# the arrival square stays empty.
e2e_keys Down
for step in 1 2 3 4 5; do e2e_keys S-Right; done
# Board squares (30..34, 13) are screen columns 30..34 of row 13 (1-based).
e2e_wait_for "█████"
e2e_assert_at 13 30 "█████"

e2e_save_world YARD
# Saved: quitting asks nothing.
e2e_keys q
e2e_wait_for "EXIT=0"
[ -s "$E2E_DIR/YARD.MYR" ] || e2e_fail "no YARD.MYR was written"

e2e_tmux kill-server >/dev/null 2>&1
# A one-board world always asks for its first board's title.
e2e_start_editor Scratch
e2e_keys l
if [ "$(e2e_wait_for_any "Save first?" "MYR Worlds")" = "Save first?" ]; then e2e_keys n; fi
e2e_wait_for "MYR Worlds"
e2e_wait_for "YARD"
e2e_keys Enter
e2e_wait_for " Yard "
e2e_assert_at 13 30 "█████"
e2e_keys q
e2e_wait_for "EXIT=0"

if [ -n "${MYRTOOL_BINARY:-}" ]; then
  "$MYRTOOL_BINARY" copy "$E2E_DIR/YARD.MYR" "$E2E_DIR/COPY.MYR" || e2e_fail "myrtool copy refused the world"
  cmp "$E2E_DIR/YARD.MYR" "$E2E_DIR/COPY.MYR" || e2e_fail "the editor's file differs from myrtool's copy"
fi
exit 0
