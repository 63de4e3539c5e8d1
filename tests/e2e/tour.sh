#!/usr/bin/env bash
# The editor toured the way an author works, in one terminal set-up:
#
#   tour.sh TERM colour|mono
#
# Every command key of the editor is used at least once, with its dialog,
# on a world of several boards; the world is saved, made new, loaded back,
# and the saved file checked with myrtool. tour_*_test.sh run it under
# several terminal types and once in monochrome, each a test of its own.
source "$(dirname "$0")/lib.sh"
# Board rows hold code page 437 glyphs as UTF-8: columns are counted in
# characters only under a UTF-8 locale.
export LC_ALL=C.UTF-8

term="${1:?usage: tour.sh TERM colour|mono}"
colours="${2:?usage: tour.sh TERM colour|mono}"
E2E_NAME="tour $term $colours"
tour_phase="start"
tour_fail() { e2e_fail "[$tour_phase] $*"; }

# Colour codes as tmux reports them back: the 256-colour palette for the
# 256-colour terminals, the 16 ANSI colours for the others.
case "$term" in
  *256color) blue_back='48;5;19' grey_back='48;5;248' ;;
  *) blue_back='44' grey_back='47' ;;
esac

# Waits until TEXT stands at ROW, COL.
tour_wait_at() {
  local row="$1" col="$2" text="$3" waited=0 line
  while :; do
    line="$(printf '%-400s' "$(e2e_screen | sed -n "${row}p")")"
    [ "${line:$((col - 1)):${#text}}" = "$text" ] && return 0
    waited=$((waited + 1))
    [ "$waited" -ge $((E2E_TIMEOUT * 10)) ] && e2e_assert_at "$row" "$col" "$text"
    sleep 0.1
  done
}

# Waits for the legend, that is for the editor's own turn again.
tour_legend() { e2e_wait_for "Switch boards"; }

# The sidebar's colour mode: in colour the legend keys stand on light grey
# and the labels on blue; in monochrome no colour is sent at all.
tour_check_colours() {
  if [ "$colours" = mono ]; then
    if e2e_screen_coloured | grep -qE $'\e\\[([0-9]+;)*(3[0-7]|4[0-7]|9[0-7]|10[0-7]|38|48)[;m]'; then
      tour_fail "colour codes reached a monochrome screen: $(e2e_screen_coloured | grep -m1 -oE $'\e\\[[0-9;]*m' | cat -v)"
    fi
  else
    # A blank shows no foreground, so its foreground code may come
    # between a letter and the blank after it.
    local between=$'( |\e\\[[0-9;]*m)*' codes=$'(\e\\[[0-9;]*m)*'
    e2e_assert_styled 5 "${grey_back}m${between}L${codes} "
    e2e_assert_styled 5 "${blue_back}m${between}Load"
  fi
}

if [ "$colours" = mono ]; then
  e2e_start --term "$term" --env MYR_COLOR=mono
else
  e2e_start --term "$term"
fi
printf 'first line\r\n' > "$E2E_DIR/NOTES.TXT"

# -- configuration screen, and the first board's title -----------------------
e2e_wait_for "Video mode:"
if [ "$colours" = mono ]; then e2e_keys m; else e2e_keys c; fi
e2e_wait_for "Room's Title:"
e2e_keys -l "Hall"
e2e_keys Enter
tour_legend
e2e_assert_at 1 28 " Hall "
e2e_assert_at 12 30 "☻"
tour_check_colours

# The cursor starts on the player at (30, 12). Every check below looks at
# squares the cursor has left, since it blinks over the one it is on.

# -- plotting: Space plots on an empty square and erases a full one ----------
tour_phase="plot"
e2e_keys Right Space Down
e2e_wait_for "☻█"
e2e_assert_at 12 30 "☻█"
e2e_keys Up Space Down
e2e_wait_gone "☻█"
e2e_assert_at 12 30 "☻ "

# -- patterns: p steps to the next, P back; the marker follows ---------------
tour_phase="patterns"
e2e_assert_at 23 62 "▲"
e2e_keys p
e2e_wait_for "│ ▲"
e2e_assert_at 23 63 "▲"
e2e_keys P
e2e_wait_for "│▲"
e2e_assert_at 23 62 "▲"

