#!/usr/bin/env bash
# The text form figures of bench/run: export and import of the 256-board
# world beside `myrtool copy` of it, the three interleaved in each round so
# the machine's load falls on all alike. Needs lib.sh and measure.sh.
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

bench_text_form_rows() {
  local tool="$1" world="$2" count="$3" copy_ms export_ms import_ms copy_spread export_spread import_spread
  for _ in $(seq 1 "$count"); do
    echo "copy $(bench_tool_ms "$tool" copy "$world" COPY.MYR)"
    echo "export $(bench_tool_ms "$tool" export "$world" -o WORLD.json)"
    echo "import $(bench_tool_ms "$tool" import WORLD.json -o BACK.MYR)"
  done > text_form.txt
  cmp -s COPY.MYR BACK.MYR || e2e_fail "export and import did not give what copy writes"
  read -r copy_ms copy_spread < <(bench_stats_of text_form.txt copy 2)
  read -r export_ms export_spread < <(bench_stats_of text_form.txt export 2)
  read -r import_ms import_spread < <(bench_stats_of text_form.txt import 2)
  bench_row "export of the 256-board world to JSON (ms, $(bench_bytes WORLD.json) bytes; runs $export_spread)" \
    "$export_ms" "myrtool copy (runs $copy_spread)" "$copy_ms" "<= 10x"
  bench_row "import of that JSON to a world file (ms; runs $import_spread)" "$import_ms" \
    "myrtool copy (runs $copy_spread)" "$copy_ms" "<= 10x"
}
