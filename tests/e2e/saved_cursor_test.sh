#!/usr/bin/env bash
# The terminal's saved cursor (ESC 7, ESC 8) belongs to the shell once the
# editor has ended. tmux keeps one for both screens, so a cursor and pen the
# editor saved on its own screen would come back where the shell restores
# its own: a shell that saved its cursor before starting the editor finds
# it, and its colours, as it left them.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8

e2e_new_session -x 80 -y 25 env TERM=xterm-256color HISTFILE=/dev/null PS1='ready$ ' bash --norc --noprofile -i
e2e_wait_for 'ready$'
# The shell saves its cursor at row 20, column 10, then starts the editor.
e2e_keys "cd $(printf '%q' "$E2E_DIR") && clear; printf '\\033[20;10H\\0337'; $(printf '%q' "$MYR_BINARY") -c" Enter
e2e_wait_for "Room's Title:"
e2e_keys Hall Enter
e2e_wait_for " Hall "
# Cursor steps to and fro: the board cursor's colours are what a terminal
# would be asked to keep.
for step in 1 2 3 4; do e2e_keys Right; e2e_wait_keys_read; e2e_keys Left; e2e_wait_keys_read; done
e2e_keys Q
e2e_wait_for 'ready$'
e2e_keys "printf '\\0338MARK'; sleep 600" Enter
e2e_wait_for MARK
e2e_assert_at 20 10 "MARK"
e2e_assert_styled 20 '^ {9}MARK'
exit 0
