#!/usr/bin/env bash
# The measurements of bench/run, on top of the end-to-end library (lib.sh):
# sessions are started with e2e_start on its private tmux server.
#
# A whole-program figure is taken in rounds, the editor's measurement and
# its reference's in turn, so that a busy spell of the machine falls on
# both; it is printed as the median of the rounds with their spread.
#
#   bench_stats                          numbers in, "MEDIAN LOW-HIGH" out
#   bench_startup_interleaved COUNT      start-ups to the first frame, editor and reference in turn
#   bench_open_big_world SESSION        the editor, 256-board world BIG loaded
#   bench_tour_every_board SESSION      PgDn through every board of BIG
#   bench_start_reference SESSION       the reference program on its text
#   bench_end_session SESSION PID        ends it once its program is gone
#   bench_cpu_ns PID                    processor time of all its threads (ns)
#   bench_idle_window SECONDS PID       "% of a core, wake-ups a second" over one window
#   bench_key_repeat_cpu SESSION PID SECONDS   % of a core, Right/Left at 30 keys/s
#   bench_count_bytes_start FILE        what the editor session writes is appended to FILE
#   bench_bytes_per_action SESSION FILE IDLE_RATE COUNT GAP KEY
#   bench_click SESSION COL ROW;  bench_drag_bytes SESSION FILE IDLE_RATE COUNT ROW
#   bench_window_bytes SESSION FILE COUNT
#   bench_world_copy MYRTOOL WORLD COUNT   myrtool copy and a plain copy in turn:
#                                        "COPY COPY_SPREAD PLAIN PLAIN_SPREAD" (ms)
#   bench_micro_rows MYR_BENCH MIN_TIME    rows for the Google Benchmark figures
#   bench_row NAME MEASURED REFERENCE_NAME REFERENCE GOAL;  bench_print_table

BENCH_ROWS=()
BENCH_CLOCK_TICKS="$(getconf CLK_TCK)"

bench_now_us() { echo "${EPOCHREALTIME/./}"; }
bench_calc() { awk "BEGIN { printf \"%.1f\", $1 }"; }
bench_median() { bench_stats | cut -d' ' -f1; }
# The median of the numbers on standard input and their lowest-highest:
# "MEDIAN LOW-HIGH" ("- -" for none).
bench_stats() {
  sort -n | awk '{ v[NR] = $1 }
    END { if (!NR) { print "- -"; exit }
          print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1] "-" v[NR] }'
}
# bench_stats of field FIELD of the lines of FILE whose first word is KEY.
bench_stats_of() { awk -v key="$2" -v field="$3" '$1 == key { print $field }' "$1" | bench_stats; }

# Waits, polling often, until one capture of SESSION shows every TEXT.
bench_wait_texts() {
  local session="$1" limit_us=$(($2 * 1000000)) start screen text all
  shift 2
  start="$(bench_now_us)"
  while :; do
    screen="$(e2e_tmux capture-pane -p -t "$session" 2>/dev/null)"
    all=1
    for text in "$@"; do [[ "$screen" == *"$text"* ]] || { all=0; break; }; done
    [ "$all" -eq 1 ] && return 0
    if [ $(($(bench_now_us) - start)) -gt "$limit_us" ]; then
      E2E_SESSION="$session" e2e_fail "\"$text\" did not appear"
    fi
    sleep 0.005
  done
}

bench_start_program() {
  local which="$1" session="$2"
  if [ "$which" = myr ]; then
    E2E_SESSION="$session" e2e_start --term xterm-256color
  else
    E2E_SESSION="$session" E2E_PROGRAM="$BENCH_REFERENCE_PROGRAM" \
      e2e_start --term xterm-256color -- "${BENCH_REFERENCE_ARGS[@]}"
  fi
}

# Ends SESSION and waits (up to 10 s) for its program PID to be gone: an
# editor holding changes writes its rescue file on the hang-up, and one
# still writing when the run's folder is removed would leave the folder
# behind.
bench_end_session() {
  local session="$1" pid="$2" waited=0
  e2e_tmux kill-session -t "$session" 2>/dev/null
  while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 200 ]; do
    sleep 0.05
    waited=$((waited + 1))
  done
}

# Peak resident memory (KB) of vim holding a text file as large as FILE.
bench_vim_peak_kb() {
  local size pid
  size="$(stat -c %s "$1")"
  head -c "$size" /dev/zero | tr '\0' 'x' | fold -w 76 > same_size.txt
  e2e_tmux new-session -d -s vim_same_size -x 80 -y 25 vim -u NONE -N -n -i NONE same_size.txt || return
  sleep 1.5
  pid="$(e2e_tmux display-message -p -t vim_same_size '#{pane_pid}')"
  [ -n "$pid" ] && awk '/^VmHWM:/ {print $2}' "/proc/$pid/status"
  e2e_tmux kill-session -t vim_same_size
}

