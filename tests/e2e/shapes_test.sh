#!/usr/bin/env bash
# Shapes in a real terminal: a box drawn with R, B and the arrow keys (Shift
# moving by 5), and one drawn with a mouse drag; then saved with S, and the
# squares read back out of the world file.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8

# Sends a report as the terminal would: cell (x, y) counted from 1, which
# is board square (x, y).
report() { e2e_keys -l "$(printf '\033[<%s;%s;%s%s' "$1" "$2" "$3" "$4")"; }
repeat() { local n="$1" key="$2"; for _ in $(seq "$n"); do e2e_keys "$key"; done; }

e2e_start_editor Rooms
# From the player's square (30, 12) to (3, 4).
repeat 27 Left
repeat 8 Up
e2e_wait_keys_read
e2e_keys r
e2e_wait_for "Shape:"
e2e_keys b
e2e_wait_for "Box 1 x 1"
e2e_keys S-Right S-Right Right
repeat 4 Down
e2e_wait_for "Box 12 x 5"
e2e_keys Enter
e2e_wait_for "Switch boards"
e2e_assert_at 4 3 "████████████"
e2e_assert_at 8 3 "████████████"

# The mouse: press on (20, 15), drag through (25, 18) to (30, 20), let go.
e2e_keys r
e2e_wait_for "Shape:"
e2e_keys b
e2e_wait_for "Enter: plot"
report 0 20 15 M
report 32 25 18 M
e2e_wait_for "Box 6 x 4"
report 32 30 20 M
e2e_wait_for "Box 11 x 6"
report 0 30 20 m
e2e_wait_for "Switch boards"
e2e_assert_at 15 20 "███████████"

e2e_save_world ROOMS
e2e_keys q
e2e_wait_for "EXIT=0"

# Board 1 of world file $1 as 25 rows of 60: "#" a solid wall, "." an
# empty square, "?" anything else (the frame, the player).
board_rows() {
  perl -e '
    open(my $f, "<:raw", $ARGV[0]) or die "cannot read $ARGV[0]\n";
    local $/; my $d = <$f>; my $p = 512; my $board;
    for my $n (0 .. 1) {
      my $size = unpack("v", substr($d, $p, 2)); $p += 2;
      $board = substr($d, $p, $size); $p += $size;
    }
    my $q = 51; my @cells;
    while (@cells < 1500) {
      my ($count, $element) = unpack("CC", substr($board, $q, 2)); $q += 3;
      push @cells, ($element) x ($count == 0 ? 256 : $count);
    }
    for my $row (0 .. 24) {
      print join("", map { $_ == 21 ? "#" : $_ == 0 ? "." : "?" } @cells[$row * 60 .. $row * 60 + 59]), "\n";
    }' "$1"
}
rows="$(board_rows "$E2E_DIR/ROOMS.MYR")" || e2e_fail "ROOMS.MYR could not be read"
row() { sed -n "$1p" <<< "$rows" | cut -c "$2-$3"; }
# The key-drawn box covers exactly columns 3-14 and rows 4-8.
[ "$(row 3 2 15)" = ".............." ] || e2e_fail "above the box: $(row 3 2 15)"
[ "$(row 4 2 15)" = ".############." ] || e2e_fail "box top: $(row 4 2 15)"
for r in 5 6 7; do
  [ "$(row "$r" 2 15)" = ".#..........#." ] || e2e_fail "box row $r: $(row "$r" 2 15)"
done
[ "$(row 8 2 15)" = ".############." ] || e2e_fail "box bottom: $(row 8 2 15)"
[ "$(row 9 2 15)" = ".............." ] || e2e_fail "below the box: $(row 9 2 15)"
# The dragged box: columns 20-30, rows 15-20.
[ "$(row 15 19 31)" = ".###########." ] || e2e_fail "dragged box top: $(row 15 19 31)"
for r in 16 17 18 19; do
  [ "$(row "$r" 19 31)" = ".#.........#." ] || e2e_fail "dragged box row $r: $(row "$r" 19 31)"
done
[ "$(row 20 19 31)" = ".###########." ] || e2e_fail "dragged box bottom: $(row 20 19 31)"
[ "$(tr -cd '#' <<< "$rows" | wc -c)" -eq $((30 + 30)) ] || e2e_fail "other walls in the file: $rows"

# At 80 x 24 the screen scrolls by a row once the cursor passes the board's
# middle, but not while a shape is dragged: each terminal row stays the
# same board row, so the box let go on row 16 ends on row 16, where its
# preview showed it.
e2e_tmux kill-session -t "$E2E_SESSION" >/dev/null 2>&1
e2e_start_editor Tall --size 80x24
e2e_keys r
e2e_wait_for "Shape:"
e2e_keys b
e2e_wait_for "Enter: plot"
report 0 20 5 M
report 32 22 10 M
report 32 24 16 M
e2e_wait_for "Box 5 x 12"
report 0 24 16 m
e2e_wait_for "Switch boards"
e2e_save_world TALL
e2e_keys q
e2e_wait_for "EXIT=0"
rows="$(board_rows "$E2E_DIR/TALL.MYR")" || e2e_fail "TALL.MYR could not be read"
[ "$(row 5 19 25)" = ".#####." ] || e2e_fail "80 x 24: box top: $(row 5 19 25)"
[ "$(row 16 19 25)" = ".#####." ] || e2e_fail "80 x 24: box bottom on row 16: $(row 16 19 25)"
[ "$(row 17 19 25)" = "......." ] || e2e_fail "80 x 24: below the box: $(row 17 19 25)"

# The Linux console reports only presses and releases, in the old form
# (ESC [ M and three bytes, each 32 more than the button and the cell),
# and its release (button 3) names no button: a shape and a selection still
# end where the button was let go.
e2e_tmux kill-session -t "$E2E_SESSION" >/dev/null 2>&1
e2e_start_editor Console --term linux
old_byte() { printf "\\$(printf '%03o' $((32 + $1)))"; }
old_report() { e2e_keys -l "$(printf '\033[M')$(old_byte "$1")$(old_byte "$2")$(old_byte "$3")"; }
e2e_keys r
e2e_wait_for "Shape:"
e2e_keys b
e2e_wait_for "Enter: plot"
old_report 0 20 15
old_report 3 25 18
e2e_wait_for "Switch boards"
e2e_assert_at 15 20 "██████"
e2e_assert_at 18 20 "█████"
e2e_keys C-c
e2e_wait_for "Enter: copy"
old_report 0 20 15
old_report 3 25 18
e2e_keys Enter
e2e_wait_for "Copied 6 x 4"
e2e_keys q
e2e_wait_for "Save first?"
e2e_keys n
e2e_wait_for "EXIT=0"
exit 0
