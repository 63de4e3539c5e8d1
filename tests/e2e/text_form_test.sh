#!/usr/bin/env bash
# The text form with the real editor: an object's program saved with S is
# exported, one line of it changed in the JSON and imported; the editor
# opens the imported world with L and its S writes the very bytes import
# wrote, the changed line in them.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8
[ -n "${MYRTOOL_BINARY:-}" ] || { echo "text_form_test: MYRTOOL_BINARY is not set, skipped"; exit 0; }

e2e_start_editor Hall
e2e_wait_for "Switch boards"
e2e_open_new_object_program
e2e_keys "@Guard" Enter "#end"
e2e_wait_for "#end"
e2e_keys Escape
e2e_wait_for "Switch boards"
e2e_save_world TOWER

cd "$E2E_DIR" || e2e_fail "no test folder"
"$MYRTOOL_BINARY" export TOWER.MYR -o TOWER.json || e2e_fail "export refused the saved world"
grep -qF '"@Guard",' TOWER.json || e2e_fail "the program's first line is not a line of the JSON"
"$MYRTOOL_BINARY" import TOWER.json -o SAME.MYR || e2e_fail "import refused the exported world"
cmp -s TOWER.MYR SAME.MYR || e2e_fail "export and import did not give back the bytes S wrote"
rm SAME.MYR
sed 's/"@Guard"/"@Watch"/' TOWER.json > EDITED.json
"$MYRTOOL_BINARY" import EDITED.json -o EDITED.MYR || e2e_fail "import refused the edited text"
changes="$("$MYRTOOL_BINARY" diff TOWER.MYR EDITED.MYR)"
[ $? -eq 1 ] || e2e_fail "diff did not exit with 1 for different worlds"
[[ "$changes" == *'program changed'*'-1: "@Guard"'*'+1: "@Watch"'* ]] || e2e_fail "diff said: $changes"
# The edited world takes the saved one's place (S names a world after its
# file, so it is opened and saved under the name it carries).
mv EDITED.MYR TOWER.MYR
cp TOWER.MYR IMPORTED.BIN
imported_inode="$(stat -c %i TOWER.MYR)"

e2e_keys l
e2e_wait_for "MYR Worlds"
e2e_wait_for "TOWER"
e2e_keys Enter
e2e_wait_for " Hall "
e2e_keys S
e2e_wait_for "Save world:"
e2e_keys Enter
e2e_wait_for "Switch boards"
# A save writes a new file and renames it over the old one.
for wait in $(seq 50); do [ "$(stat -c %i TOWER.MYR)" != "$imported_inode" ] && break; sleep 0.1; done
[ "$(stat -c %i TOWER.MYR)" != "$imported_inode" ] || e2e_fail "S did not write TOWER.MYR"
cmp -s TOWER.MYR IMPORTED.BIN || e2e_fail "the editor's S of the imported world wrote other bytes than import"
grep -qaF $'@Watch\r#end\r' TOWER.MYR || e2e_fail "the changed line is not in the world the editor saved"

e2e_keys q
e2e_wait_for "EXIT=0"
exit 0
