#!/usr/bin/env bash
# Ctrl-E in the program editor opens the program in the author's own
# editor (EDITOR, here a script) as UTF-8, in the terminal handed over, and
# takes back what it leaves when it ends well; Ctrl-Z in the program
# editor takes back typing, a cut and a paste.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8

editor="$E2E_DIR/editor.sh"
cat >"$editor" <<SCRIPT
#!/bin/sh
# editor.sh FILE: does to FILE what $E2E_DIR/mode says.
cp "\$1" "$E2E_DIR/given.txt"
case "\$(cat "$E2E_DIR/mode")" in
  add) printf '#say \342\225\224\342\225\220\342\225\227\n' >>"\$1" ;;
  fail) printf 'lost\n' >"\$1"; exit 1 ;;
  long) printf '%070d\n' 0 >"\$1" ;;
  huge) yes x | head -c 60000000 >"\$1" ;;
esac
SCRIPT
chmod +x "$editor"
unset VISUAL

e2e_start_editor Hall --env "EDITOR=$editor"
e2e_open_new_object_program
e2e_keys "@guard" Enter "#end"
e2e_assert_at 14 10 "#end"

echo add >"$E2E_DIR/mode"
e2e_keys C-e
e2e_wait_for "#say ╔═╗"
[ "$(cat "$E2E_DIR/given.txt")" = "$(printf '@guard\n#end')" ] || e2e_fail "the editor was given: $(cat -A "$E2E_DIR/given.txt")"

echo fail >"$E2E_DIR/mode"
e2e_keys C-e
e2e_wait_for "with status 1"
e2e_wait_for "#say ╔═╗"

echo long >"$E2E_DIR/mode"
e2e_keys C-e
e2e_wait_for "Line 1 has"
e2e_wait_for "#say ╔═╗"
e2e_screen | grep -q "lost" && e2e_fail "a refused text was taken"

# 60 MB back from the editor: refused as it stands, without reading it all.
echo huge >"$E2E_DIR/mode"
e2e_keys C-e
e2e_wait_for "Text too long:"
e2e_wait_for "#say ╔═╗"
peak_kb="$(awk '/VmHWM/ {print $2}' "/proc/$(e2e_program_pid)/status")"
[ "$peak_kb" -lt 50000 ] || e2e_fail "the editor's peak memory after a 60 MB text: $peak_kb kB"

e2e_keys Escape
e2e_wait_for "Switch boards"
e2e_save_world KEPT
grep -qaF "$(printf '@guard\r#end\r#say \311\315\273\r')" "$E2E_DIR/KEPT.MYR" || e2e_fail "the saved program is not the edited one"
# The whole edit is one step in the board editor.
e2e_keys C-z
e2e_wait_for "Undone"
e2e_save_world UNDONE
grep -qaF "#say" "$E2E_DIR/UNDONE.MYR" && e2e_fail "the edit came back after undo"

# The text editor of "!" hands its text over the same way.
echo add >"$E2E_DIR/mode"
e2e_keys "!"
e2e_wait_for "File to open?"
e2e_keys Enter
e2e_wait_for "Exit editor"
e2e_keys "plain"
e2e_assert_at 14 10 "plain"
e2e_keys C-e
e2e_assert_at 15 10 "#say ╔═╗"
[ "$(cat "$E2E_DIR/given.txt")" = "plain" ] || e2e_fail "the text editor gave: $(cat -A "$E2E_DIR/given.txt")"
e2e_keys Escape
e2e_wait_for "Switch boards"

# --- Ctrl-Z in the program editor -----------------------------------------
E2E_SESSION="undo"
e2e_start_editor Hall
e2e_open_new_object_program
e2e_keys "@one" Enter "two" Enter
printf 'p1\np2\n' >"$E2E_DIR/paste.txt"
e2e_tmux load-buffer "$E2E_DIR/paste.txt"
e2e_tmux paste-buffer -p -t "$E2E_SESSION"
# The paste ends with a line end: the cursor (row 14) is on the empty
# line after "p2". Shift-Up selects "p2", Ctrl-X cuts it.
e2e_assert_at 13 10 "p2"
e2e_assert_at 14 10 "  "
e2e_keys S-Up C-x
e2e_assert_at 13 10 "p1"
e2e_assert_at 14 10 "  "
e2e_keys C-z
e2e_assert_at 14 10 "p2"
e2e_assert_at 13 10 "p1"
e2e_keys C-z
e2e_assert_at 13 10 "two"
e2e_assert_at 14 10 "  "
e2e_keys C-z
e2e_assert_at 14 10 "two"
# The text's end: the dotted edge right below "two".
e2e_assert_at 15 10 "  •"
exit 0
