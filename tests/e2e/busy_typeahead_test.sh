#!/usr/bin/env bash
# Keys typed while the editor is busy (the error jingle's two seconds, a
# window opening) are decoded by when they were typed: an Escape and a Q
# typed apart are two keys, Escape and Q, never Alt-Q, however late the
# editor reads them. Read back from the key trace.
source "$(dirname "$0")/lib.sh"

trace="$E2E_DIR/keys.log"
trace_has() { grep -qx "$1" "$trace" 2>/dev/null; }

# Escape, then Q a moment later, as an author types them. The pause between
# the two is what is tested: it is longer than the decoder's 30 ms that
# tells a lone Escape from Alt, and shorter than the editor stays busy.
escape_then_q() {
  e2e_keys Escape
  sleep "$1"
  e2e_keys q
}

# The trace holds Escape and then Q, and no Alt-Q (144), once the editor
# has ended on the Q.
ended_or_misread() { e2e_screen | grep -qF "EXIT=0" || trace_has "key=144 shift=0"; }
expect_escape_then_q() {
  e2e_wait_until "$1: the editor ends on the Q" ended_or_misread
  trace_has "key=144 shift=0" && e2e_fail "$1: Escape and Q were read as Alt-Q: $(tr '\n' ' ' <"$trace")"
  [ "$(tail -n 2 "$trace" | tr '\n' ' ')" = "key=27 shift=0 key=113 shift=0 " ] \
    || e2e_fail "$1: the trace ends $(tail -n 2 "$trace" | tr '\n' ' ')"
}

# --- during the error jingle: a paste outside text mode is refused with it
e2e_start_editor Hall --env "MYR_KEY_TRACE=$trace" --env MYR_SOUND=off
e2e_tmux set-buffer -- "pasted"
e2e_tmux paste-buffer -p -t "$E2E_SESSION"
e2e_wait_for "Paste ignored"
escape_then_q 0.3
expect_escape_then_q "typed during the jingle"
e2e_tmux kill-server >/dev/null 2>&1
rm -f "$trace"

# --- during a window's opening: the help's frame grows for a quarter second
e2e_start_editor Hall --env "MYR_KEY_TRACE=$trace" --env MYR_SOUND=off
e2e_keys H
escape_then_q 0.1
expect_escape_then_q "typed while the help opened"
exit 0