bench_startup_once() {
  local which="$1" session="start$RANDOM" start finish
  shift
  start="$(bench_now_us)"
  bench_start_program "$which" "$session"
  bench_wait_texts "$session" 30 "$@"
  finish="$(bench_now_us)"
  e2e_tmux kill-session -t "$session"
  bench_calc "($finish - $start) / 1000"
  echo
}

# COUNT start-ups of the editor and of the reference, taken in turn so that
# a busy spell of the machine falls on both: "MYR REF MYR_SPREAD REF_SPREAD",
# the medians and the lowest-highest of each.
bench_startup_interleaved() {
  local count="$1" i
  rm -f startups.txt
  for i in $(seq 1 "$count"); do
    echo "myr $(bench_startup_once myr "Video mode:" "Press ESC to abort")" >> startups.txt
    echo "ref $(bench_startup_once reference "${BENCH_REFERENCE_TEXTS[@]}")" >> startups.txt
  done
  local which median spread out=() spreads=()
  for which in myr ref; do
    read -r median spread < <(bench_stats_of startups.txt "$which" 2)
    out+=("$median")
    spreads+=("$spread")
  done
  echo "${out[*]} ${spreads[*]}"
}

bench_open_big_world() {
  local session="$1"
  bench_start_program myr "$session"
  bench_wait_texts "$session" 30 "Video mode:"
  e2e_tmux send-keys -t "$session" c
  bench_wait_texts "$session" 30 "Room's Title:"
  e2e_tmux send-keys -t "$session" -l "Bench"
  e2e_tmux send-keys -t "$session" Enter
  bench_wait_texts "$session" 30 " Bench "
  e2e_tmux send-keys -t "$session" L
  bench_wait_texts "$session" 30 "MYR Worlds" "BIG"
  e2e_tmux send-keys -t "$session" Enter
  bench_wait_texts "$session" 60 " Bench board 0 "
  E2E_SESSION="$session" e2e_wait_gone "MYR Worlds" 60
}

# Visits every board of the 256-board world open in SESSION, one PgDn at a
# time, each board's title on the screen before the next key.
bench_tour_every_board() {
  local session="$1" n
  for n in $(seq 1 255); do
    e2e_tmux send-keys -t "$session" PageDown
    bench_wait_texts "$session" 30 " Bench board $n "
  done
}

bench_start_reference() {
  bench_start_program reference "$1"
  bench_wait_texts "$1" 30 "${BENCH_REFERENCE_TEXTS[@]}"
}

# Processor time of every thread of a process in nanoseconds, from
# schedstat: a clock tick of /proc/PID/stat (10 ms) is a whole 0.1 % of a
# core over ten seconds, too coarse for an idle program. Where the kernel
# keeps no schedstat, the ticks stand in.
bench_cpu_ns() {
  if [ -r "/proc/$1/schedstat" ]; then
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f\n", n }'
  else
    awk -v hz="$BENCH_CLOCK_TICKS" '{ printf "%.0f\n", ($14 + $15) * 1e9 / hz }' "/proc/$1/stat"
  fi
}

# % of a core used since NS0 (bench_cpu_ns) and START_US (bench_now_us).
bench_cpu_percent_since() { awk "BEGIN { printf \"%.3f\", ($(bench_cpu_ns "$1") - $2) / ($(bench_now_us) - $3) / 10 }"; }

# Context switches of every thread of a process: each is a wake-up.
bench_wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/_ctxt_switches:/ { n += $2 } END { print n + 0 }'; }

# Processor use (% of a core) and wake-ups a second of PID over SECONDS:
# "CPU WAKES".
bench_idle_window() {
  local seconds="$1" pid="$2" ns0 wakes0 start elapsed cpu
  ns0="$(bench_cpu_ns "$pid")"; wakes0="$(bench_wakeups "$pid")"; start="$(bench_now_us)"
  sleep "$seconds"
  cpu="$(bench_cpu_percent_since "$pid" "$ns0" "$start")"
  elapsed=$(($(bench_now_us) - start))
  echo "$cpu $(bench_calc "($(bench_wakeups "$pid") - $wakes0) * 1000000 / $elapsed")"
}

