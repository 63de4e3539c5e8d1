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
  local tool="$1" world="$2" count="$3" i copy_ms export_ms import_ms
  for i in $(seq 1 "$count"); do
    echo "copy $(bench_tool_ms "$tool" copy "$world" COPY.MYR)"
    echo "export $(bench_tool_ms "$tool" export "$world" -o WORLD.json)"
    echo "import $(bench_tool_ms "$tool" import WORLD.json -o BACK.MYR)"
  done > text_form.txt
  cmp -s COPY.MYR BACK.MYR || e2e_fail "export and import did not give what copy writes"
  copy_ms="$(awk '$1 == "copy" { print $2 }' text_form.txt | bench_median)"
  export_ms="$(awk '$1 == "export" { print $2 }' text_form.txt | bench_median)"
  import_ms="$(awk '$1 == "import" { print $2 }' text_form.txt | bench_median)"
  bench_row "export of the 256-board world to JSON (ms, $(bench_bytes WORLD.json) bytes)" "$export_ms" \
    "myrtool copy" "$copy_ms" "<= 10x"
  bench_row "import of that JSON to a world file (ms)" "$import_ms" "myrtool copy" "$copy_ms" "<= 10x"
}
