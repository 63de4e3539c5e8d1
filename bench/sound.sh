#!/usr/bin/env bash
# The sound figures of bench/run: the editor idle with a sound server
# connected (after the jingle) beside the editor with none, in rounds that
# take the two in turn, and processor use while the error jingle plays to the server beside
# the same refusal without one (the bell), both over the same seconds.
# Needs lib.sh, measure.sh and sound_server.sh.
#
#   bench_sound_rows BUILD ROUNDS SECONDS

# The folder the sound sessions work in: the broken world alone, so that
# the world list opens on it and Enter picks it, not the big world.
BENCH_SOUND_DIR=sound

# Starts the editor in SESSION with ENV... and titles its board.
bench_sound_editor() {
  local session="$1"
  shift
  E2E_DIR="$PWD/$BENCH_SOUND_DIR" E2E_SESSION="$session" e2e_start_editor Sound "$@" > /dev/null
}

# The broken world refused in the sessions SERVED and SILENT at once, the
# jingle played in one and the bell rung in the other: "SERVED SILENT", %
# of a core of each over the refusal and the two seconds it holds for.
bench_jingle_cpu() {
  local served_pid="$1" silent_pid="$2" session served_ns silent_ns start served
  for session in served silent; do
    e2e_tmux send-keys -t "$session" l
    E2E_SESSION="$session" e2e_wait_for "BROKEN" 30
  done
  served_ns="$(bench_cpu_ns "$served_pid")"; silent_ns="$(bench_cpu_ns "$silent_pid")"; start="$(bench_now_us)"
  e2e_tmux send-keys -t served Enter
  e2e_tmux send-keys -t silent Enter
  sleep 2
  served="$(bench_cpu_percent_since "$served_pid" "$served_ns" "$start")"
  echo "$served $(bench_cpu_percent_since "$silent_pid" "$silent_ns" "$start")"
  for session in served silent; do E2E_SESSION="$session" e2e_wait_gone "Too many boards!" 30; done
}

bench_sound_rows() {
  local rounds="$2" seconds="$3" served_pid silent_pid mine mine_spread ref ref_spread
  sound_server_start "$PWD/sound-server" || { bench_row "idle with a sound server" "(no server)" "-" "-" "-"; return; }
  mkdir -p "$BENCH_SOUND_DIR"
  printf '\xff%.0s' $(seq 1 600) > "$BENCH_SOUND_DIR/BROKEN.MYR"
  bench_sound_editor served
  bench_sound_editor silent --env "PULSE_SERVER=unix:$PWD/no-server"
  served_pid="$(E2E_SESSION=served e2e_program_pid)"
  silent_pid="$(E2E_SESSION=silent e2e_program_pid)"
  # The editor connects to the server at its first sound, so the jingle
  # comes first: the idle rounds then measure an editor holding its
  # connection, as an author's editor does after its first beep.
  for _ in $(seq "$rounds"); do echo "jingle $(bench_jingle_cpu "$served_pid" "$silent_pid")"; done > jingle.txt
  bench_idle_rounds "$rounds" "$seconds" "$served_pid" "$silent_pid" > idle_sound.txt
  bench_idle_rows idle_sound.txt "with a sound server connected" "idle without a server" "<= 1x" "<= 5"
  read -r mine mine_spread < <(bench_stats_of jingle.txt jingle 2)
  read -r ref ref_spread < <(bench_stats_of jingle.txt jingle 3)
  bench_row "error jingle playing to the server (% of a core; rounds $mine_spread)" "$mine" \
    "the same refusal without a server, the bell (rounds $ref_spread)" "$ref" "<= 2"
  bench_end_session served "$served_pid"
  bench_end_session silent "$silent_pid"
  sound_server_stop
}
