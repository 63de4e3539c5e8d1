#!/usr/bin/env bash
# The world map in a real terminal: M over a world of three boards no exit
# joins (the title board and Hall in the first row, Cave below), the arrows
# move the highlight, Enter opens the highlighted board with its title on
# the top row, and a click highlights a board and a second click opens it.
# Then the status line: at 80 x 26 the row below the screen follows the
# cursor; at 80 x 25 the screen's last row is the sidebar's, as always.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8

# Sends a report as the terminal would: cell (x, y) counted from 1.
report() { e2e_keys -l "$(printf '\033[<%s;%s;%s%s' "$1" "$2" "$3" "$4")"; }

# Adds board 2, Cave, after Hall with B, and opens it.
add_cave() {
  e2e_keys B
  e2e_wait_for "Add new board"
  e2e_keys Down Down Enter
  e2e_wait_for "Add new board? "
  e2e_keys y
  e2e_wait_for "Room's Title:"
  e2e_keys Cave Enter
  e2e_wait_for " Cave "
}

e2e_start_editor Hall
add_cave

e2e_keys M
e2e_wait_for "World map"
e2e_assert_at 2 2 " 0 Title scr"
e2e_assert_at 2 15 " 1 Hall"
e2e_assert_at 7 2 "►2 Cave"
e2e_assert_at 23 1 'Board 2 "Cave"  N:- S:- W:- E:-  passages: none'
e2e_keys Up
e2e_assert_at 23 1 'Board 0 "Title screen"'
e2e_keys Right
e2e_assert_at 23 1 'Board 1 "Hall"'
e2e_keys Enter
e2e_wait_gone "World map"
e2e_assert_at 1 28 " Hall "

# A click on the title board's picture highlights it, a second opens it.
e2e_keys M
e2e_wait_for "World map"
report 0 4 4 M
report 0 4 4 m
e2e_assert_at 23 1 'Board 0 "Title screen"'
report 0 4 4 M
report 0 4 4 m
e2e_wait_gone "World map"
e2e_assert_at 1 24 " Title screen "

e2e_keys Q
e2e_wait_for "Save first?"
e2e_keys n
e2e_wait_for "EXIT=0"

e2e_tmux kill-session -t "$E2E_SESSION" >/dev/null 2>&1
e2e_start_editor Hall --size 80x26
e2e_assert_at 26 1 'Board 1 "Hall"  30,12  Player'
e2e_keys Right
e2e_assert_at 26 1 'Board 1 "Hall"  31,12  Empty '
e2e_assert_at 1 28 " Hall "  # the last row's last cell written, and nothing scrolled
e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 25
e2e_wait_until "the status line is gone" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -p -t '$E2E_SESSION' | grep -q 'Board 1'"
e2e_keys Q
e2e_wait_for "EXIT=0"

# At 80 x 24, the size most terminals open at, with the editor's cursor in
# the upper half: the map shows its lower rows, where the highlighted
# board's line and the whole of its warning are (Hall is unreachable while
# Cave, the board being edited, is the one the world would start on).
e2e_tmux kill-session -t "$E2E_SESSION" >/dev/null 2>&1
e2e_start_editor Hall --size 80x24
add_cave
e2e_keys M
e2e_wait_for "►2 Cave"
e2e_keys Up Right
e2e_assert_at 22 1 'Board 1 "Hall"  N:- S:- W:- E:-  passages: none'
e2e_assert_at 23 1 'board 1 is unreachable: no exit or passage leads to it from the title board or'
e2e_assert_at 24 1 '  the starting board (board 2)'
e2e_keys Escape
e2e_wait_gone "►2 Cave"
e2e_keys Q
e2e_wait_for "Save first?"
e2e_keys n
e2e_wait_for "EXIT=0"
exit 0
