#!/usr/bin/env bash
# Pasting in a real terminal: tmux sends a paste inside bracketed-paste marks
# once the program has asked for them. A 60-line program (over 2,000
# characters) pasted into the program editor arrives whole; the same kind of
# paste over the board is dropped with a notice instead of running as
# commands.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8

e2e_start_editor Hall
e2e_wait_for "Switch boards"

e2e_open_new_object_program

program="$E2E_DIR/program.txt"
for n in $(seq 101 160); do printf '#say line %d of a long pasted program\n' "$n"; done > "$program"
[ "$(wc -c < "$program")" -gt 2000 ] || e2e_fail "the pasted program is shorter than 2,000 characters"
e2e_tmux load-buffer "$program"
e2e_tmux paste-buffer -p -t "$E2E_SESSION"
e2e_wait_for "#say line 160 of a long pasted program"
e2e_keys Escape
e2e_wait_for "Switch boards"

e2e_save_world TOWER
world="$E2E_DIR/TOWER.MYR"
expected="$(tr '\n' '\r' < "$program")"
grep -qaF -- "$expected" "$world" || e2e_fail "the saved program is not the 60 lines pasted"

# Over the board, S, a name and Enter would save a world under that name,
# and Q would quit.
printf 'sPASTED\nq' > "$E2E_DIR/commands.txt"
e2e_tmux load-buffer "$E2E_DIR/commands.txt"
e2e_tmux paste-buffer -p -t "$E2E_SESSION"
e2e_wait_for "Paste ignored"
e2e_assert_at 6 64 "Not typed here"
[ -e "$E2E_DIR/PASTED.MYR" ] && e2e_fail "the pasted keys saved a world"
e2e_keys Right
e2e_wait_gone "Paste ignored"

e2e_keys Q
e2e_wait_for "EXIT=0"

# The terminal is given back with bracketed paste off: a paste now reaches
# the (echoing) terminal without the marks, which would echo as "^[[200~".
# The same holds when the program is ended by a signal.
paste_after_exit() {
  printf 'after%s' "$1" > "$E2E_DIR/after.txt"
  e2e_tmux load-buffer "$E2E_DIR/after.txt"
  e2e_tmux paste-buffer -p -t "$E2E_SESSION"
  e2e_wait_for "after$1"
  e2e_screen | grep -qF "[200~" && e2e_fail "bracketed paste was left on ($1)"
  return 0
}
paste_after_exit quit

E2E_SESSION="signalled"
e2e_start_editor Hall
e2e_wait_for "Switch boards"
kill -TERM "$(e2e_program_pid)"
e2e_wait_for "EXIT="
paste_after_exit signal

# A 50 KB paste into an empty program, more than a program holds: the 655
# whole lines that fit are typed, none cut short, and the sidebar says that
# the other 345 were left out.
E2E_SESSION="long"
e2e_start_editor Hall
e2e_open_new_object_program
long="$E2E_DIR/long.txt"
for n in $(seq 1001 2000); do printf '#say line %d %s\n' "$n" "$(printf 'x%.0s' $(seq 1 34))"; done > "$long"
[ "$(wc -c < "$long")" -eq 50000 ] || e2e_fail "the long paste is $(wc -c < "$long") bytes, not 50,000"
e2e_tmux load-buffer "$long"
e2e_tmux paste-buffer -p -t "$E2E_SESSION"
e2e_wait_for "Text full: 345" 30
e2e_assert_at 6 64 "lines left out"
e2e_keys Escape
e2e_wait_for "Switch boards"
e2e_save_world LONG
kept="$(head -n 655 "$long" | tr '\n' '\r')"
grep -qaF -- "$kept" "$E2E_DIR/LONG.MYR" || e2e_fail "the saved program is not the first 655 lines, whole"
grep -qaF -- "#say line 1656" "$E2E_DIR/LONG.MYR" && e2e_fail "a part of line 656 was kept"
exit 0
