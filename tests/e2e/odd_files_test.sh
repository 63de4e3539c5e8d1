#!/usr/bin/env bash
# Files that are not what they seem, as an author meets them in the lists:
# a key trace that is a pipe does not hold the start;
# named pipes (L, T import, "!" and a MYR.DAT at H) are refused with the
# error box and the editor goes on; names that differ only in letter case
# each open, and save back to, their own file; a name too long for the list
# is not listed.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8

# ---- a key trace that is a pipe nobody reads ------------------------------------
mkfifo "$E2E_DIR/keys.fifo"
e2e_start --env MYR_KEY_TRACE=keys.fifo
e2e_wait_for "Video mode:"
e2e_tmux kill-server >/dev/null 2>&1
rm -f "$E2E_DIR/keys.fifo"

# ---- pipes -------------------------------------------------------------------
mkfifo "$E2E_DIR/PIPE.MYR" "$E2E_DIR/PIPE.BRD" "$E2E_DIR/PIPE.TXT" "$E2E_DIR/MYR.DAT"
long_stem="$(printf 'A%.0s' $(seq 51))"
: > "$E2E_DIR/$long_stem.MYR"
e2e_start_editor Yard

expect_error_box() {
  e2e_wait_for "Error # 5"
  e2e_keys Escape
  e2e_wait_gone "Error # 5"
}

# The help data file is read once, at the first help shown.
e2e_keys h
expect_error_box
# Without the data file there is no help: the sidebar says so.
e2e_wait_for "MYR.DAT not found"

e2e_keys l
if [ "$(e2e_wait_for_any "Save first?" "MYR Worlds")" = "Save first?" ]; then e2e_keys n; fi
e2e_wait_for "MYR Worlds"
e2e_wait_for "PIPE"
e2e_screen | grep -qF "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" && e2e_fail "a name too long to open is listed"
e2e_keys Enter
expect_error_box

e2e_keys T
e2e_wait_for "Import Export"
e2e_keys Left Enter
e2e_wait_for "MYR Boards"
e2e_wait_for "PIPE"
e2e_keys Enter
expect_error_box

e2e_keys '!'
e2e_wait_for "File to open?"
e2e_keys -l "PIPE.TXT"
e2e_keys Enter
expect_error_box
e2e_wait_for "Ctrl-O  Open file"
e2e_keys Escape
e2e_wait_gone "Ctrl-O  Open file"

# Still answering keys: Q quits.
e2e_keys q
if [ "$(e2e_wait_for_any "Save first?" "EXIT=0")" = "Save first?" ]; then e2e_keys n; fi
e2e_wait_for "EXIT=0"
e2e_tmux kill-server >/dev/null 2>&1
rm -f "$E2E_DIR"/PIPE.* "$E2E_DIR/MYR.DAT" "$E2E_DIR/$long_stem.MYR"

# ---- names differing only in letter case ----------------------------------------
# Three worlds, each titled after the file it ends up in.
for name in TOWN.MYR Town.Myr town.myr; do
  title="${name%.*}"
  e2e_start_editor "T$title"
  e2e_keys S
  e2e_wait_for "Save world"
  e2e_keys -l "SAVING"
  e2e_keys Enter
  e2e_wait_gone "Save world"
  e2e_keys q
  e2e_wait_for "EXIT=0"
  e2e_tmux kill-server >/dev/null 2>&1
  [ -s "$E2E_DIR/SAVING.MYR" ] || e2e_fail "no SAVING.MYR for $name"
  mv "$E2E_DIR/SAVING.MYR" "$E2E_DIR/$name"
done
for name in TOWN.MYR Town.Myr town.myr; do cp "$E2E_DIR/$name" "$E2E_DIR/$name.before"; done

# The list shows all three; each one chosen opens its own file.
position=0
for title in TOWN Town town; do
  e2e_start_editor Scratch
  e2e_keys l
  if [ "$(e2e_wait_for_any "Save first?" "MYR Worlds")" = "Save first?" ]; then e2e_keys n; fi
  e2e_wait_for "MYR Worlds"
  e2e_wait_for "Town"
  for step in $(seq "$position"); do e2e_keys Down; done
  e2e_keys Enter
  e2e_wait_for " T$title "
  position=$((position + 1))
  [ "$title" = town ] && break
  e2e_keys q
  e2e_wait_for "EXIT=0"
  e2e_tmux kill-server >/dev/null 2>&1
done

# A change saved with S goes back to town.myr, and only there.
e2e_keys Down Space
e2e_keys S
e2e_wait_for "Save world"
e2e_keys Enter
e2e_wait_gone "Save world"
e2e_keys q
e2e_wait_for "EXIT=0"
cmp -s "$E2E_DIR/town.myr" "$E2E_DIR/town.myr.before" && e2e_fail "the save did not reach town.myr"
cmp -s "$E2E_DIR/TOWN.MYR" "$E2E_DIR/TOWN.MYR.before" || e2e_fail "saving town changed TOWN.MYR"
cmp -s "$E2E_DIR/Town.Myr" "$E2E_DIR/Town.Myr.before" || e2e_fail "saving town changed Town.Myr"
[ "$(ls "$E2E_DIR" | grep -ci '^town\.myr$')" -eq 3 ] || e2e_fail "the three worlds are not three files: $(ls "$E2E_DIR")"
exit 0
