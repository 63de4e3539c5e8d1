#!/usr/bin/env bash
# The plain build that ./scripts/run and ./scripts/test share: a build folder
# configured by either (or by the run script of old, which left the compiler
# to CMake) is configured again without CMake throwing the build away, and
# the build's progress shows on one terminal line.
set -uo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/myr-build-scripts.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL [build_scripts_test]: $*" >&2; exit 1; }
# shellcheck source=../../scripts/plain-build.sh
source "$here/scripts/plain-build.sh" || fail "scripts/plain-build.sh cannot be read"

cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

# A folder the old run script configured: the compiler as CMake found it.
old="$work/old"
cmake -S "$here" -B "$old" -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$work/first.log" 2>&1 || fail "first configure"
compiler="$(cache_value "$old" CMAKE_CXX_COMPILER)"
configure_plain_build "$old" || fail "configure_plain_build of the old folder"
grep -qi "cache to be deleted" "$old/configure.log" && fail "the cache was thrown away: $(cat "$old/configure.log")"
[ "$(cache_value "$old" CMAKE_CXX_COMPILER)" = "$compiler" ] || fail "the compiler changed"
[ "$(cache_value "$old" MYR_WERROR)" = "ON" ] || fail "warnings are not errors in the shared build"

# A fresh folder, configured twice, as the two scripts do one after the other.
fresh="$work/fresh"
configure_plain_build "$fresh" || fail "configure_plain_build of a fresh folder"
case "$(readlink -f "$(cache_value "$fresh" CMAKE_CXX_COMPILER)")" in
  *g++*) ;;
  *) fail "the fresh build does not use g++" ;;
esac
configure_plain_build "$fresh" || fail "second configure"
grep -qi "cache to be deleted" "$fresh/configure.log" && fail "the second configure threw the cache away"

# On a terminal the progress rewrites one line and ends cleared.
cat > "$work/fake-build" <<'FAKE'
for n in 10 50 100; do
  echo "[ $n%] Building CXX object part$n.o"
  echo "a line of compiler chatter"
done
FAKE
cat > "$work/on-terminal" <<ON_TERMINAL
source "$here/scripts/plain-build.sh"
build_with_progress "$work" bash "$work/fake-build"
ON_TERMINAL
shown="$(script -qec "bash $work/on-terminal" /dev/null)" || fail "the progress build failed"
[ "$(printf '%s' "$shown" | tr -d '\r' | grep -c .)" -le 1 ] || fail "progress over several lines: $(printf '%q' "$shown")"
case "$shown" in
  *"[ 100%] Building CXX object part100.o"*) ;;
  *) fail "the last step is not shown: $(printf '%q' "$shown")" ;;
esac
case "$shown" in *chatter*) fail "compiler chatter on the progress line" ;; esac
grep -q chatter "$work/build.log" || fail "the log does not hold the whole output"

# A failing build shows all of its output.
said="$(build_with_progress "$work" bash -c 'echo "[ 10%] Building x.o"; echo "x.cpp:1: error: no"; exit 2' 2>&1)"
status=$?
[ "$status" -eq 2 ] || fail "a failed build returned $status"
case "$said" in *"x.cpp:1: error: no"*) ;; *) fail "the error is not shown: $said" ;; esac
echo "build scripts: ok"
