#!/usr/bin/env bash
# A private sound server for tests and benchmarks: PulseAudio with a null
# sink, on a socket in a folder of the caller's, run as the caller's own
# user. Its monitor source "null.monitor" records what is played.
#
#   sound_server_start DIR   starts it, exports PULSE_SERVER and PULSE_COOKIE
#                            and SOUND_SERVER_PID; fails when it does not answer
#   sound_server_stop        ends it

sound_server_start() {
  local dir="$1"
  mkdir -p "$dir"
  HOME="$dir" XDG_RUNTIME_DIR="$dir" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --disable-shm=yes -L module-null-sink -L "module-native-protocol-unix socket=$dir/native" \
    > "$dir/log" 2>&1 &
  SOUND_SERVER_PID=$!
  export PULSE_SERVER="unix:$dir/native" PULSE_COOKIE="$dir/cookie"
  local i
  for i in $(seq 50); do
    pactl info > /dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "the sound server did not start: $(cat "$dir/log")" >&2
  return 1
}

sound_server_stop() {
  [ -n "${SOUND_SERVER_PID:-}" ] && kill "$SOUND_SERVER_PID" 2>/dev/null
  SOUND_SERVER_PID=""
}
