#!/usr/bin/env bash
# The end-to-end test library: runs the built program in a detached tmux
# session of its own (private socket, fresh temporary folder), types keys
# with send-keys and reads the screen back with capture-pane.
#
# Rows and columns are 1-based, as the screen's own layout is written.
#
#   e2e_start [--term TERM] [--size COLSxROWS] [--env NAME=VALUE]... [-- ARGS...]
#                                 (E2E_PROGRAM, when set, is started instead
#                                 of myr; E2E_SESSION names the session)
#   e2e_keys KEY...               tmux send-keys names: Escape, Enter, F1, or text
#   e2e_wait_for TEXT [SECONDS]   waits until TEXT shows anywhere on the screen
#   e2e_wait_gone TEXT [SECONDS]  waits until TEXT is no longer shown
#   e2e_wait_for_any TEXT...      waits until one of the TEXTs shows; prints it
#   e2e_wait_until WHAT CMD...    waits until CMD succeeds (WHAT names it in
#                                 the failure)
#   e2e_wait_keys_read            waits until the program has read every key
#                                 sent (its terminal holds no unread input)
#   e2e_file_id FILE              the file's inode, size and modification time
#   e2e_wait_file_settled FILE [LEAST]
#                                 waits until FILE holds LEAST bytes (1) and
#                                 has stopped growing
#   e2e_assert_at ROW COL TEXT    TEXT starts exactly at ROW, COL
#   e2e_assert_styled ROW REGEX   the coloured capture of ROW matches REGEX
#   e2e_fail MESSAGE              prints the screen and ends the test
#   e2e_start_editor TITLE [ARGS] starts the program, answers C at the video
#                                 question and titles the first board
#   e2e_open_new_object_program   places an object right of the player (F2,
#                                 O, the first character) and waits in its
#                                 program editor
#   e2e_save_world NAME           saves with S as NAME and waits until
#                                 NAME.MYR is written
#   e2e_start_editor_in_shell FOLDER TITLE
#                                 the same, typed into an interactive shell
#                                 (job control, prompt "ready$ ") in FOLDER
# The session is killed and the folder removed when the test script exits.
set -uo pipefail

: "${MYR_BINARY:?MYR_BINARY must name the built myr}"
E2E_TIMEOUT="${E2E_TIMEOUT:-10}"
E2E_NAME="$(basename "${BASH_SOURCE[1]:-$0}" .sh)"
E2E_SOCKET="myr-e2e-$$-$E2E_NAME"
E2E_DIR="$(mktemp -d "${TMPDIR:-/tmp}/myr-e2e.XXXXXX")"
E2E_SESSION="main"
# The test's own home folder: an editor ended with unsaved work whose
# folder cannot take the rescue writes it to the home folder, and that must
# never be the home of whoever runs the tests.
mkdir -p "$E2E_DIR/home"
export HOME="$E2E_DIR/home"

e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

# Every process the session's panes run, the panes' shells and what they
# started.
e2e_session_processes() {
  local pane
  for pane in $(e2e_tmux list-panes -a -F '#{pane_pid}' 2>/dev/null); do
    echo "$pane"
    pgrep -P "$pane" 2>/dev/null
  done
}
e2e_any_running() {
  local pid
  for pid in "$@"; do kill -0 "$pid" 2>/dev/null && return 0; done
  return 1
}