# ROUNDS idle windows of SECONDS, the editor's (MYR_PID) and the
# reference's (REF_PID) in turn, as lines "myr CPU WAKES BYTES_A_SECOND"
# and "ref CPU WAKES"; the bytes are those the editor's session wrote to
# BYTES_FILE (bench_count_bytes_start; none, 0).
bench_idle_rounds() {
  local rounds="$1" seconds="$2" myr="$3" ref="$4" bytes_file="${5:-/dev/null}" before start figures
  for _ in $(seq "$rounds"); do
    before="$(bench_bytes "$bytes_file")"; start="$(bench_now_us)"
    figures="$(bench_idle_window "$seconds" "$myr")"
    echo "myr $figures $(bench_calc "($(bench_bytes "$bytes_file") - $before) * 1000000 / ($(bench_now_us) - $start)")"
    echo "ref $(bench_idle_window "$seconds" "$ref")"
  done
}

# The rows of the idle rounds in FILE at PLACE, beside REFERENCE_NAME:
# processor use and wake-ups.
bench_idle_rows() {
  local file="$1" place="$2" reference_name="$3" cpu_goal="$4" wakes_goal="$5" mine mine_spread ref ref_spread
  read -r mine mine_spread < <(bench_stats_of "$file" myr 2)
  read -r ref ref_spread < <(bench_stats_of "$file" ref 2)
  bench_row "idle $place: % of a core (rounds $mine_spread)" "$mine" \
    "$reference_name (rounds $ref_spread)" "$ref" "$cpu_goal"
  [ -n "$wakes_goal" ] || return 0
  read -r mine mine_spread < <(bench_stats_of "$file" myr 3)
  read -r ref ref_spread < <(bench_stats_of "$file" ref 3)
  bench_row "idle $place: wake-ups a second (rounds $mine_spread)" "$mine" \
    "$reference_name (rounds $ref_spread)" "$ref" "$wakes_goal"
}

# Ten steps right, ten left, and so on, each key at its own moment of a
# steady 30-per-second beat.
bench_key_repeat_cpu() {
  local session="$1" pid="$2" count ns0 start i key now due
  count="$(awk "BEGIN { printf \"%d\", $3 * 30 }")"
  ns0="$(bench_cpu_ns "$pid")"; start="$(bench_now_us)"
  for i in $(seq 1 "$count"); do
    if [ $(((i / 10) % 2)) -eq 0 ]; then key=Right; else key=Left; fi
    e2e_tmux send-keys -t "$session" "$key"
    now="$(bench_now_us)"; due=$((start + i * 33333))
    [ "$now" -lt "$due" ] && sleep "$(printf '0.%06d' $((due - now)))"
  done
  bench_cpu_percent_since "$pid" "$ns0" "$start"
}

bench_count_bytes_start() { e2e_tmux pipe-pane -O -t "$E2E_SESSION" "cat >> $(printf '%q' "$PWD/$1")"; }
bench_bytes() { stat -c %s "$1"; }

# Bytes per key, less what the cursor blink wrote meanwhile (IDLE_RATE a
# second). GAP seconds between keys, so that each is presented on its own.
bench_bytes_per_action() {
  local session="$1" file="$2" rate="$3" count="$4" gap="$5" key="$6" before start i
  before="$(bench_bytes "$file")"; start="$(bench_now_us)"
  for i in $(seq 1 "$count"); do
    e2e_tmux send-keys -t "$session" "$key"
    sleep "$gap"
  done
  sleep 0.5
  bench_calc "($(bench_bytes "$file") - $before - $rate * ($(bench_now_us) - $start) / 1000000) / $count"
}

# A left click at COL, ROW of the screen: on the board it moves the cursor
# there and plots nothing.
bench_click() { e2e_tmux send-keys -t "$1" -l "$(printf '\033[<0;%d;%dM\033[<0;%d;%dm' "$2" "$3" "$2" "$3")"; }

# Bytes per step of a mouse drag along ROW (a report a square), less the
# blink's bytes meanwhile. The press is at column 9 and the first step,
# which also plots the press's square, is not counted: from then on each
# step plots one square, as a Shift-arrow step from column 10 does.
bench_drag_bytes() {
  local session="$1" file="$2" rate="$3" count="$4" row="$5" before start i
  e2e_tmux send-keys -t "$session" -l "$(printf '\033[<0;9;%dM\033[<32;10;%dM' "$row" "$row")"
  sleep 0.2
  before="$(bench_bytes "$file")"; start="$(bench_now_us)"
  for i in $(seq 1 "$count"); do
    e2e_tmux send-keys -t "$session" -l "$(printf '\033[<32;%d;%dM' $((10 + i)) "$row")"
    sleep 0.05
  done
  sleep 0.5
  bench_calc "($(bench_bytes "$file") - $before - $rate * ($(bench_now_us) - $start) / 1000000) / $count"
  e2e_tmux send-keys -t "$session" -l "$(printf '\033[<0;%d;%dm' $((10 + count)) "$row")"
  sleep 0.2
}