# -- colours: c steps the foreground, C the background, D the override ------
tour_phase="colours"
e2e_keys c
e2e_wait_for "Color: Wht→Blk"
e2e_keys C
e2e_wait_for "Color: Wht→DBl"
e2e_keys C C C C C C C
e2e_wait_for "Color: Wht→Blk"
e2e_keys D
e2e_wait_for "████████████████ d"
e2e_keys D
e2e_wait_for "████████████████ D"

# -- draw mode: Tab, then each square the cursor passes is plotted -----------
tour_phase="draw mode"
e2e_keys Down
e2e_keys Tab
e2e_wait_for "Mode: Draw"
e2e_keys Right Right Right
e2e_keys Tab
e2e_wait_for "Mode: None"
e2e_keys Down
e2e_wait_for "████"
e2e_assert_at 14 31 "████"

# -- Shift with an arrow draws a line ----------------------------------------
tour_phase="shift line"
# The shift state travels with the last key read, not with each key: the
# shifted keys are sent one at a time, each once the one before has drawn.
e2e_keys S-Right
tour_wait_at 15 34 "█"
e2e_keys S-Right
tour_wait_at 15 34 "██"
e2e_keys S-Right
tour_wait_at 15 34 "███"
e2e_keys Down

# -- text mode: F4, typed characters, Escape leaves it -----------------------
tour_phase="text mode"
e2e_keys Down Left Left Left Left Left Left
e2e_keys F4
e2e_wait_for "Mode: Text"
e2e_wait_for "Custom"
e2e_keys -l "Hi"
e2e_keys Escape
e2e_wait_for "Mode: None"
e2e_keys Down
e2e_wait_for "Hi"
e2e_assert_at 17 31 "Hi"

# -- copy slots: 3 selects slot 3, Enter picks the square up, Space plots it -
tour_phase="copy slots"
e2e_keys Up Up Up Up Left Left
e2e_keys 3
e2e_keys Enter
e2e_wait_for "█▓▒░ ╬  █"
e2e_assert_at 22 70 "█"
# Slot 3 now holds a yellow solid wall; it is plotted below the text.
e2e_keys Down Down Down Down Down Space Down
e2e_wait_for "█"
e2e_assert_at 19 31 "█"
# Back to pattern 5, the empty one, so that placing keeps the slots as
# they are and a cut erases.
e2e_keys P P P P
tour_wait_at 23 66 "▲"
e2e_keys Up Up

# -- element menus: F1 items, F2 creatures, F3 terrains, F5 advanced ---------
tour_phase="menus"
e2e_keys Left Left Left Left Left Left
e2e_keys F1
e2e_wait_for "Items:"
e2e_keys G
tour_legend
e2e_keys Right F3
e2e_wait_for "Terrains:"
e2e_keys F
tour_legend
e2e_keys Right F5
e2e_wait_for "Advanced:"
e2e_keys E
tour_legend
e2e_keys Right F2
e2e_wait_for "Creatures:"
e2e_keys O
e2e_wait_for "Character?"
e2e_keys Right Right Enter
e2e_wait_for "Edit Program"
e2e_keys -l "@Guard"
e2e_keys Enter
e2e_keys -l "#end"
e2e_wait_for "#end"
e2e_keys Escape
tour_legend
e2e_keys Down
e2e_wait_for "♦░E♥"
e2e_assert_at 18 25 "♦░E♥"

# -- the parameter screen of an actor: Enter on the object -------------------
tour_phase="parameters"
e2e_keys Up Enter
e2e_wait_for "Character?"
e2e_keys Right Enter
e2e_wait_for "Edit Program"
e2e_wait_for "@Guard"
e2e_keys Escape
tour_legend
e2e_keys Down
e2e_wait_for "♦░E♦"
e2e_assert_at 18 25 "♦░E♦"