e2e_cleanup() {
  local pids waited=0
  pids="$(e2e_session_processes)"
  e2e_tmux kill-server >/dev/null 2>&1 || true
  # An editor told to end by the kill may still be writing its rescue into
  # the folder: the folder is removed once the programs have ended.
  # shellcheck disable=SC2086  # one pid a word
  while e2e_any_running $pids && [ "$waited" -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  local tries
  for tries in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$E2E_DIR" 2>/dev/null && return 0
    sleep 0.2
  done
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

# The screen as plain text, one line per row (trailing blanks dropped).
e2e_screen() { e2e_tmux capture-pane -p -t "$E2E_SESSION"; }
# The screen with its colours as escape sequences.
e2e_screen_coloured() { e2e_tmux capture-pane -p -e -t "$E2E_SESSION"; }

e2e_fail() {
  echo "FAIL [$E2E_NAME]: $*" >&2
  echo "---- screen ----" >&2
  # Each row between bars, so that trailing blanks show.
  e2e_screen | sed 's/^/|/; s/$/|/' >&2 || echo "(no screen)" >&2
  echo "----------------" >&2
  exit 1
}

# Starts the program. After it ends, the shell around it prints its exit
# code and whether the terminal is back in its normal (cooked, echoing)
# mode, then stays, so the restored main screen can be read.
e2e_start() {
  local term="xterm-256color" size="80x25" envs=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --term) term="$2"; shift 2 ;;
      --size) size="$2"; shift 2 ;;
      --env) envs+=("$2"); shift 2 ;;
      --) shift; break ;;
      *) break ;;
    esac
  done
  local args="" arg
  for arg in "$@"; do args+=" $(printf '%q' "$arg")"; done
  local after='echo "EXIT=$?"; case "$(stty -a)" in *" icanon"*" echo "*) echo "TERMINAL=COOKED";; *) echo "TERMINAL=RAW";; esac; exec sleep 600'
  local command
  command="cd $(printf '%q' "$E2E_DIR") && $(printf '%q' "${E2E_PROGRAM:-$MYR_BINARY}")$args; $after"
  e2e_new_session -x "${size%x*}" -y "${size#*x}" \
    env TERM="$term" "${envs[@]}" bash --norc --noprofile -c "$command"
}

# Starts the session E2E_SESSION with new-session's ARGS. A server that
# was just told to end (kill-server, or the last session killed) may still
# be going away and refuse or drop the new session: it is tried again until
# the session stands, within the time-out.
e2e_new_session() {
  local waited=0
  until e2e_tmux new-session -d -s "$E2E_SESSION" "$@" 2>/dev/null && e2e_tmux has-session -t "$E2E_SESSION" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -ge $((E2E_TIMEOUT * 10)) ] && e2e_fail "tmux could not start"
  done
  return 0
}

e2e_keys() { e2e_tmux send-keys -t "$E2E_SESSION" "$@"; }

e2e_wait_for() {
  local text="$1" limit="${2:-$E2E_TIMEOUT}" waited=0
  while ! e2e_screen | grep -qF -- "$text"; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -ge $((limit * 10)) ] && e2e_fail "\"$text\" did not appear within ${limit}s"
  done
  return 0
}

e2e_wait_gone() {
  local text="$1" limit="${2:-$E2E_TIMEOUT}" waited=0
  while e2e_screen | grep -qF -- "$text"; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -ge $((limit * 10)) ] && e2e_fail "\"$text\" was still shown after ${limit}s"
  done
  return 0
}

e2e_wait_for_any() {
  local waited=0 text screen
  while :; do
    screen="$(e2e_screen)"
    for text in "$@"; do
      if printf '%s' "$screen" | grep -qF -- "$text"; then printf '%s' "$text"; return 0; fi
    done
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -ge $((E2E_TIMEOUT * 10)) ] && e2e_fail "none of \"$*\" appeared within ${E2E_TIMEOUT}s"
  done
}

e2e_wait_until() {
  local what="$1" waited=0
  shift
  until "$@"; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -ge $((E2E_TIMEOUT * 10)) ] && e2e_fail "$what: not so within ${E2E_TIMEOUT}s"
  done
  return 0
}

# The bytes the pane's terminal holds that the program has not read yet
# (FIONREAD on the terminal, through perl, which every Debian system has).
e2e_unread_input() {
  local tty
  tty="$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{pane_tty}')"
  perl -e 'open(my $t, "<", $ARGV[0]) or exit 1; my $n = pack("L", 0);
           ioctl($t, 0x541B, $n) or exit 1; print unpack("L", $n);' "$tty"
}
e2e_keys_all_read() { [ "$(e2e_unread_input)" = 0 ]; }
e2e_wait_keys_read() { e2e_wait_until "the program reads the keys sent" e2e_keys_all_read; }

e2e_file_id() { stat -c '%i %s %Y.%y' "$1" 2>/dev/null || echo "none"; }

