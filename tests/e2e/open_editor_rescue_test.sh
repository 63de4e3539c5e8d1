#!/usr/bin/env bash
# Ended while the text editor is open: what it holds is the author's work
# too. An object's program being typed goes into the object before the
# world is rescued; a text file opened with "!" is rescued beside it as
# RESCUEn.TXT, and the one line said names every file written. A world
# whose folder is gone is rescued to the home folder.
source "$(dirname "$0")/lib.sh"
: "${MYRTOOL_BINARY:?MYRTOOL_BINARY must name the built myrtool}"
export LC_ALL=C.UTF-8

end_with_sigterm() {
  local pid
  pid="$(e2e_program_pid)"
  [ -n "$pid" ] || e2e_fail "the editor is not running"
  kill -TERM "$pid"
  e2e_wait_for "EXIT=143"
}

# An object placed right of the player, its program half typed.
e2e_start_editor Hall
e2e_open_new_object_program
e2e_keys "@Guard" Enter "#end"
e2e_wait_for "#end"
end_with_sigterm
e2e_wait_for "myr: the unsaved world was saved to RESCUE1.MYR"
world="$E2E_DIR/RESCUE1.MYR"
"$MYRTOOL_BINARY" check "$world" >/dev/null 2>&1 || e2e_fail "the rescue does not pass check"
grep -qaF $'@Guard\r#end\r' "$world" || e2e_fail "the program being typed is not in the rescue"
e2e_tmux kill-session -t "$E2E_SESSION"

# A text file opened with "!" and changed, in a world with nothing unsaved.
printf 'First line\r\nSecond line\r\n' > "$E2E_DIR/NOTES.TXT"
e2e_start_editor Hall
e2e_keys "!"
e2e_wait_for "File to open?"
e2e_keys NOTES.TXT Enter
e2e_wait_for "Second line"
e2e_keys "Added "
e2e_wait_for "Added First line"
end_with_sigterm
e2e_wait_for "myr: the open text was saved to RESCUE1.TXT"
[ -e "$E2E_DIR/RESCUE2.MYR" ] && e2e_fail "a world with nothing unsaved was rescued"
printf 'Added First line\r\nSecond line\r\n' > "$E2E_DIR/expected.txt"
cmp -s "$E2E_DIR/expected.txt" "$E2E_DIR/RESCUE1.TXT" || e2e_fail "RESCUE1.TXT holds: $(cat -v "$E2E_DIR/RESCUE1.TXT")"
grep -q "First line" "$E2E_DIR/NOTES.TXT" || e2e_fail "the opened file was changed"
e2e_tmux kill-session -t "$E2E_SESSION"

# The world's folder deleted while the world is open: the rescue goes to the
# home folder, and the line names it there.
mkdir -p "$E2E_DIR/gone" "$E2E_DIR/home"
e2e_start_editor Yard
e2e_keys S
e2e_wait_for "Save world"
e2e_keys YARD Enter
e2e_wait_gone "Save world"
e2e_keys q
e2e_wait_for "EXIT=0"
e2e_tmux kill-session -t "$E2E_SESSION"
mv "$E2E_DIR/YARD.MYR" "$E2E_DIR/gone/YARD.MYR"
e2e_start --env HOME="$E2E_DIR/home" -- -c gone/YARD.MYR
e2e_wait_for " Yard "
e2e_keys Right Space Right
e2e_assert_at 12 31 "█"
rm -rf "$E2E_DIR/gone"
end_with_sigterm
told="$(e2e_tmux capture-pane -p -J -t "$E2E_SESSION" | grep -F "myr: ")"
expected="myr: the unsaved world was saved to $E2E_DIR/home/RESCUE1.MYR (the world's folder could not take it: Error # 2)"
[ "$told" = "$expected" ] || e2e_fail "the rescue said: $told"
"$MYRTOOL_BINARY" check "$E2E_DIR/home/RESCUE1.MYR" >/dev/null 2>&1 || e2e_fail "the rescue in the home folder does not pass check"
grep -qa "Yard" "$E2E_DIR/home/RESCUE1.MYR" || e2e_fail "the rescue lacks the board's title"
exit 0
