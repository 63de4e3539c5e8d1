#!/usr/bin/env bash
# Boards in a real terminal: B adds a second board, PgUp and PgDn switch
# between them, I retitles one, S saves, and myrtool reads the boards back.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8

e2e_start_editor Hall

# The list starts on Hall; the line below it adds a board.
e2e_keys B
e2e_wait_for "Add new board"
e2e_assert_at 14 10 "Hall"
e2e_keys Down Enter
e2e_wait_for "Add new board? "
e2e_keys y
e2e_wait_for "Room's Title:"
e2e_keys Cave Enter
e2e_wait_for " Cave "

e2e_keys PPage
e2e_wait_for " Hall "
e2e_keys NPage
e2e_wait_for " Cave "

e2e_keys I
e2e_wait_for "Board Information"
e2e_assert_at 14 10 "         Title: Cave"
e2e_assert_at 15 10 "      Can fire: 255 shots."
e2e_keys Enter
e2e_wait_for "New title for board:"
e2e_keys Grotto Enter
e2e_wait_gone "Board Information"

e2e_keys S
e2e_wait_for "Save world:"
e2e_keys CAVES Enter
world="$E2E_DIR/CAVES.MYR"
for wait in $(seq 50); do [ -s "$world" ] && break; sleep 0.1; done
[ -s "$world" ] || e2e_fail "no CAVES.MYR was written"
e2e_keys Q
e2e_wait_for "EXIT=0"

if [ -n "${MYRTOOL_BINARY:-}" ]; then
  info="$("$MYRTOOL_BINARY" info "$world")" || e2e_fail "myrtool info refused the saved world: $info"
  for expected in "boards: 3" 'board 1: "Hall"' 'board 2: "Grotto"'; do
    printf '%s\n' "$info" | grep -qF "$expected" || e2e_fail "myrtool info lacks $expected: $info"
  done
fi
exit 0
