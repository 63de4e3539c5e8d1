#!/usr/bin/env bash
# Runs every end-to-end test: run_all.sh MYR_BINARY [MYRTOOL_BINARY]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export MYR_BINARY="$(realpath "${1:?usage: run_all.sh MYR_BINARY [MYRTOOL_BINARY]}")"
if [ -n "${2:-}" ]; then export MYRTOOL_BINARY="$(realpath "$2")"; fi
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

failed=0
passed=0
for test in "$here"/*_test.sh; do
  name="$(basename "$test" .sh)"
  if bash "$test"; then
    echo "PASS $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name"
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
