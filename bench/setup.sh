#!/usr/bin/env bash
# What the benchmark runner needs beside the build: tmux, jq, and a terminal
# program to stand beside the editor (vim when it can be had, else less).
# As root it installs what is missing from Debian's packages.

bench_install() {
  [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null || return 1
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@" >/dev/null 2>&1 && return 0
  apt-get update -q >/dev/null 2>&1
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@" >/dev/null 2>&1
}

# Sets BENCH_REFERENCE_PROGRAM, _ARGS, _NAME and _TEXTS (what its first
# complete frame shows). Returns 1 when a tool cannot be had.
bench_require_tools() {
  local tool
  for tool in tmux jq; do
    command -v "$tool" >/dev/null || bench_install "$tool" || {
      echo "bench/run needs $tool (apt-get install -y $tool)" >&2; return 1; }
  done
  command -v vim >/dev/null || bench_install vim || true
  if command -v vim >/dev/null; then
    BENCH_REFERENCE_PROGRAM="$(command -v vim)"
    BENCH_REFERENCE_ARGS=(-u NONE -N vimref.txt)
    BENCH_REFERENCE_NAME="vim -u NONE -N"
    BENCH_REFERENCE_TEXTS=("reference line 23" '"vimref.txt"')
  elif command -v less >/dev/null; then
    BENCH_REFERENCE_PROGRAM="$(command -v less)"
    BENCH_REFERENCE_ARGS=(vimref.txt)
    BENCH_REFERENCE_NAME="less (vim missing)"
    BENCH_REFERENCE_TEXTS=("reference line 23" "vimref.txt")
  else
    echo "bench/run needs vim or less as the reference program" >&2
    return 1
  fi
}

# The file the reference program opens: numbered lines, long enough to
# move the cursor along.
bench_make_reference_text() {
  local n
  for n in $(seq 1 40); do
    printf 'reference line %d %s\n' "$n" "$(printf 'x%.0s' $(seq 1 50))"
  done > "$1"
}
