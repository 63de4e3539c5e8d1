#!/usr/bin/env bash
# The recovery journal as it happens: an editor killed two seconds after a
# change offers it back at the next start (yes: the world with it, saved
# byte for byte as an editor never killed saves it; no: RESCUE1.MYR holds
# it); the same for a world never saved and for a change on the second board
# of a 256-board world; kills during the journal's own writes never give a
# wrong world; a second editor on the same world asks first, a lock left by
# a killed one does not; a world file changed by another program is not
# overwritten without a question; a change made in W or I is recovered
# though the editor was killed with the screen open; a damaged journal is
# not applied; the file list shows no journal; a journal that no longer fits
# on a full disk is written afresh; the journal's bytes are flushed to disk.
source "$(dirname "$0")/lib.sh"
: "${MYRTOOL_BINARY:?MYRTOOL_BINARY must name the built myrtool}"
export LC_ALL=C.UTF-8

journal="$E2E_DIR/.HALL.MYR-journal"
# The test ends and starts editors one after another: a session of its own
# keeps the tmux server up between them.
e2e_tmux new-session -d -s keeper sleep 600 || e2e_fail "tmux could not start"

# Starts the editor on the arguments and waits for the board.
open_editor() {
  e2e_start "$@"
  e2e_wait_for "Video mode:"
  e2e_keys c
}

kill_editor() {
  local pid
  pid="$(e2e_program_pid)"
  [ -n "$pid" ] || e2e_fail "the editor is not running"
  kill -9 "$pid"
  e2e_wait_until "the killed editor is gone" process_gone "$pid"
  e2e_tmux kill-session -t "$E2E_SESSION"
}
process_gone() { ! kill -0 "$1" 2>/dev/null; }

# Leaves with Q, answering a "Save first?" with N.
quit_editor() {
  e2e_keys q
  if [ "$(e2e_wait_for_any "Save first?" "EXIT=")" = "Save first?" ]; then e2e_keys n; fi
  e2e_wait_for "EXIT=0"
  e2e_tmux kill-session -t "$E2E_SESSION"
}

# S with the name offered, back in the editor once it says so.
save_as_offered() {
  e2e_keys s
  e2e_wait_for "Save world:"
  e2e_keys Enter
  e2e_wait_for "Saved"
}

file_size() { stat -c %s "$1" 2>/dev/null || echo 0; }
journal_holds_a_change() { [ "$(file_size "$1")" -gt "$2" ]; }

# Waits until the journal named holds more than its header, and fails
# unless that happened within two seconds of the change.
wait_journal_recorded() {
  local file="$1" started=$SECONDS
  e2e_wait_until "the journal records the change" journal_holds_a_change "$file" 100
  [ $((SECONDS - started)) -le 2 ] || e2e_fail "the journal took more than 2 s to record the change"
}

# HALL.MYR as BASE.MYR holds it, one plot right of the player journaled,
# then the editor killed: the journal is left behind.
plot_and_kill() {
  cp "$E2E_DIR/BASE.MYR" "$E2E_DIR/HALL.MYR"
  open_editor -- HALL
  e2e_wait_for " Hall "
  e2e_keys Right Space
  wait_journal_recorded "$journal"
  kill_editor
}

# ---- a world saved before: one plot, killed, offered back ------------------------

e2e_start_editor Hall
e2e_save_world HALL
quit_editor
[ -e "$E2E_DIR/.HALL.MYR-lock" ] && e2e_fail "a lock stays after the editor ended"
mkdir -p "$E2E_DIR/ref"
cp "$E2E_DIR/HALL.MYR" "$E2E_DIR/BASE.MYR"

# What an editor that is never killed saves after the same plot.
cp "$E2E_DIR/BASE.MYR" "$E2E_DIR/ref/HALL.MYR"
open_editor -- ref/HALL
e2e_wait_for " Hall "
e2e_keys Right Space
save_as_offered
quit_editor

