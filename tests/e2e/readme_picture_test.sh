#!/usr/bin/env bash
# The README's picture is what its own first steps make: the first board
# titled "Yard", a line of walls drawn with Shift+Right, the world saved as
# YARD.MYR, then `myrtool render YARD.MYR --sidebar -o first-board.png`.
# The picture made here must be the one in docs/; MYR_UPDATE_PICTURE=1
# writes it there instead.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8
[ -n "${MYRTOOL_BINARY:-}" ] || exit 0
picture="$(cd "$(dirname "$0")/../.." && pwd)/docs/first-board.png"

e2e_start_editor Yard
e2e_keys Down
for step in 1 2 3 4 5; do e2e_keys S-Right; done
e2e_wait_for "█████"
e2e_save_world YARD
e2e_keys q
e2e_wait_for "EXIT=0"

"$MYRTOOL_BINARY" render "$E2E_DIR/YARD.MYR" --sidebar -o "$E2E_DIR/first-board.png" ||
  e2e_fail "myrtool render refused the world"
if [ -n "${MYR_UPDATE_PICTURE:-}" ]; then
  cp "$E2E_DIR/first-board.png" "$picture"
fi
cmp "$E2E_DIR/first-board.png" "$picture" ||
  e2e_fail "the picture differs from docs/first-board.png (when the editor's look changed on purpose, run this test with MYR_UPDATE_PICTURE=1 to remake it)"
exit 0
