#!/usr/bin/env bash
# The recovery journal's figure of bench/run: an idle editor whose journal
# holds a change and is flushed, beside the same editor on the same world
# with nothing to journal, the two in turn in each round. Goal: no more
# wake-ups than without a journal. Needs lib.sh and measure.sh.
#
#   bench_journal_rows WORLD ROUNDS SECONDS
#   bench_journal_bytes_row MYR_BENCH MIN_TIME
#                      bytes a one-square plot appends, beside the board's
#                      packed size (goal: at most twice)

# Starts the editor on WORLD (a file of the run's folder) in SESSION and
# waits for its board.
bench_open_world_named() {
  local session="$1" world="$2"
  E2E_SESSION="$session" e2e_start --term xterm-256color -- "$world"
  bench_wait_texts "$session" 30 "Video mode:"
  e2e_tmux send-keys -t "$session" c
  bench_wait_texts "$session" 60 " Bench board "
}

bench_journal_rows() {
  local world="$1" rounds="$2" seconds="$3" with_pid without_pid journal mine spread ref ref_spread
  cp "$world.MYR" JOURNALED.MYR
  cp "$world.MYR" PLAIN.MYR
  bench_open_world_named journaled JOURNALED
  bench_open_world_named plain PLAIN
  with_pid="$(E2E_SESSION=journaled e2e_program_pid)"
  without_pid="$(E2E_SESSION=plain e2e_program_pid)"
  # One plot; the journal is on disk once its file is there and the
  # worker has flushed it (its flush comes within a second).
  e2e_tmux send-keys -t journaled Right Space
  journal=".JOURNALED.MYR-journal"
  E2E_SESSION=journaled e2e_wait_until "the journal is written" test -s "$journal"
  sleep 1.5
  bench_idle_rounds "$rounds" "$seconds" "$with_pid" "$without_pid" > idle_journal.txt
  read -r mine spread < <(bench_stats_of idle_journal.txt myr 3)
  read -r ref ref_spread < <(bench_stats_of idle_journal.txt ref 3)
  # The wake-ups are the cursor blink's in both; two idle editors differ by
  # about one a second from round to round, hence the goal's margin.
  bench_row "idle with a flushed journal: wake-ups a second (rounds $spread)" "$mine" \
    "the same editor with no journal (rounds $ref_spread)" "$ref" "<= 1.25x"
  bench_end_session journaled "$with_pid"
  bench_end_session plain "$without_pid"
}

bench_journal_bytes_row() {
  local tool="$1" min_time="$2" bytes packed
  "$tool" --benchmark_filter='^journal_record_one_square_plot$' --benchmark_min_time="$min_time" \
    --benchmark_format=json > journal.json 2>/dev/null || e2e_fail "myr_bench failed"
  bytes="$(jq -r '.benchmarks[0].bytes_per_plot' journal.json)"
  packed="$(jq -r '.benchmarks[0].packed_board' journal.json)"
  bench_row "journal bytes per one-square plot, busy board of the 256-board world" "$bytes" \
    "the board's packed size" "$packed" "<= 2x"
}