plot_and_kill
[ -s "$journal" ] || e2e_fail "the journal went with the killed editor"
# myrtool takes the changes up without the editor, and leaves the journal.
"$MYRTOOL_BINARY" recover "$E2E_DIR/HALL.MYR" -o "$E2E_DIR/TOOL.MYR" >/dev/null || e2e_fail "myrtool recover failed"
cmp -s "$E2E_DIR/TOOL.MYR" "$E2E_DIR/ref/HALL.MYR" || e2e_fail "myrtool recover gives another world"
# The world named in other letters, as the editor takes it, finds its journal too.
"$MYRTOOL_BINARY" recover "$E2E_DIR/hall.myr" -o "$E2E_DIR/TOOL2.MYR" >/dev/null || e2e_fail "myrtool recover hall.myr failed"
cmp -s "$E2E_DIR/TOOL2.MYR" "$E2E_DIR/ref/HALL.MYR" || e2e_fail "myrtool recover hall.myr gives another world"
[ -s "$journal" ] || e2e_fail "myrtool recover removed the journal"

open_editor -- HALL
e2e_wait_for "Unsaved changes"
e2e_wait_for "found. Recover?"
e2e_keys y
e2e_wait_for " Hall "
save_as_offered
cmp -s "$E2E_DIR/HALL.MYR" "$E2E_DIR/ref/HALL.MYR" || e2e_fail "the world recovered and saved differs from one never killed"
e2e_wait_until "the save removes the journal" test ! -e "$journal"
quit_editor

# No: the journal's world is kept as RESCUE1.MYR, the world opens as stored.
plot_and_kill
open_editor -- HALL
e2e_wait_for "found. Recover?"
e2e_keys n
e2e_wait_for "Changes kept as"
e2e_wait_for "RESCUE1.MYR"
cmp -s "$E2E_DIR/RESCUE1.MYR" "$E2E_DIR/ref/HALL.MYR" || e2e_fail "RESCUE1.MYR does not hold the change"
cmp -s "$E2E_DIR/HALL.MYR" "$E2E_DIR/BASE.MYR" || e2e_fail "the world file changed"
[ -e "$journal" ] && e2e_fail "the journal stays after its world was kept"
quit_editor

# An undo is a change like any other: two plots, one undone, and the
# journal holds the world with the first alone.
cp "$E2E_DIR/BASE.MYR" "$E2E_DIR/HALL.MYR"
open_editor -- HALL
e2e_wait_for " Hall "
e2e_keys Right Space Right Space
wait_journal_recorded "$journal"
e2e_wait_file_settled "$journal"
before_undo="$(file_size "$journal")"
e2e_keys C-z
e2e_wait_until "the journal records the undo" journal_holds_a_change "$journal" "$before_undo"
kill_editor
"$MYRTOOL_BINARY" recover "$E2E_DIR/HALL.MYR" -o "$E2E_DIR/UNDONE.MYR" >/dev/null || e2e_fail "myrtool recover failed"
cmp -s "$E2E_DIR/UNDONE.MYR" "$E2E_DIR/ref/HALL.MYR" || e2e_fail "the journal does not hold the undo"
rm -f "$journal"

# ---- a world never saved ----------------------------------------------------------

unnamed="$E2E_DIR/.myr-unnamed-journal"
e2e_start_editor Yard
e2e_keys Right Space
e2e_save_world REFYARD
quit_editor
rm -f "$E2E_DIR/REFYARD.MYR"
# The reference is saved under the name the recovered world will be saved as.
e2e_start_editor Yard
e2e_keys Right Space
e2e_save_world YARD
quit_editor
mv "$E2E_DIR/YARD.MYR" "$E2E_DIR/ref/YARD.MYR"

e2e_start_editor Yard
e2e_keys Right Space
wait_journal_recorded "$unnamed"
kill_editor
open_editor
e2e_wait_for "found. Recover?"
e2e_keys y
e2e_wait_for " Yard "
e2e_save_world YARD
cmp -s "$E2E_DIR/YARD.MYR" "$E2E_DIR/ref/YARD.MYR" || e2e_fail "the unnamed world recovered and saved differs"
[ -e "$unnamed" ] && e2e_fail "the unnamed world's journal stays after its save"
quit_editor

# ---- the second board of a 256-board world -----------------------------------------

