#!/usr/bin/env bash
# The configuration screen at its rows and columns, in its colours; Escape
# ends the program with exit code 0 and gives the terminal back.
source "$(dirname "$0")/lib.sh"

e2e_start --term xterm-256color -- /nosnow TOWN.MYR
e2e_wait_for "Video mode:"

e2e_assert_at 2 31 "<=-  Kestrelwyn  -=>"
e2e_assert_at 3 35 "Version 4.17"
e2e_assert_at 4 24 "A world editor for Linux terminals"
e2e_assert_at 7 1 "============================="
e2e_assert_at 7 30 " Game Configuration "
e2e_assert_at 7 50 "==============================="
e2e_assert_at 24 1 "$(printf '=%.0s' {1..80})"
e2e_assert_at 25 1 "myr world editor"
e2e_assert_at 25 59 " Press ESC to abort "
e2e_assert_at 9 1 "  Video mode:  C)olor,  M)onochrome?"

# White title, blue rules, black on light grey for ESC (nearest 256-colour
# entries: white 231, blue 19, black 16, light grey 248).
e2e_assert_styled 2 $'\e\\[[0-9;]*38;5;231[0-9;]*m<=-  Kestrelwyn'
e2e_assert_styled 7 $'38;5;19[0-9;]*m====='
e2e_assert_styled 25 $'48;5;248[0-9;]*m(\e\\[[0-9;]*m)*ESC'

# Keys other than C, M and Escape are ignored.
e2e_keys x
e2e_wait_keys_read
e2e_assert_at 9 1 "  Video mode:  C)olor,  M)onochrome?"

e2e_keys Escape
e2e_wait_for "EXIT=0"
e2e_wait_for "TERMINAL=COOKED"
e2e_screen | grep -qF "Kestrelwyn" && e2e_fail "the main screen was not restored"
exit 0
