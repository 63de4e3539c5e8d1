#!/usr/bin/env bash
# The editor tour (tour.sh) under three terminal types in colour and once in
# monochrome; each run has its own tmux server and folder.
here="$(cd "$(dirname "$0")" && pwd)"
failed=0
for setup in "xterm-256color colour" "screen-256color colour" "linux colour" "xterm-256color mono"; do
  # shellcheck disable=SC2086
  bash "$here/tour.sh" $setup || { echo "tour failed: $setup" >&2; failed=1; }
done
exit "$failed"