# HALL has the title board and "Hall": the world made of the title board and
# COPIES (255) copies of Hall, the first block's board count set to match.
make_big_world() {
  local from="$1" to="$2" copies="${3:-255}" first
  first="$(od -An -tu2 -j512 -N2 "$from" | tr -d ' ')"
  # shellcheck disable=SC2059  # the count as an octal escape
  { head -c 2 "$from"; printf "\\$(printf %03o "$copies")\\000"; tail -c +5 "$from" | head -c 508
    tail -c +513 "$from" | head -c $((2 + first)); } > "$to"
  tail -c +$((512 + 2 + first + 1)) "$from" > "$E2E_DIR/entry"
  for _ in $(seq "$copies"); do cat "$E2E_DIR/entry"; done >> "$to"
}
make_big_world "$E2E_DIR/BASE.MYR" "$E2E_DIR/BIG.MYR"
"$MYRTOOL_BINARY" check "$E2E_DIR/BIG.MYR" >/dev/null || e2e_fail "the 256-board world does not check"
cp "$E2E_DIR/BIG.MYR" "$E2E_DIR/BIGBASE.MYR"
cp "$E2E_DIR/BIG.MYR" "$E2E_DIR/ref/BIG.MYR"
open_editor -- ref/BIG
e2e_wait_for " Hall "
e2e_keys PageDown Right Space
save_as_offered
quit_editor

open_editor -- BIG
e2e_wait_for " Hall "
e2e_keys PageDown Right Space
wait_journal_recorded "$E2E_DIR/.BIG.MYR-journal"
kill_editor
# The journal grows by the board changed and the header, not the world.
entry="$(file_size "$E2E_DIR/entry")"
[ "$(file_size "$E2E_DIR/.BIG.MYR-journal")" -le $((2 * entry + 700)) ] ||
  e2e_fail "the journal holds $(file_size "$E2E_DIR/.BIG.MYR-journal") bytes for one board of $entry"
open_editor -- BIG
e2e_wait_for "found. Recover?"
e2e_keys y
save_as_offered
cmp -s "$E2E_DIR/BIG.MYR" "$E2E_DIR/ref/BIG.MYR" || e2e_fail "the 256-board world recovered and saved differs"
quit_editor

# ---- kills during the journal's own writes -------------------------------------------

# Draw mode plots a square at each step; the editor is killed at a
# different moment of the stroke each time. Whatever is recovered checks
# and reads; the journal's reading itself is tried cut at every byte by the
# unit tests.
for try in 1 2 3 4 5 6 7 8 9 10; do
  cp "$E2E_DIR/BASE.MYR" "$E2E_DIR/HALL.MYR"
  open_editor -- HALL
  e2e_wait_for " Hall "
  e2e_keys Down Tab
  for _ in $(seq 12); do e2e_keys Right; done
  sleep "$((try / 10)).$((try % 10))"
  kill_editor
  open_editor -- HALL
  answer="$(e2e_wait_for_any "found. Recover?" " Hall ")"
  if [ "$answer" = "found. Recover?" ]; then
    e2e_keys y
    e2e_wait_for " Hall "
    save_as_offered
  fi
  quit_editor
  "$MYRTOOL_BINARY" check "$E2E_DIR/HALL.MYR" >/dev/null || e2e_fail "try $try: the recovered world does not check"
  "$MYRTOOL_BINARY" export "$E2E_DIR/HALL.MYR" -o "$E2E_DIR/try.json" >/dev/null ||
    e2e_fail "try $try: the recovered world cannot be read"
done

# ---- two editors on one world ----------------------------------------------------------

cp "$E2E_DIR/BASE.MYR" "$E2E_DIR/HALL.MYR"
open_editor -- HALL
e2e_wait_for " Hall "
E2E_SESSION=second open_editor -- HALL
E2E_SESSION=second e2e_wait_for "Open in another"
E2E_SESSION=second e2e_wait_for "editor! Open?"
E2E_SESSION=second e2e_keys n
# No: the world was not opened; a blank one is begun as at any start.
E2E_SESSION=second e2e_wait_for "Room's Title:"
E2E_SESSION=second e2e_tmux kill-session -t second
# A killed editor's lock is left behind, and asks nothing.
kill_editor
[ -e "$E2E_DIR/.HALL.MYR-lock" ] || e2e_fail "the killed editor left no lock to try"
open_editor -- HALL
e2e_wait_for " Hall "
e2e_screen | grep -qF "Open in another" && e2e_fail "a dead editor's lock asked"
quit_editor

# ---- the world file changed by another program -----------------------------------------

