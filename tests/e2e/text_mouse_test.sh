#!/usr/bin/env bash
# The mouse in the windows that scroll, with reports sent as the terminal
# sends them: a drag in a program longer than the window selects the lines
# the pointer passed over, and a double click in the help follows the link
# the first click selected, though that click brought it to the middle row.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8

# Sends a report as the terminal would: cell (x, y) counted from 1.
report() { e2e_keys -l "$(printf '\033[<%s;%s;%s%s' "$1" "$2" "$3" "$4")"; }

e2e_start_editor Hall
e2e_open_new_object_program
for n in $(seq 1 30); do e2e_keys "L$n" Enter; done
e2e_assert_at 14 10 "   "
for n in $(seq 1 21); do e2e_keys Up; done
# Line 10 on the cursor's row 14, so L13 shows on row 17.
e2e_assert_at 14 10 "L10"
e2e_assert_at 17 10 "L13"
report 0 11 17 M
report 32 11 18 M
report 32 11 19 M
report 0 11 19 m
e2e_keys C-x
# L13 to L15 went; the cursor is on what follows them.
e2e_assert_at 14 10 "L16"
e2e_assert_at 13 10 "L12"
e2e_keys Escape
e2e_wait_for "Switch boards"

# The help opens on its first line, the middle row (14); "!patterns" is
# line 7, six rows down.
e2e_keys h
e2e_wait_for "Patterns and copy slots"
e2e_assert_at 20 15 "Patterns and copy slots"
report 0 20 20 M
report 0 20 20 m
report 0 20 20 M
report 0 20 20 m
e2e_wait_for "six built-in patterns"
exit 0
