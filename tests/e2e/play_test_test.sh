#!/usr/bin/env bash
# F9 hands the world to the author's player (MYR_PLAYER) as a stop hands
# the terminal to the shell: the player gets a terminal in cooked mode and
# a copy of the world as it stands, the editor comes back drawn, with its
# own file, changes and undo as they were, and says how the player ended.
source "$(dirname "$0")/lib.sh"

player="$E2E_DIR/player.sh"
cat >"$player" <<'SCRIPT'
#!/bin/sh
# player.sh OUT BOARD OWN WORLD: records what it was given and how the
# terminal was, shows a line and waits for one, then for OUT/go.
out="$1"; shift
printf '%s\n' "$@" >"$out/args"
echo $$ >"$out/pid"
if [ -t 0 ]; then tty=terminal; else tty=none; fi
case "$(stty -a)" in *" icanon"*" echo "*) mode=cooked;; *) mode=raw;; esac
cp "$3" "$out/played.MYR"
stat -c %a "$(dirname "$3")" >"$out/folder-mode"
dirname "$3" >"$out/folder"
echo "PLAYER ON $tty $mode"
read -r line
echo "PLAYER GOT $line"
while [ ! -e "$out/go" ]; do sleep 0.05; done
SCRIPT
chmod +x "$player"
# The player of the last F9 is gone, or a zombie: nothing may reap an
# orphan here.
player_gone() { case "$(ps -o stat= -p "$player_pid")" in "" | Z*) true ;; *) false ;; esac; }

# --- a changed world, saved before: F9, the player's line, back ---------
e2e_start_editor Hall --env "MYR_PLAYER=$player $E2E_DIR %b %w %f"
e2e_save_world HALL
cp "$E2E_DIR/HALL.MYR" "$E2E_DIR/saved.MYR"
e2e_keys PageUp Right Space
e2e_assert_at 12 31 "█"
e2e_keys F9
e2e_wait_for "PLAYER ON terminal cooked"
e2e_wait_gone "Switch boards"
e2e_keys "hello" Enter
e2e_wait_for "PLAYER GOT hello"
# Typed while the player still has the terminal: not for the editor.
e2e_keys z
touch "$E2E_DIR/go"
e2e_wait_for "Switch boards"
e2e_assert_at 12 31 "█"
e2e_wait_for "▓▓▓ Title screen ▓▓▓"
mapfile -t args <"$E2E_DIR/args"
[ "${args[0]}" = "0" ] || e2e_fail "board given: ${args[0]}"
[ "${args[1]}" = "$E2E_DIR/HALL.MYR" ] || e2e_fail "own world given: ${args[1]}"
[ "$(basename "${args[2]}")" = "HALL.MYR" ] || e2e_fail "world given: ${args[2]}"
[ "$(cat "$E2E_DIR/folder-mode")" = "700" ] || e2e_fail "folder mode $(cat "$E2E_DIR/folder-mode")"
[ ! -e "$(cat "$E2E_DIR/folder")" ] || e2e_fail "the temporary folder is still there"
cmp -s "$E2E_DIR/HALL.MYR" "$E2E_DIR/saved.MYR" || e2e_fail "the author's file was written"
[ "$(od -An -tu2 -j17 -N2 "$E2E_DIR/played.MYR" | tr -d ' ')" = "0" ] || e2e_fail "the copy's current board is not 0"
cmp -s "$E2E_DIR/played.MYR" "$E2E_DIR/saved.MYR" && e2e_fail "the copy lacks the change"
# The z typed meanwhile did nothing, and the change still needs saving.
e2e_keys q
e2e_wait_for "Save first?"
e2e_keys n
e2e_wait_for "TERMINAL=COOKED"

# --- how the player ended, and no player ---------------------------------
notice_case() {
  local session="$1" setting="$2" first="$3" second="$4"
  E2E_SESSION="$session"
  if [ "$setting" = "-" ]; then
    e2e_start_editor Hall
  else
    e2e_start_editor Hall --env "MYR_PLAYER=$setting"
  fi
  e2e_keys F9
  e2e_wait_for "$first"
  e2e_wait_for "$second"
  e2e_wait_for " Hall "
  e2e_tmux kill-session -t "$session"
}
notice_case failing "exit 3" "Player ended" "with status 3"
notice_case killed 'kill -KILL $$' "Player killed" "by signal 9"
# A player the shell started, crashed: the shell ends with 128 + 11.
printf '#!/bin/sh\nkill -SEGV $$\n' >"$E2E_DIR/crashing.sh"
chmod +x "$E2E_DIR/crashing.sh"
notice_case crashed "ulimit -c 0; $E2E_DIR/crashing.sh" "Player killed" "by signal 11"
notice_case missing "/nonexistent/player" "Player not found" "See MYR_PLAYER"
notice_case unset "-" "No player set" "See MYR_PLAYER"

# --- a world never saved is played as PLAYTEST.MYR, with no own path ------
E2E_SESSION="unsaved"
rm -f "$E2E_DIR/go" "$E2E_DIR/args" "$E2E_DIR/pid"
e2e_start_editor Hall --env "MYR_PLAYER=$player $E2E_DIR %b %w %f"
e2e_keys Right Space
e2e_assert_at 12 31 "█"
e2e_keys F9
e2e_wait_for "PLAYER ON terminal cooked"
mapfile -t args <"$E2E_DIR/args"
[ "${args[1]}" = "" ] || e2e_fail "own world of an unsaved world: ${args[1]}"
[ "$(basename "${args[2]}")" = "PLAYTEST.MYR" ] || e2e_fail "unsaved world given as ${args[2]}"