"$MYRTOOL_BINARY" copy "$E2E_DIR/BIGBASE.MYR" "$E2E_DIR/OTHER.MYR" >/dev/null
open_editor -- HALL
e2e_wait_for " Hall "
e2e_keys Right Space
"$MYRTOOL_BINARY" copy "$E2E_DIR/OTHER.MYR" "$E2E_DIR/HALL.MYR" >/dev/null || e2e_fail "myrtool copy failed"
cp "$E2E_DIR/HALL.MYR" "$E2E_DIR/theirs.MYR"
e2e_keys s
e2e_wait_for "Save world:"
e2e_keys Enter
e2e_wait_for "File changed on"
e2e_wait_for "disk! Overwrite?"
e2e_keys n
e2e_wait_for "Switch boards"
cmp -s "$E2E_DIR/HALL.MYR" "$E2E_DIR/theirs.MYR" || e2e_fail "N did not keep the other program's file"
# Yes replaces it.
e2e_keys s
e2e_wait_for "Save world:"
e2e_keys Enter
e2e_wait_for "disk! Overwrite?"
e2e_keys y
e2e_wait_for "Saved"
cmp -s "$E2E_DIR/HALL.MYR" "$E2E_DIR/theirs.MYR" && e2e_fail "Y did not save"
quit_editor

# ---- a damaged journal -----------------------------------------------------------------

plot_and_kill
rm -f "$E2E_DIR"/RESCUE*.MYR
# One byte of the recorded board flipped.
size="$(file_size "$journal")"
byte="$(od -An -tu1 -j $((size - 40)) -N1 "$journal" | tr -d ' ')"
printf "$(printf '\\%03o' $((byte ^ 1)))" | dd of="$journal" bs=1 seek=$((size - 40)) conv=notrunc 2>/dev/null
open_editor -- HALL
e2e_wait_for "Damaged journal"
e2e_wait_for "Changes kept as"
e2e_wait_for " Hall "
cmp -s "$E2E_DIR/HALL.MYR" "$E2E_DIR/BASE.MYR" || e2e_fail "the damaged journal changed the world file"
[ -e "$E2E_DIR/RESCUE1.MYR" ] || e2e_fail "the damaged journal's world was not kept"

# ---- the file list ----------------------------------------------------------------------

e2e_keys Right Space
wait_journal_recorded "$journal"
e2e_keys l
e2e_wait_for "Save first?"
e2e_keys n
e2e_wait_for "MYR Worlds"
e2e_screen | grep -qi "journal\|lock\|unnamed" && e2e_fail "the world list shows a journal or a lock"
e2e_keys Escape
e2e_wait_gone "MYR Worlds"
quit_editor

# ---- a rescue takes the journal's place ------------------------------------------------

# Ended from outside, the editor rescues the world; once the rescue file is
# whole, the journal of the same changes goes.
cp "$E2E_DIR/BASE.MYR" "$E2E_DIR/HALL.MYR"
rm -f "$E2E_DIR"/RESCUE*.MYR
open_editor -- HALL
e2e_wait_for " Hall "
e2e_keys Right Space
wait_journal_recorded "$journal"
kill -TERM "$(e2e_program_pid)"
e2e_wait_for "EXIT=143"
[ -s "$E2E_DIR/RESCUE1.MYR" ] || e2e_fail "the world was not rescued"
[ -e "$journal" ] && e2e_fail "the journal stays beside a whole rescue file"
[ -e "$E2E_DIR/.HALL.MYR-lock" ] && e2e_fail "the lock stays after the rescue"
e2e_tmux kill-session -t "$E2E_SESSION"

# ---- a program being typed ---------------------------------------------------------------

# The program editor keeps its text apart until it closes; what is typed is
# journaled all the same, with the object just placed.
cp "$E2E_DIR/BASE.MYR" "$E2E_DIR/HALL.MYR"
rm -f "$journal"
open_editor -- HALL
e2e_wait_for " Hall "
e2e_open_new_object_program
e2e_keys "@keeper" Enter "#end"
e2e_wait_for "@keeper"
wait_journal_recorded "$journal"
kill_editor
"$MYRTOOL_BINARY" recover "$E2E_DIR/HALL.MYR" -o "$E2E_DIR/TYPED.MYR" >/dev/null || e2e_fail "myrtool recover of a program failed"
"$MYRTOOL_BINARY" export "$E2E_DIR/TYPED.MYR" -o "$E2E_DIR/typed.json" >/dev/null || e2e_fail "the recovered program cannot be read"
grep -qF '"#end"' "$E2E_DIR/typed.json" || e2e_fail "the program being typed was not journaled"
rm -f "$journal"

