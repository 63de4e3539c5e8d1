#!/usr/bin/env bash
# The speaker as an author hears it: a refused world's error jingle recorded
# through MYR_SOUND=wav:FILE with its rests silent, played to a real sound
# server (a null sink whose monitor is recorded), and the terminal's bell in
# its place where no server answers; MYR_SOUND=off keeps even the bell quiet.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sound_server.sh"

# A world whose board count is out of range: L refuses it with the jingle.
printf '\xff%.0s' $(seq 1 600) > "$E2E_DIR/BROKEN.MYR"

trap 'sound_server_stop; e2e_cleanup' EXIT

# Starts the editor with the given settings and loads the broken world.
refuse_world() {
  e2e_tmux kill-session -t "$E2E_SESSION" >/dev/null 2>&1
  e2e_start_editor Sound "$@"
  e2e_tmux pipe-pane -t "$E2E_SESSION" -o "cat > $E2E_DIR/pane.log"
  e2e_keys l
  e2e_wait_for "BROKEN"
  e2e_keys Enter
  e2e_wait_for "Too many boa"
}

# The largest absolute sample of raw 16-bit audio read from standard input.
peak() { od -An -v -td2 -w2 | awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }'; }

bell_count() { tr -cd '\a' < "$E2E_DIR/pane.log" | wc -c; }
bell_rang() { [ "$(bell_count)" -ge 1 ]; }
server_heard() { [ "$(peak < "$E2E_DIR/recorded.raw")" -gt 1000 ]; }

# --- the recording ---
wav="$E2E_DIR/heard.wav"
refuse_world --env "MYR_SOUND=wav:$wav"
# The recording skips silence, so it stops growing when the jingle ends:
# wait for at least 0.8 s of sound, then for the end.
e2e_wait_file_settled "$wav" $((44 + 2 * 44100 * 8 / 10))
# Samples after the 44-byte header: where sound starts and ends, and whether
# the first rest (the fourth pair of two ticks) is silent.
read -r first last rest_loud < <(od -An -v -td2 -w2 -j44 "$wav" | awk '
  { s[NR] = $1 }
  END {
    for (i = 1; i <= NR; i++) if (s[i] != 0) { if (!f) f = i; l = i }
    pair = 44100 * 10 / 182 * 2
    loud = 0
    for (i = int(f + 3 * pair + 500); i < f + 4 * pair - 500; i++) if (s[i] != 0) loud++
    print f + 0, l + 0, loud
  }')
[ "$first" -gt 0 ] || e2e_fail "the recording is silent"
span_ms=$(( (last - first) * 1000 / 44100 ))
# Eight pairs of two ticks (879 ms) and the last drum's sweep.
[ "$span_ms" -ge 820 ] && [ "$span_ms" -le 990 ] || e2e_fail "the jingle lasted $span_ms ms, not about 890"
[ "$rest_loud" -eq 0 ] || e2e_fail "the jingle's first rest is not silent ($rest_loud samples)"
[ "$(bell_count)" -eq 0 ] || e2e_fail "a recording rang the bell as well"

# --- no sound server: the bell ---
refuse_world --env "PULSE_SERVER=unix:$E2E_DIR/no-server"
e2e_wait_until "the bell rings" bell_rang
[ "$(bell_count)" -eq 1 ] || e2e_fail "without a sound server the bell rang $(bell_count) times, not once"

# --- MYR_SOUND=off: nothing at all ---
refuse_world --env "PULSE_SERVER=unix:$E2E_DIR/no-server" --env MYR_SOUND=off
[ "$(bell_count)" -eq 0 ] || e2e_fail "MYR_SOUND=off still rang the bell"

# --- a real sound server with a null sink ---
sound_server_start "$E2E_DIR/pulse" || e2e_fail "the test's sound server did not start"
parec -d null.monitor --raw --format=s16le --channels=1 --rate=44100 > "$E2E_DIR/recorded.raw" &
parec_pid=$!
refuse_world --env "PULSE_SERVER=$PULSE_SERVER" --env "PULSE_COOKIE=$PULSE_COOKIE"
e2e_wait_until "the sound server hears the jingle" server_heard
kill "$parec_pid"
wait "$parec_pid" 2>/dev/null
loudest="$(peak < "$E2E_DIR/recorded.raw")"
[ "$loudest" -gt 1000 ] || e2e_fail "the sound server heard nothing (peak $loudest)"
[ "$(bell_count)" -eq 0 ] || e2e_fail "with a sound server the bell rang as well"
exit 0
