#!/usr/bin/env bash
# The command line as a user types it: --help, --version and a mistyped
# option answer without a terminal; `myr -c HARBOR` opens that world on its
# board without the configuration screen; a world in another folder is
# opened from within that folder.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8

# ---- without a terminal: standard input and output are not one ----
out="$("$MYR_BINARY" --help </dev/null 2>"$E2E_DIR/err")"; status=$?
[ "$status" -eq 0 ] || e2e_fail "--help ended with $status"
[ "$(printf '%s\n' "$out" | head -n 1)" = "usage: myr [OPTIONS] [WORLD]" ] || e2e_fail "--help printed: $out"
for word in --colour --mono --nosnow --version MYR_COLOR MYR_PRINTER MYR_DATA MYR_KEY_TRACE MYR.DAT; do
  printf '%s' "$out" | grep -qF -- "$word" || e2e_fail "--help does not mention $word"
done
[ ! -s "$E2E_DIR/err" ] || e2e_fail "--help wrote to standard error: $(cat "$E2E_DIR/err")"

out="$("$MYR_BINARY" --version </dev/null | cat)"; status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || e2e_fail "--version ended with $status"
[ "$out" = "myr 4.17" ] || e2e_fail "--version printed: $out"

"$MYR_BINARY" --bogus </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err"; status=$?
[ "$status" -eq 2 ] || e2e_fail "an unknown option ended with $status"
[ ! -s "$E2E_DIR/out" ] || e2e_fail "an unknown option wrote to standard output"
[ "$(wc -l <"$E2E_DIR/err")" -eq 1 ] || e2e_fail "an unknown option wrote more than one line: $(cat "$E2E_DIR/err")"
grep -qF -- "'--bogus'" "$E2E_DIR/err" && grep -qF -- "myr --help" "$E2E_DIR/err" \
  || e2e_fail "the line does not name the option and the hint: $(cat "$E2E_DIR/err")"

# ---- a world on the command line ----
# Make HARBOR.MYR the way an author does: title the first board, save, quit.
e2e_start_editor Dock
e2e_keys S
e2e_wait_for "Save world"
e2e_keys HARBOR Enter
e2e_wait_gone "Save world"
e2e_keys q
e2e_wait_for "EXIT=0"
[ -s "$E2E_DIR/HARBOR.MYR" ] || e2e_fail "no HARBOR.MYR was written"
e2e_tmux kill-server >/dev/null 2>&1

# -c answers the video question ahead: no configuration screen, no new
# board asked for; the world's board is open and nothing needs saving.
e2e_start -- -c harbor
e2e_wait_for " Dock "
e2e_screen | grep -qF "Game Configuration" && e2e_fail "the configuration screen was shown"
e2e_screen | grep -qF "Room's Title:" && e2e_fail "a new board was asked for"
# The cursor blinks over the player from the first frame on, before any key.
e2e_assert_at 12 30 "┼"
e2e_assert_at 12 30 "☻"
e2e_keys q
e2e_wait_for "EXIT=0"
e2e_tmux kill-server >/dev/null 2>&1

# A world in another folder: the editor works in that folder, so L lists
# the worlds beside it.
mkdir "$E2E_DIR/worlds"
mv "$E2E_DIR/HARBOR.MYR" "$E2E_DIR/worlds/HARBOR.MYR"
: >"$E2E_DIR/worlds/CITY.MYR"
e2e_start -- worlds/HARBOR.MYR
e2e_wait_for "Video mode:"
e2e_keys c
e2e_wait_for " Dock "
e2e_keys l
e2e_wait_for "MYR Worlds"
e2e_wait_for "CITY"
e2e_keys Escape
e2e_wait_gone "MYR Worlds"
e2e_keys q
e2e_wait_for "EXIT=0"
e2e_tmux kill-server >/dev/null 2>&1

# A world that is not there gives the error box naming it, then the blank
# world; once the editor ends, the shell keeps a line saying so.
e2e_start -- -m GONE
e2e_wait_for "Error # 2"
e2e_wait_for "File: GONE.MYR"
e2e_keys Escape
e2e_wait_for "Room's Title:"
e2e_keys Yard Enter
e2e_wait_gone "Room's Title:"
e2e_keys q
e2e_wait_for "EXIT=0"
e2e_screen | grep -qF "myr: GONE.MYR: No such file or directory (Error # 2)" \
  || e2e_fail "the shell was not told which world did not open: $(e2e_screen)"
exit 0
