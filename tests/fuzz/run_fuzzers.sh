#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, build-fuzz) and runs each for a
# bounded time from its seed corpus: run_fuzzers.sh ROOT [SECONDS_EACH].
# New inputs go to a scratch directory, never into the committed seeds.
# The random seed is fixed, so a run explores the same inputs first on every
# machine and a finding can be reproduced; longer runs by hand go further.
# Inputs may grow past 65500 bytes, so a board at the size limit of a stored
# board (and a world holding one) is within reach.
# Any finding (a crash, a sanitizer report, a failed check) fails the run;
# its input is left in build-fuzz/findings/ to be kept as a regression test.
set -euo pipefail
root="$(cd "${1:?usage: run_fuzzers.sh ROOT [SECONDS_EACH]}" && pwd)"
seconds="${2:-12}"
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DMYR_FUZZ=ON -DMYR_WERROR=ON -DBUILD_TESTING=OFF > /dev/null
targets=()
for source in "$root"/tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
cmake --build "$build" -j2 --target "${targets[@]}"

findings="$build/findings"
mkdir -p "$findings"
status=0
for target in "${targets[@]}"; do
  name="${target%_fuzz}"
  scratch="$(mktemp -d "${TMPDIR:-/tmp}/myr-fuzz-$name.XXXXXX")"
  seeds="$root/tests/fuzz/corpus/$name"
  mkdir -p "$seeds"
  log="$build/$name.log"
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
     "$build/$target" -seed=1 -max_len=70000 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$findings/$name-" "$scratch" "$seeds" > "$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    inputs="$(find "$scratch" -type f | wc -l)"
    echo "fuzz $name: ${runs:-?} executions, $inputs new inputs kept, no finding"
  else
    echo "fuzz $name: FINDING (see $log and $findings)"
    tail -40 "$log"
    status=1
  fi
  rm -rf "$scratch"
done
exit "$status"
