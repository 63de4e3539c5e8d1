#!/usr/bin/env bash
# Runs the end-to-end tests:
#   run_all.sh [--only-plain | --skip-plain] MYR_BINARY [MYRTOOL_BINARY]
# A test that must run against the plain build (it packages the build
# folder, say) carries the line "# e2e-build: plain"; the test command runs
# those against the plain build and every other test once, against the
# sanitizer build. Without an option every test runs.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
selection=all
case "${1:-}" in
  --only-plain) selection=only-plain; shift ;;
  --skip-plain) selection=skip-plain; shift ;;
esac
export MYR_BINARY="$(realpath "${1:?usage: run_all.sh [--only-plain | --skip-plain] MYR_BINARY [MYRTOOL_BINARY]}")"
if [ -n "${2:-}" ]; then export MYRTOOL_BINARY="$(realpath "$2")"; fi
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

needs_plain_build() { grep -qx '# e2e-build: plain' "$1"; }

failed=0
passed=0
for test in "$here"/*_test.sh; do
  name="$(basename "$test" .sh)"
  case "$selection" in
    only-plain) needs_plain_build "$test" || continue ;;
    skip-plain) needs_plain_build "$test" && continue ;;
  esac
  started=$SECONDS
  if bash "$test"; then
    echo "PASS $name ($((SECONDS - started)) s)"
    passed=$((passed + 1))
  else
    echo "FAIL $name ($((SECONDS - started)) s)"
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
