#!/usr/bin/env bash
# Stopped from outside and continued, in an interactive shell with job
# control: the terminal is the shell's while the editor is stopped (main
# screen, cooked mode), and after fg the editor has raw mode and its screen
# back.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8

E2E_SESSION="shell"
e2e_start_editor_in_shell "$E2E_DIR" Hall
pid="$(e2e_program_pid)"
[ -n "$pid" ] || e2e_fail "the editor is not running"

kill -TSTP "$pid"
e2e_wait_for "Stopped"
e2e_wait_gone "Switch boards" 3
e2e_keys 'case "$(stty -a)" in *" icanon"*" echo "*) echo "MODE=COOK""ED";; *) echo "MODE=RA""W";; esac' Enter
e2e_wait_for "MODE=COOKED"

e2e_keys "fg" Enter
e2e_wait_for " Hall "
e2e_wait_for "Switch boards"
# Keys arrive one by one, unechoed: a step, a plot and a step show at once.
e2e_keys Right Space Right
e2e_assert_at 12 31 "█"
exit 0
