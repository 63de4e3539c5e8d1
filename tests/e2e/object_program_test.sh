#!/usr/bin/env bash
# Placing an object in a real terminal: F2 and "O" place it right of the
# player, the parameter screen takes its character and then its program in
# the text editor, and S saves the world. The saved file holds the program
# lines, each ended by character 13, and the character chosen.
source "$(dirname "$0")/lib.sh"
# The board's rows hold code page 437 glyphs as UTF-8: columns are counted
# in characters only under a UTF-8 locale.
export LC_ALL=C.UTF-8

e2e_start_editor Hall
e2e_wait_for "Switch boards"

e2e_keys Right F2
e2e_wait_for "Creatures:"
e2e_assert_at 8 62 " O "
e2e_assert_at 8 66 "Object"
e2e_keys o
e2e_wait_for "Character?"
e2e_assert_at 7 65 "Creatures:"
e2e_assert_at 8 65 "Object"
# Character 1 (a face) is offered first; two steps right give character 3.
e2e_keys Right Right Enter
e2e_wait_for "Edit Program"
e2e_keys "@Guard" Enter "#end"
e2e_wait_for "#end"
e2e_keys Escape
e2e_wait_for "Switch boards"
# The object shows its character 3, a heart, right of the player, once the
# blinking cursor has stepped off it.
e2e_keys Down
e2e_wait_for "☻♥"
e2e_assert_at 12 30 "☻♥"

e2e_save_world TOWER
world="$E2E_DIR/TOWER.MYR"
grep -qaF $'@Guard\r#end\r' "$world" || e2e_fail "the program's lines are not in the saved world"

if [ -n "${MYRTOOL_BINARY:-}" ]; then
  info="$("$MYRTOOL_BINARY" info "$world")" || e2e_fail "myrtool info refused the saved world: $info"
  printf '%s\n' "$info" | grep -q "TOWER" || e2e_fail "myrtool does not name the world TOWER: $info"
fi

e2e_keys Q
e2e_wait_for "EXIT=0"
exit 0