# --- the window closed while the player runs: the world is rescued --------
pid="$(e2e_program_pid)"
[ -n "$pid" ] || e2e_fail "the editor is not running"
kill -HUP "$pid"
e2e_wait_until "a rescue while the player runs" test -s "$E2E_DIR/RESCUE1.MYR"
# Here the editor shares its caller's process group: the player, waiting
# for a line, is hung up by itself.
player_pid="$(cat "$E2E_DIR/pid")"
e2e_wait_until "the player is hung up" player_gone
touch "$E2E_DIR/go"
e2e_wait_until "the temporary folder goes with the editor" test ! -e "$(cat "$E2E_DIR/folder")"

# --- stopped and continued from the shell while the player runs -----------
# Ctrl-Z stops the player and the editor together; after fg the player has
# the terminal still, and once it ends the editor takes it back.
E2E_SESSION="job"
mkdir -p "$E2E_DIR/job"
rm -f "$E2E_DIR/go"
e2e_tmux new-session -d -s "$E2E_SESSION" -x 80 -y 25 \
  env TERM=xterm-256color HISTFILE=/dev/null PS1='ready$ ' "MYR_PLAYER=$player $E2E_DIR %b %w %f" \
  bash --norc --noprofile -i || e2e_fail "tmux could not start"
e2e_wait_for 'ready$'
e2e_keys "cd $(printf '%q' "$E2E_DIR/job") && $(printf '%q' "$MYR_BINARY")" Enter
e2e_wait_for "Video mode:"
e2e_keys c
e2e_wait_for "Room's Title:"
e2e_keys Job Enter
e2e_wait_for " Job "
e2e_keys F9
e2e_wait_for "PLAYER ON terminal cooked"
e2e_keys C-z
e2e_wait_for "Stopped"
e2e_keys "fg" Enter
e2e_keys "again" Enter
e2e_wait_for "PLAYER GOT again"
touch "$E2E_DIR/go"
e2e_wait_for "Switch boards"
# Raw mode and the screen are the editor's again: keys arrive one by one.
e2e_keys Right Space
e2e_assert_at 12 31 "█"

# Asked to end while the player runs (a shutdown, kill): the world is
# rescued, and the player itself, a program the shell started, is hung up
# too rather than left reading the terminal beside the author's shell.
rm -f "$E2E_DIR/go" "$E2E_DIR/pid"
e2e_keys F9
e2e_wait_until "the player runs" test -s "$E2E_DIR/pid"
player_pid="$(cat "$E2E_DIR/pid")"
player_gone && e2e_fail "the player is not running"
kill -TERM "$(e2e_program_pid)"
e2e_wait_until "the world is rescued" test -s "$E2E_DIR/job/RESCUE1.MYR"
e2e_wait_until "the player is hung up" player_gone
e2e_wait_for 'ready$'

# --- a player that leaves the terminal in its own modes ---------------------
# Raw mode without echo, insert mode, the line-drawing character set, mouse
# motion and focus reports, application keys, origin mode with a scroll
# region, reverse video and a hidden cursor: the editor's screen comes back
# whole, and the shell gets its terminal as it was once the editor ends.
terminal_flags() {
  e2e_tmux display-message -p -t "$E2E_SESSION" \
    'alt=#{alternate_on} ins=#{insert_flag} org=#{origin_flag} keys=#{keypad_cursor_flag}#{keypad_flag} motion=#{mouse_all_flag} mouse=#{mouse_button_flag}#{mouse_sgr_flag} cursor=#{cursor_flag} rows=#{scroll_region_upper}-#{scroll_region_lower}'
}
messy="$E2E_DIR/messy.sh"
cat >"$messy" <<SCRIPT
#!/bin/sh
stty raw -echo
printf '\033[?1003h\033[?1004h\033[?1h\033=\033[4h\033[3;20r\033[?6h\033[?5h\033[?25l\033(0'
printf 'MESSY PLAYER' >"$E2E_DIR/messy-ran"
SCRIPT
chmod +x "$messy"
E2E_SESSION="messy"
e2e_start_editor Hall --env "MYR_PLAYER=$messy"
e2e_keys F9
e2e_wait_until "the messy player ran" test -e "$E2E_DIR/messy-ran"
e2e_wait_for "Switch boards"
e2e_assert_at 2 61 "│   MYR* Editor"
e2e_wait_until "the editor's own modes are back" \
  test "$(terminal_flags)" = "alt=1 ins=0 org=0 keys=00 motion=0 mouse=11 cursor=0 rows=0-24"
e2e_keys Right Space
e2e_assert_at 12 31 "█"
e2e_keys q
e2e_wait_for "Save first?"
e2e_keys n
e2e_wait_for "TERMINAL=COOKED"
[ "$(terminal_flags)" = "alt=0 ins=0 org=0 keys=00 motion=0 mouse=00 cursor=1 rows=0-24" ] ||
  e2e_fail "the terminal after the editor: $(terminal_flags)"
exit 0