bench_window_bytes() {
  local session="$1" file="$2" count="$3" rate="${4:-0}" before start i
  before="$(bench_bytes "$file")"; start="$(bench_now_us)"
  for i in $(seq 1 "$count"); do
    e2e_tmux send-keys -t "$session" H
    E2E_SESSION="$session" e2e_wait_for "Choose a topic" 30
    e2e_tmux send-keys -t "$session" Escape
    E2E_SESSION="$session" e2e_wait_gone "Choose a topic" 30
  done
  sleep 0.5
  bench_calc "($(bench_bytes "$file") - $before - $rate * ($(bench_now_us) - $start) / 1000000) / $count"
}

# myrtool copy loads the world and saves it again (with its flush to disk);
# the reference reads and writes the same bytes with the same flush.
bench_world_copy() {
  local tool="$1" world="$2" count="$3" i start
  for i in $(seq 1 "$count"); do
    start="$(bench_now_us)"
    "$tool" copy "$world" COPY.MYR >/dev/null || e2e_fail "myrtool copy failed"
    echo "tool $(bench_calc "($(bench_now_us) - $start) / 1000")"
    start="$(bench_now_us)"
    dd if="$world" of=PLAIN.MYR bs=1M conv=fsync status=none || e2e_fail "the plain copy failed"
    echo "plain $(bench_calc "($(bench_now_us) - $start) / 1000")"
  done > copies.txt
  echo "$(bench_stats_of copies.txt tool 2) $(bench_stats_of copies.txt plain 2)"
}

# Each row: figure | benchmark | its reference benchmark | goal on the ratio
# (Nx) or on the measured microseconds.
BENCH_MICRO_PAIRS=(
  "pack + unpack, worst-case board (us)|pack_unpack/worst_case|memcpy_reference/worst_case|<= 10x"
  "pack + unpack, typical board (us)|pack_unpack/typical|memcpy_reference/typical|-"
  "redraw of a busy board (us)|redraw_busy_board|reference_plain_cell_stores|-"
  "board change: pack, unpack, redraw (us)|board_change|board_change_memcpy_reference|<= 16000"
  "board change, two full-size boards: pack, unpack, redraw, present in 256 colours (us)|board_change_full_size|full_repaint/1|-"
  "world load, 256 boards (us)|BM_LoadWorld|BM_PlainRead|<= 3x"
  "world save, 256 boards (us)|BM_SaveWorld|BM_PlainWrite|<= 3x"
  "full repaint, 256 colours (us)|full_repaint/1|presenter_memcpy_reference|-"
  "board deletion, 256-board world (us)|remove_board_of_256|pack_unpack_256_times|<= 50000"
  "mouse-drag step on a busy board (us)|mouse_drag_step|shift_arrow_step|<= 1x"
  "filled box of the whole busy board (us)|filled_box_whole_board|plot_one_square|<= 10000"
  "find of a common element, 256 full boards (us)|find_common_element_256|plot_one_square|<= 50000"
  "one second of a tone rendered (us; /10000 = % of a core)|one_second_of_tone|one_second_fill_reference|<= 20000"
  "PNG of one noisy board (us)|BM_RenderBoardPng/0|BM_RawBoardBytes|<= 3x"
  "PNG of one sparse board (us)|BM_RenderBoardPng/1|BM_RawBoardBytes|<= 3x"
  "PNG map of 256 noisy boards, scale 1 (us)|BM_RenderMapPng/1/0|BM_RawMapBytes/1|<= 3x"
  "PNG map of 256 noisy boards, scale 4 (us)|BM_RenderMapPng/4/0|BM_RawMapBytes/4|<= 3x"
  "PNG map of 256 sparse boards, scale 1 (us)|BM_RenderMapPng/1/1|BM_RawMapBytes/1|<= 3x"
  "PNG map of 256 sparse boards, scale 4 (us)|BM_RenderMapPng/4/1|BM_RawMapBytes/4|<= 3x"
  "journal record of a one-square plot, busy board of 256 (us)|journal_record_one_square_plot|journal_record_reference_copy|-"
  "journal flush of that record, on its worker (us)|journal_flush_one_plot/1/iterations:50|journal_flush_one_plot/0/iterations:50|<= 1.5x"
)

