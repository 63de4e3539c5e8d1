#!/usr/bin/env bash
# The terminal around the program: a window too small gets a notice until it
# is resized, SIGTERM gives the terminal back, and without a terminal the
# program says so instead of drawing into a file.
source "$(dirname "$0")/lib.sh"
pane_size_is() { [ "$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{pane_width}x#{pane_height}')" = "$1" ]; }

e2e_start --term xterm --size 60x20
e2e_wait_for "Please make this window"
e2e_wait_for "at least 80 x 24 cells."
e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 25
e2e_wait_for "Video mode:"
e2e_assert_at 2 31 "<=-  Kestrelwyn  -=>"

# A bigger window shows the screen at the top left.
e2e_tmux resize-window -t "$E2E_SESSION" -x 100 -y 30
e2e_wait_until "the window is 100 x 30" pane_size_is 100x30
e2e_wait_for "Game Configuration"
e2e_assert_at 7 30 " Game Configuration "

pid="$(e2e_program_pid)"
[ -n "$pid" ] || e2e_fail "the program is not running"
kill -TERM "$pid"
e2e_wait_for "EXIT=143"
e2e_wait_for "TERMINAL=COOKED"

message="$("$MYR_BINARY" < /dev/null 2>&1 > "$E2E_DIR/out.txt")"
status=$?
[ "$status" -eq 1 ] || e2e_fail "without a terminal the exit code was $status, not 1"
case "$message" in *"runs in a terminal"*) ;; *) e2e_fail "without a terminal it said: $message" ;; esac
[ -s "$E2E_DIR/out.txt" ] && e2e_fail "without a terminal it still wrote to standard output"
exit 0
