#!/usr/bin/env bash
# Keys that arrive together keep their own Shift state: two Shift+Right and
# a plain Right sent in one burst draw exactly two squares, as they would
# typed one by one.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8

e2e_start_editor Burst
e2e_keys Down
e2e_wait_keys_read
# One send-keys call: the terminal receives the three keys in one write.
e2e_keys S-Right S-Right Right S-Right Right
# Squares (30, 13) and (31, 13) drawn, (32, 13) passed over, (33, 13) drawn.
e2e_assert_at 13 30 "██ █"
e2e_keys q
e2e_wait_for "Save first?"
e2e_keys n
e2e_wait_for "EXIT=0"
exit 0
