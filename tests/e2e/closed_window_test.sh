#!/usr/bin/env bash
# Closing the terminal window with unsaved work: the editor runs from an
# interactive shell, as an author starts it, and the whole tmux session is
# killed. The shell passes a hang-up on, the kernel sends its own and the
# terminal reads as ended, all within a millisecond or so; every time, the
# rescue must be written whole, with the change in it.
source "$(dirname "$0")/lib.sh"
: "${MYRTOOL_BINARY:?MYRTOOL_BINARY must name the built myrtool}"

rounds="${CLOSED_WINDOW_ROUNDS:-20}"

# Waits until the process has ended (its shell is gone, so it may linger
# as a zombie until it is reaped); false when it still runs after 10 s.
wait_for_end() {
  local pid="$1" waited=0 state
  while state="$(ps -o stat= -p "$pid" 2>/dev/null)" && [ -n "$state" ] && [ "${state#Z}" = "$state" ]; do
    sleep 0.05
    waited=$((waited + 1))
    [ "$waited" -ge 200 ] && return 1
  done
  return 0
}

for round in $(seq 1 "$rounds"); do
  folder="$E2E_DIR/round$round"
  mkdir -p "$folder"
  E2E_SESSION="window$round"
  e2e_start_editor_in_shell "$folder" "Hall$round"
  # A step off the player, a plot and a step on: an unsaved change shows.
  e2e_keys Right Space Right
  e2e_assert_at 12 31 "█"
  pid="$(e2e_program_pid)"
  [ -n "$pid" ] || e2e_fail "round $round: the editor is not running"
  e2e_tmux kill-session -t "$E2E_SESSION"
  wait_for_end "$pid" || e2e_fail "round $round: the editor still runs 10 s after its window closed"
  rescue="$folder/RESCUE1.MYR"
  [ -s "$rescue" ] || e2e_fail "round $round: no rescue file: $(ls -la "$folder")"
  "$MYRTOOL_BINARY" check "$rescue" >/dev/null 2>&1 || e2e_fail "round $round: the rescue does not pass check"
  grep -qa "Hall$round" "$rescue" || e2e_fail "round $round: the rescue lacks the board's title"
  leftovers="$(find "$folder" -name '.*' -type f)"
  [ -z "$leftovers" ] || e2e_fail "round $round: files were left beside the rescue: $leftovers"
done
exit 0