# -- clipboard: Ctrl-C copies a rectangle, Ctrl-V pastes, Ctrl-X cuts --------
tour_phase="clipboard"
e2e_keys Up Left Left Left
e2e_keys C-c Right Right Right Enter
e2e_keys Down Down Down C-v
e2e_keys Enter
e2e_keys Down
e2e_wait_for "♦░E♦"
e2e_assert_at 21 25 "♦░E♦"
e2e_keys Up C-x Right Enter
e2e_keys Down
e2e_wait_for "  E♦"
e2e_assert_at 21 25 "  E♦"
e2e_assert_at 18 25 "♦░E♦"

# -- help: H shows the editor's help in its window ---------------------------
tour_phase="help"
e2e_keys H
e2e_wait_for "World editor help"
e2e_wait_for "Choose a topic and press Enter."
e2e_assert_at 5 7 "│              World editor help              │"
e2e_wait_for "Keys at a glance"
e2e_keys Escape
e2e_wait_gone "Choose a topic"
tour_legend

# -- the debug command: HEALTH 20 raises the starting health -----------------
tour_phase="debug command"
e2e_keys '?'
e2e_wait_gone "L  Load  H  Help"
e2e_keys -l "HEALTH 20"
e2e_wait_for "HEALTH 20"
e2e_keys Enter
e2e_wait_gone "HEALTH 20"
tour_legend

# -- a text file: "!" opens it in the text editor, Ctrl-S saves it -----------
tour_phase="text file"
e2e_keys '!'
e2e_wait_for "File to open?"
e2e_keys -l "NOTES.TXT"
e2e_keys Enter
e2e_wait_for "first line"
e2e_wait_for "Ctrl-O  Open file"
e2e_keys -l "new "
e2e_wait_for "new first line"
e2e_keys C-s
e2e_wait_for "Filename"
e2e_keys -l "NOTES"
e2e_keys Enter
e2e_wait_gone "Filename"
e2e_keys Escape
tour_legend
for wait in $(seq 50); do grep -qaF $'new first line\r\n' "$E2E_DIR/NOTES.TXT" && break; sleep 0.1; done
grep -qaF $'new first line\r\n' "$E2E_DIR/NOTES.TXT" || tour_fail "NOTES.TXT was not saved: $(cat -A "$E2E_DIR/NOTES.TXT")"

# -- boards: PgUp to the title board, fill it with X, Z clears it, PgDn back -
tour_phase="boards"
e2e_keys PageUp
e2e_wait_for " Title screen "
e2e_keys P P P
tour_wait_at 23 63 "▲"
e2e_keys X
e2e_wait_for "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│"
e2e_assert_at 3 2 "▓▓▓▓▓▓▓▓▓▓"
e2e_keys Z
e2e_wait_for "Clear board?"
e2e_keys y
e2e_wait_for " Untitled "
e2e_assert_at 3 2 "          "
e2e_keys p p p '`'
tour_wait_at 23 66 "▲"
e2e_wait_for " Untitled "
tour_legend
e2e_keys PageDown
e2e_wait_for " Hall "
e2e_assert_at 18 25 "♦░E♦"

# -- more boards: B adds Cellar; I makes it dark; T exports it ---------------
tour_phase="board list"
tour_add_board() {
  e2e_keys B
  e2e_wait_for "Switch boards"
  e2e_wait_for "Add new board"
  # The list starts on the current board, the last one: one down is the entry.
  e2e_keys Down Enter
  e2e_wait_for "Add new board?"
  e2e_keys y
  e2e_wait_for "Room's Title:"
  e2e_keys -l "$1"
  e2e_keys Enter
  e2e_wait_for " $1 "
  tour_legend
}
tour_add_board Cellar

tour_phase="board information"
e2e_keys I
e2e_wait_for "Board Information"
e2e_wait_for "Title: Cellar"
e2e_wait_for "Board is dark: No"
e2e_keys Down Down Enter
e2e_wait_for "Board is dark: Yes"
e2e_keys Escape
e2e_wait_gone "Board Information"
tour_legend

tour_phase="transfer"
e2e_keys T
e2e_wait_for "Transfer board:"
e2e_wait_for "Import Export"
e2e_keys Enter
e2e_wait_for "Export board"
e2e_keys Enter
tour_legend
for wait in $(seq 50); do [ -s "$E2E_DIR/TEMP.BRD" ] && break; sleep 0.1; done
[ -s "$E2E_DIR/TEMP.BRD" ] || tour_fail "T did not export TEMP.BRD"

