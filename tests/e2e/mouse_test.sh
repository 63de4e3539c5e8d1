#!/usr/bin/env bash
# The terminal's mouse in a real terminal: the editor asks tmux for button
# tracking with extended reports, a drag across the board draws a wall line,
# a click on " S  Save" opens the save prompt, and the terminal is left with
# mouse reporting off after quitting and after SIGTERM, under the terminal
# names of xterm and of screen; the Linux console's name gets the basic
# reports its entry announces.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8

mouse_flags() { e2e_tmux display-message -p -t "$E2E_SESSION" '#{mouse_button_flag}#{mouse_sgr_flag}'; }

# Sends a report as the terminal would: cell (x, y) counted from 1.
report() { e2e_keys -l "$(printf '\033[<%s;%s;%s%s' "$1" "$2" "$3" "$4")"; }

for term in xterm-256color screen-256color; do
  e2e_tmux kill-session -t "$E2E_SESSION" >/dev/null 2>&1
  e2e_start_editor Field --term "$term"
  [ "$(mouse_flags)" = "11" ] || e2e_fail "$term: mouse reporting not asked for ($(mouse_flags))"

  # Press on board square (5, 5), one drag report at (12, 7) and one at
  # (20, 9): a gap-free line of 16 walls.
  report 0 5 5 M
  report 32 12 7 M
  report 32 20 9 M
  report 0 20 9 m
  e2e_assert_at 5 5 "██"
  e2e_assert_at 9 19 "██"
  # The cursor ends on the last wall and blinks over it: count in a phase
  # that shows the wall.
  for _ in $(seq 1 40); do
    walls="$(e2e_screen | sed -n '5,9p' | cut -c 1-60 | tr -cd '█' | wc -m)"
    [ "$walls" -eq 16 ] && break
    sleep 0.05
  done
  [ "$walls" -eq 16 ] || e2e_fail "$term: the drag drew $walls walls, not 16"

  # A click on the Save key of the legend.
  report 0 63 6 M
  report 0 63 6 m
  e2e_wait_for "Save world"
  e2e_keys Escape
  e2e_wait_gone "Save world"

  if [ "$term" = xterm-256color ]; then
    e2e_keys q
    e2e_wait_for "Save first?"
    e2e_keys n
    e2e_wait_for "EXIT=0"
  else
    kill -TERM "$(e2e_program_pid)"
    e2e_wait_for "EXIT="
  fi
  [ "$(mouse_flags)" = "00" ] || e2e_fail "$term: mouse reporting left on after the editor ended ($(mouse_flags))"
done

# At 80 x 24 the screen scrolls by a row once the cursor is in the lower
# half, but not while the button is down: a drag from board row 5 down to
# terminal row 22 ends on board row 22, a column of 18 walls.
e2e_tmux kill-session -t "$E2E_SESSION" >/dev/null 2>&1
e2e_start_editor Field --size 80x24
report 0 10 5 M
report 32 10 15 M
report 32 10 22 M
report 0 10 22 m
# The cursor, on the last square, blinks between its glyph and the wall.
for _ in $(seq 1 40); do
  walls="$(e2e_screen | grep -c '^.\{9\}[█┼]')"
  [ "$walls" -eq 18 ] && break
  sleep 0.05
done
[ "$walls" -eq 18 ] || e2e_fail "80 x 24: the drag covered $walls squares of column 10, not 18"
e2e_keys q
e2e_wait_for "Save first?"
e2e_keys n
e2e_wait_for "EXIT=0"

# The Linux console's entry is the only one of these to announce a mouse,
# by its own description: the basic reports are asked for, a click in their
# old form opens the save prompt, and they are off again after quitting.
e2e_tmux kill-session -t "$E2E_SESSION" >/dev/null 2>&1
e2e_start_editor Field --term linux
standard_flag() { e2e_tmux display-message -p -t "$E2E_SESSION" '#{mouse_standard_flag}#{mouse_button_flag}'; }
# A report in the old form: ESC [ M and three bytes, each 32 more than the
# button and the cell (counted from 1).
old_byte() { printf "\\$(printf '%03o' $((32 + $1)))"; }
old_report() { e2e_keys -l "$(printf '\033[M')$(old_byte "$1")$(old_byte "$2")$(old_byte "$3")"; }
[ "$(standard_flag)" = "10" ] || e2e_fail "linux: the basic mouse reports were not asked for ($(standard_flag))"
old_report 0 63 6
old_report 3 63 6
e2e_wait_for "Save world"
e2e_keys Escape
e2e_wait_gone "Save world"
e2e_keys q
e2e_wait_for "EXIT=0"
[ "$(standard_flag)" = "00" ] || e2e_fail "linux: mouse reporting left on after the editor ended ($(standard_flag))"

# MYR_MOUSE=0 asks for nothing.
e2e_tmux kill-session -t "$E2E_SESSION" >/dev/null 2>&1
e2e_start_editor Field --env MYR_MOUSE=0
[ "$(mouse_flags)" = "00" ] || e2e_fail "MYR_MOUSE=0 still asked for mouse reports"
exit 0
