#!/usr/bin/env bash
# Keys typed in a real terminal reach the program as the codes it tests:
# sent at the video question (which ignores them), read back from the key
# trace. Run under several terminal types, each with its own sequences.
source "$(dirname "$0")/lib.sh"

# tmux key name, then the code and Shift state the program must see.
cases=(
  "F1 187 0" "F10 196 0" "S-Up 200 1" "PPage 201 0" "NPage 209 0" "DC 211 0"
  "IC 210 0" "Left 203 0" "S-Right 205 1" "C-x 24 0" "Tab 9 0" "BSpace 8 0"
  "M-p 153 0" "z 122 0"
)

trace_lines_are() { [ "$(cat "$1" 2>/dev/null | wc -l)" -ge "$2" ]; }

for term in xterm-256color screen-256color tmux-256color linux; do
  trace="$E2E_DIR/keys-$term.log"
  e2e_tmux kill-server >/dev/null 2>&1 || true
  rm -f "$trace"
  e2e_start --term "$term" --env "MYR_KEY_TRACE=$trace"
  e2e_wait_for "Video mode:"
  expected=""
  for entry in "${cases[@]}"; do
    read -r name code shift <<<"$entry"
    e2e_keys "$name"
    expected+="key=$code shift=$shift"$'\n'
    # One key at a time, so a sequence is never split by the test itself:
    # the next is sent once the trace has this one.
    e2e_wait_until "the trace has $name" trace_lines_are "$trace" "$(printf '%s' "$expected" | wc -l)"
  done
  e2e_keys Escape
  e2e_wait_for "EXIT=0"
  expected+="key=27 shift=0"$'\n'
  got="$(cat "$trace" 2>/dev/null)"$'\n'
  if [ "$got" != "$expected" ]; then
    echo "TERM=$term: keys arrived as" >&2
    diff <(printf '%s' "$expected") <(printf '%s' "$got") >&2
    e2e_fail "keys were decoded wrongly under TERM=$term"
  fi
done
exit 0