e2e_wait_file_settled() {
  local file="$1" least="${2:-1}" last="" now steady=0 waited=0
  while [ "$steady" -lt 5 ]; do
    now="$(stat -c %s "$file" 2>/dev/null || echo 0)"
    if [ "$now" -ge "$least" ] && [ "$now" = "$last" ]; then steady=$((steady + 1)); else steady=0; fi
    last="$now"
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -ge $((E2E_TIMEOUT * 10)) ] && e2e_fail "$file did not settle within ${E2E_TIMEOUT}s (size $now)"
  done
  return 0
}

# The text at ROW, COL of the screen, as long as TEXT.
e2e_text_at() {
  local row="$1" col="$2" length="$3" line
  # capture-pane drops trailing blanks; put them back.
  line="$(printf '%-400s' "$(e2e_screen | sed -n "${row}p")")"
  printf '%s' "${line:$((col - 1)):$length}"
}

# The program draws as it goes, and a loaded machine may lag behind the
# keys sent: the text gets until the time-out to appear before it fails.
e2e_assert_at() {
  local row="$1" col="$2" text="$3" found waited=0
  found="$(e2e_text_at "$row" "$col" "${#text}")"
  while [ "$found" != "$text" ]; do
    [ "$waited" -ge $((E2E_TIMEOUT * 10)) ] && e2e_fail "row $row column $col: expected \"$text\", found \"$found\""
    sleep 0.1
    waited=$((waited + 1))
    found="$(e2e_text_at "$row" "$col" "${#text}")"
  done
}

e2e_assert_styled() {
  local row="$1" pattern="$2" line waited=0
  line="$(e2e_screen_coloured | sed -n "${row}p")"
  until printf '%s' "$line" | grep -qE -- "$pattern"; do
    [ "$waited" -ge $((E2E_TIMEOUT * 10)) ] && e2e_fail "row $row: colours do not match /$pattern/: $(printf '%s' "$line" | cat -v)"
    sleep 0.1
    waited=$((waited + 1))
    line="$(e2e_screen_coloured | sed -n "${row}p")"
  done
}

# The pid of the program inside the session.
e2e_program_pid() {
  local shell_pid
  shell_pid="$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{pane_pid}')"
  pgrep -P "$shell_pid" | head -n 1
}

# Starts the program in colour and titles its first board, as an author's
# every session on a fresh world begins; returns once the title is shown.
e2e_start_editor() {
  local title="$1"
  shift
  e2e_start "$@"
  e2e_wait_for "Video mode:"
  e2e_keys c
  e2e_wait_for "Room's Title:"
  e2e_keys "$title" Enter
  e2e_wait_for " $title "
}

# As e2e_start_editor, but the way an author starts it: typed into an
# interactive shell with job control, which stays around the program (it
# passes a hang-up on, and takes the terminal back when the program stops).
e2e_start_editor_in_shell() {
  local folder="$1" title="$2"
  e2e_new_session -x 80 -y 25 \
    env TERM=xterm-256color HISTFILE=/dev/null PS1='ready$ ' bash --norc --noprofile -i
  e2e_wait_for 'ready$'
  e2e_keys "cd $(printf '%q' "$folder") && $(printf '%q' "$MYR_BINARY")" Enter
  e2e_wait_for "Video mode:"
  e2e_keys c
  e2e_wait_for "Room's Title:"
  e2e_keys "$title" Enter
  e2e_wait_for " $title "
}

# Places an object right of the player from the creature menu with the
# first character offered, and returns once its program editor is open.
e2e_open_new_object_program() {
  e2e_keys Right F2
  e2e_wait_for "Creatures:"
  e2e_keys o
  e2e_wait_for "Character?"
  e2e_keys Enter
  e2e_wait_for "Edit Program"
}

# Saves the world with S under NAME, back in the editor, and returns once
# NAME.MYR is written anew: a save writes a new file and renames it over
# the old one, so the file is whole once it is another file than before.
e2e_save_world() {
  local name="$1" file before
  file="$E2E_DIR/$name.MYR"
  before="$(e2e_file_id "$file")"
  e2e_keys S
  e2e_wait_for "Save world:"
  e2e_keys "$name" Enter
  e2e_wait_gone "Saving..."
  e2e_wait_for "Switch boards"
  e2e_wait_until "$name.MYR is written" e2e_file_written "$file" "$before"
}
e2e_file_written() { [ -s "$1" ] && [ "$(e2e_file_id "$1")" != "$2" ]; }