# ---- a change in a screen still open -------------------------------------------------------

# W and I change the world while they stay open: the change is journaled
# once the keys pause, and an editor killed with the screen open gives it
# back, saved byte for byte as an editor never killed saves it.
mkdir -p "$E2E_DIR/screen"
# SHOWN KEYS...: the keys open a screen and make a change it then shows.
kill_inside_screen() {
  local shown="$1"
  shift
  cp "$E2E_DIR/BASE.MYR" "$E2E_DIR/screen/HALL.MYR"
  open_editor -- screen/HALL
  e2e_wait_for " Hall "
  e2e_keys "$@"
  e2e_wait_for "$shown"
  e2e_keys Escape
  e2e_wait_gone "$shown"
  save_as_offered
  quit_editor

  cp "$E2E_DIR/BASE.MYR" "$E2E_DIR/HALL.MYR"
  rm -f "$journal"
  open_editor -- HALL
  e2e_wait_for " Hall "
  e2e_keys "$@"
  e2e_wait_for "$shown"
  wait_journal_recorded "$journal"
  e2e_screen | grep -qF "$shown" || e2e_fail "the screen closed before the kill"
  kill_editor
  open_editor -- HALL
  e2e_wait_for "found. Recover?"
  e2e_keys y
  e2e_wait_for " Hall "
  save_as_offered
  cmp -s "$E2E_DIR/HALL.MYR" "$E2E_DIR/screen/HALL.MYR" || e2e_fail "the change made in the open screen was not recovered: $shown"
  quit_editor
}
kill_inside_screen "Starting health: 123" w Enter 123 Enter
kill_inside_screen "Board is dark: Yes" i Down Down Enter

# ---- a full disk -----------------------------------------------------------------------

# On a small disk of its own (root may mount one; others skip this), the
# journal holding the last free page never makes a save fail, and a journal
# that cannot be written is told once on the sidebar.
full="$E2E_DIR/full"
mkdir "$full"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=64k tmpfs "$full" 2>/dev/null; then
  # A failure lets the disk go, lazily, as the editor on it may still run.
  trap 'umount -l "$full" 2>/dev/null; e2e_cleanup' EXIT
  cp "$E2E_DIR/BASE.MYR" "$full/HALL.MYR"
  page="$(getconf PAGESIZE)"
  fallocate -l $(($(df -B1 --output=avail "$full" | tail -1) - page)) "$full/filler" || e2e_fail "the disk could not be filled"
  open_editor -- full/HALL
  e2e_wait_for " Hall "
  e2e_keys Right Space
  wait_journal_recorded "$full/.HALL.MYR-journal"
  save_as_offered
  cmp -s "$full/HALL.MYR" "$E2E_DIR/ref/HALL.MYR" || e2e_fail "the save on a full disk wrote another world"
  fallocate -l $(($(df -B1 --output=avail "$full" | tail -1))) "$full/filler2" 2>/dev/null
  e2e_keys Right Space
  e2e_wait_for "No journal:"
  e2e_wait_for "disk full"
  quit_editor
  # A journal left on the full disk and kept, with N, in the home folder
  # (the world's cannot take it): the editor stays in the world's folder,
  # and its save goes there.
  rm -f "$full/filler2"
  open_editor -- full/HALL
  e2e_wait_for " Hall "
  e2e_keys Right Right Space
  wait_journal_recorded "$full/.HALL.MYR-journal"
  kill_editor
  fallocate -l $(($(df -B1 --output=avail "$full" | tail -1))) "$full/filler2" 2>/dev/null
  mkdir -p "$E2E_DIR/home"
  open_editor --env "HOME=$E2E_DIR/home" -- full/HALL
  e2e_wait_for "found. Recover?"
  e2e_keys n
  e2e_wait_for "Changes kept as"
  [ -s "$E2E_DIR/home/RESCUE1.MYR" ] || e2e_fail "the journal was not kept in the home folder"
  rm -f "$full"/filler*
  e2e_keys Right Right Space
  save_as_offered
  [ -e "$E2E_DIR/home/HALL.MYR" ] && e2e_fail "the save went to the folder the rescue file went to"
  cmp -s "$full/HALL.MYR" "$E2E_DIR/ref/HALL.MYR" && e2e_fail "the save did not reach the world's folder"
  quit_editor
  # A journal that no longer fits on the disk is written afresh, smaller,
  # and a kill after it still gives every change back, as an editor never
  # killed saves them. The world has 41 boards, more than the room left:
  # only the records of the board plotted on fit, not every board's.
  make_big_world "$E2E_DIR/BASE.MYR" "$E2E_DIR/MANY.MYR" 40
  for plots in ref kill; do
    cp "$E2E_DIR/MANY.MYR" "$full/HALL.MYR"
    rm -f "$full"/.HALL.MYR-journal* "$full"/RESCUE*.MYR
    fallocate -l $(($(df -B1 --output=avail "$full" | tail -1) - page)) "$full/filler"
    open_editor -- full/HALL
    e2e_wait_for " Hall "
    for _ in $(seq 40); do
      before="$(e2e_file_id "$full/.HALL.MYR-journal")"
      e2e_keys Right Space
      e2e_wait_until "the journal records the plot" e2e_file_written "$full/.HALL.MYR-journal" "$before"
    done
    e2e_screen | grep -qF "No journal:" && e2e_fail "the journal was given up on a disk it still fits on"
    rm -f "$full/filler"
    if [ "$plots" = ref ]; then
      save_as_offered
      quit_editor
      mv "$full/HALL.MYR" "$E2E_DIR/ref/FULL.MYR"
    else
      kill_editor
      "$MYRTOOL_BINARY" recover "$full/HALL.MYR" -o "$E2E_DIR/FULL.MYR" >/dev/null || e2e_fail "nothing to recover after the disk filled"
      cmp -s "$E2E_DIR/FULL.MYR" "$E2E_DIR/ref/FULL.MYR" || e2e_fail "the journal rewritten on the full disk lost changes"
    fi
  done
  umount "$full" || e2e_fail "the small disk could not be let go"
  trap e2e_cleanup EXIT
