#!/usr/bin/env bash
# Windows of awkward sizes: 80 x 24, the size most terminals open at, shows
# the screen scrolled by a row so the cursor's row is in view; keys pressed
# while a smaller window shows only the size notice do nothing.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8

# ---- 80 x 24 -------------------------------------------------------------
e2e_start --size 80x24
e2e_wait_for "Video mode:"
# The configuration screen drops its blank first row.
e2e_assert_at 1 31 "<=-  Kestrelwyn  -=>"
e2e_assert_at 6 30 " Game Configuration "
e2e_screen | grep -qF "Please make this window" && e2e_fail "80 x 24 got the size notice"
e2e_keys c
e2e_wait_for "Room's Title:"
e2e_keys Yard Enter
# The cursor starts on board row 12, in the upper half: the top row shows,
# with the board's title on it.
e2e_wait_for " Yard "
e2e_assert_at 1 28 " Yard "
# Down to the last board row, in the lower half: the bottom row (the new
# board's lower wall) comes into view on the window's last row, with the
# cursor on it.
for step in 1 2 3 4 5 6 7 8 9 10 11 12 13; do e2e_keys Down; done
e2e_wait_gone " Yard "
e2e_assert_at 24 1 "▓▓▓▓▓▓▓▓▓▓"
e2e_assert_at 23 1 "▓ "
# Back up: the top row and its title return.
for step in 1 2 3 4 5 6 7 8 9 10 11 12 13; do e2e_keys Up; done
e2e_wait_for " Yard "
e2e_assert_at 1 28 " Yard "
# A text panel's window (rows 3..21) is shown whole wherever the view stands.
for step in 1 2 3 4 5 6 7 8 9 10 11 12 13; do e2e_keys Down; done
e2e_wait_gone " Yard "
# A click names the window's cell: on its row 20 while it shows the screen
# from its second row, that is the board's row 21; Space plots there.
e2e_keys -l "$(printf '\033[<0;10;20M\033[<0;10;20m')"
e2e_keys Space
e2e_assert_at 20 10 "█"
[ "$(e2e_text_at 19 10 1)" = " " ] || e2e_fail "the click landed a row above the cell clicked"
e2e_keys b
e2e_wait_for "Add new board"
# The screen's rows 3 and 21 (0-based) are the window's 3rd and 21st rows.
e2e_assert_at 3 6 "╞╤═══"
e2e_assert_at 4 24 "Switch boards"
e2e_assert_at 21 6 "╞╧═══"
e2e_keys Escape
e2e_wait_gone "Add new board"
e2e_tmux kill-server >/dev/null 2>&1

# ---- too small: keys are dropped ---------------------------------------------
e2e_start_editor Yard
e2e_tmux resize-window -t "$E2E_SESSION" -x 60 -y 20
e2e_wait_for "Please make this window"
# Unseen, these would fill the whole board and plot a line.
e2e_keys Down x S-Right S-Right S-Right
e2e_wait_keys_read
e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 25
e2e_wait_for " Yard "
e2e_wait_for "Switch boards"
for row in 5 13 20; do
  found="$(e2e_text_at "$row" 1 60)"
  case "$found" in *"█"*) e2e_fail "row $row was drawn on while only the notice showed: \"$found\"" ;; esac
done
# Keys act again once the screen is back.
e2e_keys Down Space
e2e_assert_at 13 30 "█"
exit 0