# Attic, board 3, takes the exported Cellar in its place.
tour_add_board Attic
e2e_keys T
e2e_wait_for "Transfer board:"
e2e_keys Left Enter
e2e_wait_for "MYR Boards"
e2e_wait_for "TEMP"
e2e_keys Enter
e2e_wait_for " Cellar "
tour_legend

# -- world information: the health the debug command raised; deleting -------
tour_phase="world information"
e2e_keys W
e2e_wait_for "World Information"
e2e_wait_for " Starting health: 120"
e2e_keys Down Down Enter
e2e_wait_for "Delete board"
# The list starts on the current board, 3, the imported copy.
e2e_keys Enter
e2e_wait_gone "World Information"
tour_legend
# Deleting the current board leaves the editor on board 0: the next is Hall.
e2e_keys PageDown
e2e_wait_for " Hall "

tour_phase="switch boards"
e2e_keys B
e2e_wait_for "Add new board"
e2e_keys Down Enter
e2e_wait_for " Cellar "
tour_legend
e2e_keys PageUp
e2e_wait_for " Hall "

# -- save, new world, load ---------------------------------------------------
tour_phase="save"
e2e_keys S
e2e_wait_for "Save world:"
e2e_keys -l "TOUR"
e2e_keys Enter
tour_legend
world="$E2E_DIR/TOUR.MYR"
for wait in $(seq 50); do [ -s "$world" ] && break; sleep 0.1; done
[ -s "$world" ] || tour_fail "no TOUR.MYR was written"

tour_phase="new world"
e2e_keys N
e2e_wait_for "Make new world?"
e2e_keys y
e2e_wait_for " Title screen "
tour_legend
e2e_assert_at 12 30 "☻"

tour_phase="load"
e2e_keys L
e2e_wait_for "MYR Worlds"
e2e_wait_for "TOUR"
e2e_keys Enter
e2e_wait_for " Hall "
e2e_wait_gone "MYR Worlds"
e2e_assert_at 18 25 "♦░E♦"
e2e_assert_at 17 31 "Hi"
tour_check_colours

# -- quit: a change asks "Save first?", and N leaves without saving ----------
tour_phase="quit"
size_before="$(stat -c %s "$world")"
# Enter on a line of the board information marks the world changed.
e2e_keys I
e2e_wait_for "Board Information"
e2e_keys Down Down Enter
e2e_wait_for "Board is dark: Yes"
e2e_keys Escape
e2e_wait_gone "Board Information"
tour_legend
e2e_keys Q
e2e_wait_for "Save first?"
e2e_keys n
e2e_wait_for "EXIT=0"
e2e_wait_for "TERMINAL=COOKED"
[ "$(stat -c %s "$world")" = "$size_before" ] || tour_fail "quitting without saving changed TOUR.MYR"

# -- the saved world, read by myrtool -----------------------------------------
tour_phase="myrtool"
if [ -n "${MYRTOOL_BINARY:-}" ]; then
  info="$("$MYRTOOL_BINARY" info "$world")" || tour_fail "myrtool info refused TOUR.MYR: $info"
  printf '%s\n' "$info" | grep -q '^boards: 3$' || tour_fail "TOUR.MYR should hold 3 boards: $info"
  printf '%s\n' "$info" | grep -q '^board 2: "Cellar", ' || tour_fail "board 2 should be Cellar: $info"
  printf '%s\n' "$info" | grep -q '^board 1: "Hall", .*, 3 actors' || tour_fail "board 1 should be Hall with the player, the object and its pasted copy: $info"
  printf '%s\n' "$info" | grep -q '^board 0: "", ' || tour_fail "board 0 was cleared with Z and saved untitled: $info"
  check="$("$MYRTOOL_BINARY" check "$world")" || tour_fail "myrtool check refused TOUR.MYR: $check"
fi
grep -qaF $'@Guard\r#end\r' "$world" || tour_fail "the object's program is not in TOUR.MYR"
exit 0