fi

# ---- the journal reaches the disk ---------------------------------------------------------

# Power loss cannot be made here: a preloaded library notes every flush to
# disk (fsync, fdatasync) with the name of the file flushed.
if command -v cc >/dev/null; then
  cat > "$E2E_DIR/count_flushes.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static void note(int descriptor) {
  char link[64], name[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  ssize_t length = readlink(link, name, sizeof name - 1);
  if (length < 0) return;
  name[length] = 0;
  FILE* log = fopen(getenv("FLUSH_LOG"), "a");
  if (log) {
    fprintf(log, "%s\n", name);
    fclose(log);
  }
}
int fsync(int descriptor) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  note(descriptor);
  return real(descriptor);
}
int fdatasync(int descriptor) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
  note(descriptor);
  return real(descriptor);
}
C
  cc -shared -fPIC -o "$E2E_DIR/count_flushes.so" "$E2E_DIR/count_flushes.c" -ldl || e2e_fail "the flush counter did not build"
  flushes="$E2E_DIR/flushes.log"
  : > "$flushes"
  cp "$E2E_DIR/BASE.MYR" "$E2E_DIR/HALL.MYR"
  open_editor --env "LD_PRELOAD=$E2E_DIR/count_flushes.so" --env "FLUSH_LOG=$flushes" -- HALL
  e2e_wait_for " Hall "
  e2e_keys Right Space
  started=$SECONDS
  e2e_wait_until "the journal is flushed to disk" grep -q "HALL.MYR-journal" "$flushes"
  [ $((SECONDS - started)) -le 2 ] || e2e_fail "the journal reached the disk more than 2 s after the change"
  # Once flushed (the journal, then its folder), an idle editor flushes
  # nothing more: the count stays through four windows of half a second.
  e2e_wait_file_settled "$flushes"
  settled="$(wc -l < "$flushes")"
  for _ in 1 2 3 4; do e2e_wait_file_settled "$flushes"; done
  [ "$(wc -l < "$flushes")" = "$settled" ] || e2e_fail "an idle editor went on flushing: $(cat "$flushes")"
  quit_editor
fi
exit 0
