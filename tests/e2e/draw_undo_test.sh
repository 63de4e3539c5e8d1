#!/usr/bin/env bash
# Undo in draw mode as an author meets it in a terminal, where the editor
# runs idle turns between keys: Ctrl-Z takes the stroke back and draw mode
# plots nothing more until the cursor moves, so Ctrl-Y still has the stroke
# to bring back; the sidebar goes on showing the mode.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8

# The squares right of the stroke's first one, on row 13 (the first one
# holds the blinking cursor after the undo).
stroke_rest() { [ "$(e2e_text_at 13 31 4)" = "$1" ]; }

e2e_start_editor Meadow
e2e_keys Down Tab
e2e_wait_for "Mode: Draw"
for step in 1 2 3 4; do e2e_keys Right; done
e2e_wait_until "the stroke is drawn" stroke_rest "████"
e2e_keys C-z
e2e_wait_for "Undone:"
e2e_wait_for "Plot 5 squares"
e2e_wait_until "the stroke is taken back" stroke_rest "    "
# A blink phase shows the mode word.
e2e_wait_for "Mode: Draw"
e2e_keys Tab
e2e_wait_for "Mode: None"
e2e_keys C-y
e2e_wait_for "Redone:"
e2e_wait_until "the stroke is back" stroke_rest "████"
e2e_keys q
e2e_wait_for "Save first?"
e2e_keys n
e2e_wait_for "EXIT=0"
exit 0
