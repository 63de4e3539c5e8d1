# The plain build that ./scripts/run and ./scripts/test share, sourced by
# both: one folder, one set of settings, so neither throws the other's
# build away.
#
#   configure_plain_build DIR     configures DIR (quietly; shows what failed)
#   build_with_progress DIR CMD…  runs the build command CMD…, showing its
#                                 progress on one line when standard output
#                                 is a terminal; the whole output goes to
#                                 DIR/build.log and is shown if it fails

# The compiler argument for DIR. CMake throws a whole build away when it is
# given another name for the compiler the cache holds (g++ where the cache
# says /usr/bin/c++), so the compiler is named only when the cache holds
# none or a different program.
plain_build_compiler() {
  local cached wanted
  wanted="$(command -v g++ || true)"
  cached="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$1/CMakeCache.txt" 2>/dev/null || true)"
  if [ -n "$cached" ] && [ -n "$wanted" ] && [ "$(readlink -f "$cached")" = "$(readlink -f "$wanted")" ]; then
    return 0
  fi
  echo "-DCMAKE_CXX_COMPILER=g++"
}

configure_plain_build() {
  local dir="$1" log compiler
  mkdir -p "$dir"
  log="$dir/configure.log"
  compiler="$(plain_build_compiler "$dir")"
  # shellcheck disable=SC2086  # the compiler argument is one word or none
  if ! cmake -S "$(dirname "${BASH_SOURCE[0]}")/.." -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
       $compiler -DMYR_WERROR=ON > "$log" 2>&1; then
    cat "$log" >&2
    echo "configuring the build failed (all of it is in $log)" >&2
    return 1
  fi
}

# Rewrites one line with each "[ NN%] ..." line of the build, cut to the
# terminal's width.
plain_build_progress_line() {
  local width line
  width="$(tput cols 2>/dev/null || echo 80)"
  while IFS= read -r line; do
    case "$line" in
      "["*"%]"*) printf '\r\033[K%s' "${line:0:$((width - 1))}" ;;
    esac
  done
  printf '\r\033[K'
}

build_with_progress() {
  local dir="$1" status=0
  shift
  local log="$dir/build.log"
  if [ -t 1 ]; then
    set +e
    "$@" 2>&1 | tee "$log" | plain_build_progress_line
    status="${PIPESTATUS[0]}"
    set -e
  else
    "$@" > "$log" 2>&1 || status=$?
  fi
  if [ "$status" -ne 0 ]; then
    cat "$log" >&2
    echo "the build failed (all of it is in $log)" >&2
  fi
  return "$status"
}
