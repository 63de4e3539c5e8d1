#!/usr/bin/env bash
# The sound figures of bench/run: the editor idle with a sound server
# connected beside the editor with none, and processor use while the error
# jingle plays to the server. Needs lib.sh, measure.sh and sound_server.sh.
#
#   bench_sound_rows BUILD SECONDS

# Starts the editor in SESSION with ENV... and titles its board.
bench_sound_editor() {
  local session="$1"
  shift
  E2E_SESSION="$session" e2e_start_editor Sound "$@" > /dev/null
}

# % of a core PID uses while SESSION refuses the broken world (the jingle
# and the two seconds it holds for).
bench_jingle_cpu() {
  local session="$1" pid="$2" ticks start
  e2e_tmux send-keys -t "$session" l
  E2E_SESSION="$session" e2e_wait_for "BROKEN" 30
  ticks="$(bench_cpu_ticks "$pid")"; start="$(bench_now_us)"
  e2e_tmux send-keys -t "$session" Enter
  sleep 2
  bench_calc "($(bench_cpu_ticks "$pid") - $ticks) * 100000000 / $BENCH_CLOCK_TICKS / ($(bench_now_us) - $start)"
}

bench_sound_rows() {
  local seconds="$2" served_pid silent_pid served_idle silent_idle served_jingle
  sound_server_start "$PWD/sound-server" || { bench_row "idle with a sound server" "(no server)" "-" "-" "-"; return; }
  printf '\xff%.0s' $(seq 1 600) > BROKEN.MYR
  bench_sound_editor served
  bench_sound_editor silent --env "PULSE_SERVER=unix:$PWD/no-server"
  served_pid="$(E2E_SESSION=served e2e_program_pid)"
  silent_pid="$(E2E_SESSION=silent e2e_program_pid)"
  read -r served_idle silent_idle _ _ < <(bench_idle_cpu "$seconds" "$served_pid" "$silent_pid")
  bench_row "idle with a sound server connected (% of a core)" "$served_idle" "idle without a server" "$silent_idle" "<= 1x"
  served_jingle="$(bench_jingle_cpu served "$served_pid")"
  bench_row "error jingle playing to the server (% of a core)" "$served_jingle" "-" "-" "<= 2"
  e2e_tmux kill-session -t served
  e2e_tmux kill-session -t silent
  sound_server_stop
}
