#!/usr/bin/env bash
# The text form figures of bench/run: export, import, check, diff and merge
# of the 256-board world beside `myrtool copy` of it (diff beside export),
# interleaved in each round so the machine's load falls on all alike, and
# the peak memory of export, import and diff beside the files' size. Needs
# lib.sh and measure.sh.
#
#   bench_text_form_rows MYRTOOL WORLD COUNT

# Milliseconds one run of MYRTOOL ARGS... takes.
bench_tool_ms() {
  local start
  start="$(bench_now_us)"
  "$@" >/dev/null || e2e_fail "$* failed"
  bench_calc "($(bench_now_us) - $start) / 1000"
  echo
}

# The same for a command whose exit status tells a result (diff's 1).
bench_tool_ms_any() {
  local start
  start="$(bench_now_us)"
  "$@" >/dev/null
  [ $? -le 1 ] || e2e_fail "$* failed"
  bench_calc "($(bench_now_us) - $start) / 1000"
  echo
}

# Writes a world like WORLD with the first square of the boards whose
# numbers are given changed (every board when none are), through its text.
bench_changed_world() {
  local tool="$1" world="$2" out="$3"
  shift 3
  "$tool" export "$world" | awk -v boards=" $* " '
    /"rows": \[/ { board++; pending = 1; print; next }
    pending { pending = 0; if (boards == "  " || index(boards, " " (board - 1) " ")) sub(/"..../, "\"1500") }
    { print }' > CHANGED.json
  "$tool" import CHANGED.json -o "$out" || e2e_fail "the changed world $out did not import"
}

# Peak resident memory of one run of ARGS... (KB).
bench_tool_peak_kb() {
  /usr/bin/time -f "%M" -o peak.txt "$@" >/dev/null 2>&1
  # A command that ends with a status of 1 (diff, when the worlds differ)
  # gets a line saying so before the figure.
  tail -n 1 peak.txt
}

bench_text_form_rows() {
  local tool="$1" world="$2" count="$3" copy_ms export_ms import_ms copy_spread export_spread import_spread
  bench_changed_world "$tool" "$world" EVERY.MYR
  bench_changed_world "$tool" "$world" OURS.MYR 3 100
  bench_changed_world "$tool" "$world" THEIRS.MYR 7 200
  for _ in $(seq 1 "$count"); do
    echo "copy $(bench_tool_ms "$tool" copy "$world" COPY.MYR)"
    echo "export $(bench_tool_ms "$tool" export "$world" -o WORLD.json)"
    echo "import $(bench_tool_ms "$tool" import WORLD.json -o BACK.MYR)"
    echo "check $(bench_tool_ms "$tool" check "$world")"
    echo "diff $(bench_tool_ms_any "$tool" diff "$world" EVERY.MYR)"
    echo "merge $(bench_tool_ms "$tool" merge "$world" OURS.MYR THEIRS.MYR -o MERGED.MYR)"
  done > text_form.txt
  cmp -s COPY.MYR BACK.MYR || e2e_fail "export and import did not give what copy writes"
  read -r copy_ms copy_spread < <(bench_stats_of text_form.txt copy 2)
  read -r export_ms export_spread < <(bench_stats_of text_form.txt export 2)
  read -r import_ms import_spread < <(bench_stats_of text_form.txt import 2)
  read -r check_ms check_spread < <(bench_stats_of text_form.txt check 2)
  read -r diff_ms diff_spread < <(bench_stats_of text_form.txt diff 2)
  read -r merge_ms merge_spread < <(bench_stats_of text_form.txt merge 2)
  local size_kb=$(($(stat -c %s "$world") / 1024))
  bench_row "export of the 256-board world to JSON (ms, $(bench_bytes WORLD.json) bytes; runs $export_spread)" \
    "$export_ms" "myrtool copy (runs $copy_spread)" "$copy_ms" "<= 4x"
  bench_row "import of that JSON to a world file (ms; runs $import_spread)" "$import_ms" \
    "myrtool copy (runs $copy_spread)" "$copy_ms" "<= 5x"
  bench_row "export peak resident memory (KB)" "$(bench_tool_peak_kb "$tool" export "$world" -o WORLD.json)" \
    "the world file (KB)" "$size_kb" "<= 3x"
  bench_row "import peak resident memory (KB)" "$(bench_tool_peak_kb "$tool" import WORLD.json -o BACK.MYR)" \
    "the world file (KB)" "$size_kb" "<= 3x"
  bench_row "check of the 256-board world (ms; runs $check_spread)" "$check_ms" \
    "myrtool copy (runs $copy_spread)" "$copy_ms" "<= 3x"
  bench_row "diff of two worlds differing on every board (ms; runs $diff_spread)" "$diff_ms" \
    "export (runs $export_spread)" "$export_ms" "<= 1x"
  bench_row "diff peak resident memory (KB)" "$(bench_tool_peak_kb "$tool" diff "$world" EVERY.MYR)" \
    "the two world files (KB)" "$((2 * size_kb))" "<= 3x"
  bench_row "merge of three worlds differing on four boards (ms; runs $merge_spread)" "$merge_ms" \
    "myrtool copy (runs $copy_spread)" "$copy_ms" "<= 3x"
}