bench_micro_value() { awk -F'\t' -v name="$2" -v column="$3" '$1 == name { print $column }' "$1"; }

bench_micro_rows() {
  local tool="$1" min_time="$2" figures=micro.tsv pair name bench reference goal used="" line
  "$tool" --benchmark_min_time="$min_time" --benchmark_format=json > micro.json 2>/dev/null \
    || e2e_fail "myr_bench failed"
  jq -r '.benchmarks[] | [.name, (.real_time * ({"ns": 0.001, "us": 1, "ms": 1000, "s": 1000000}[.time_unit])), (.bytes // ""), (.median_bytes // "")] | @tsv' \
    micro.json > "$figures" || e2e_fail "myr_bench wrote no figures"
  for pair in "${BENCH_MICRO_PAIRS[@]}"; do
    IFS='|' read -r name bench reference goal <<< "$pair"
    used+=" $bench $reference "
    [ -n "$(bench_micro_value "$figures" "$bench" 2)" ] || continue
    bench_row "$name" "$(bench_micro_value "$figures" "$bench" 2)" "$reference" \
      "$(bench_micro_value "$figures" "$reference" 2)" "$goal"
  done
  local mode modes=(truecolour 256 16 mono)
  for mode in 0 1 2 3; do
    bench_row "bytes, full repaint (${modes[$mode]})" "$(bench_micro_value "$figures" "full_repaint/$mode" 3)" \
      "goal" 16384 "<= 16384"
    bench_row "bytes, one changed cell (${modes[$mode]})" "$(bench_micro_value "$figures" "one_changed_cell/$mode" 3)" \
      "goal" 24 "<= 24"
    used+=" full_repaint/$mode one_changed_cell/$mode "
  done
  # Every step of the cursor on a noisy board counts: its largest beside
  # the goal, the median in the name. Under tmux, GNU screen and the Linux
  # console the terminal keeps no saved cursor for the editor's screen.
  local saving savings=("saved cursor kept" "no saved cursor (tmux)") step
  for mode in 0 1 2 3; do
    for saving in 0 1; do
      step="cursor_steps/$mode/$saving"
      bench_row "bytes, cursor step on a noisy board, largest of 2,000 (${modes[$mode]}, ${savings[$saving]}; median $(bench_micro_value "$figures" "$step" 4))" \
        "$(bench_micro_value "$figures" "$step" 3)" "goal" 48 "<= 48"
      used+=" $step "
    done
  done
  # Benchmarks added later show with their time alone until paired here.
  while IFS=$'\t' read -r -a line; do
    [[ "$used" == *" ${line[0]} "* ]] || bench_row "${line[0]} (us)" "${line[1]}" "-" "-" "-"
  done < "$figures"
}

bench_row() {
  local name="$1" measured="$2" reference_name="$3" reference="$4" goal="$5" ratio="-" verdict=""
  local number='^[0-9]+([.][0-9]+)?$'
  if [[ "$measured" =~ $number && "$reference" =~ $number ]] && awk "BEGIN { exit !($reference > 0) }"; then
    ratio="$(awk "BEGIN { printf \"%.2fx\", $measured / $reference }")"
  fi
  case "$goal" in
    "<= "*x) local limit="${goal#<= }"
             [ "$ratio" != "-" ] && verdict="$(awk "BEGIN { print (${ratio%x} <= ${limit%x} ? \"ok\" : \"MISSES\") }")" ;;
    "<= "*) [[ "$measured" =~ $number ]] && verdict="$(awk "BEGIN { print ($measured <= ${goal#<= } ? \"ok\" : \"MISSES\") }")" ;;
  esac
  [ -n "$measured" ] || measured="(not measured)"
  BENCH_ROWS+=("| $name | $(bench_round "$measured") | $reference_name | $(bench_round "$reference") | $ratio | $goal | $verdict |")
}

# Three decimals below 1, so that a few hundredths of a percent of a core
# keep their own digit, as the rounds' spreads beside them do.
bench_round() {
  if [[ "$1" =~ ^[0-9]+([.][0-9]+)?$ ]]; then
    awk "BEGIN { v = $1; printf (v >= 100 ? \"%.0f\" : v >= 1 ? \"%.2f\" : \"%.3f\"), v }"
  else
    echo "$1"
  fi
}

bench_print_table() {
  echo "| figure | measured | reference | reference figure | ratio | goal | |"
  echo "|---|---:|---|---:|---:|---|---|"
  printf '%s\n' "${BENCH_ROWS[@]}"
}
