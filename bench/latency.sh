# Key-to-screen figures through a pseudo-terminal driven by bench's own
# pty_drive (no tmux between the program and the clock): the time from
# writing a key to the last byte of the update it causes, and bursts of
# keys written at once, for the editor and for vim in the same rounds.
#
#   bench_startup_pty_rows BUILD COUNT        start-up rows, editor and vim in turn
#   bench_latency_rows BUILD ROUNDS PRESSES   adds the rows; the 256-board
#                                              world BIG.MYR and vimref.txt
#                                              are in the current folder
#
# Quiet spells asked for stay below the editor's blink gaps (165 ms and
# more), or a settle would wait for a quiet that never comes.
#
# Each round runs the editor's script and then vim's; a figure is the
# median of the rounds' medians, printed with their spread (lowest-highest).

# The keys an author presses most are timed at random moments (jitter),
# never aligned to the blink, for their tails: a step, a plot with Space
# (on the square below the player, erased and plotted in turn), undo and
# redo of it in turn, a Shift-arrow step and a menu opening. Then the rest
# as before, each press right after the screen settled.
bench_latency_myr_script() {
  local presses="$1"
  cat <<SCRIPT
expect Video mode:
send c
settle 250
send \\e[B
settle 250
jitter $BENCH_JITTER_MS
press step $presses 60 \\e[C|\\e[D
press space $presses 60 \\s
press undo $presses 60 \\x1a|\\x19
press plot $presses 60 \\e[1;2C|\\e[1;2D
press menu $presses 150 \\eOP \\e
jitter 0
press board_change $presses 150 \\e[6~|\\e[5~
repaint board 2 150
press map_open $presses 150 M \\e
send M
settle 250
press map_move $presses 60 \\e[C|\\e[D
send \\e
settle 250
SCRIPT
  bench_latency_shape_lines "$presses"
}

# A filled box over the whole board, plotted by its Enter: each press is
# the Enter, and what follows it (untimed) takes the box back with Ctrl-Z
# and stretches the next one from the top-left square to the bottom-right,
# which Escape leaves after the last press. Then a find of normal walls
# across the 256 boards: each press is F and Enter on the empty prompt,
# which lists the last search again; Escape closes the list.
bench_latency_shape_lines() {
  local presses="$1" to_corner="" stretch="" n
  for n in $(seq 59); do to_corner+='\e[D'; done
  for n in $(seq 24); do to_corner+='\e[A'; done
  for n in $(seq 12); do stretch+='\e[1;2C'; done
  for n in $(seq 5); do stretch+='\e[1;2B'; done
  cat <<SCRIPT
settle 250
send $to_corner
settle 250
send rf$stretch
settle 250
press shape_box $presses 300 \\r \\x1a${to_corner}rf$stretch
settle 250
send \\e
settle 250
send Fnormal\\r
settle 250
send \\e
settle 250
press find $presses 300 F\\r \\e
SCRIPT
}

# The bursts go to a blank world, where every key can act: the noisy
# boards are at the size limit, and text typed there would be refused. The
# letters are typed below the player, whose square refuses them.
bench_latency_burst_script() {
  cat <<SCRIPT
expect Video mode:
send c
expect Title:
send Burst\\r
settle 250
burst shift_arrows 1000 100 \\e[1;2C\\e[1;2D
send \\e[B
settle 250
send \\eOS
settle 250
burst text_letters 2000 100 a
SCRIPT
}

bench_latency_vim_script() {
  local presses="$1"
  cat <<SCRIPT
settle 500
jitter $BENCH_JITTER_MS
press step $presses 60 j|k
jitter 0
send i
settle 200
burst insert_letters 2000 100 a
SCRIPT
}

# Each press waits a random 0..this many ms more, about a blink's cycle
# (the editor's cursor shows for 330 ms and hides for 165 ms).
BENCH_JITTER_MS=500

# The PERCENT-th percentile (100: the slowest) of every press NAME of FILE,
# over all rounds: the tail of hundreds of presses, none left out.
bench_pooled_percentile() {
  awk -v name="$2" '$1 == "time" && $2 == name { print $3 }' "$1" | sort -n |
    awk -v p="$3" '{ v[NR] = $1 } END { if (!NR) { print "-"; exit }
                     i = int(NR * p / 100) + 1; if (i > NR) i = NR; print v[i] }'
}
# How many presses NAME of FILE were timed, over all rounds.
bench_pooled_count() { awk -v name="$2" '$1 == "time" && $2 == name' "$1" | wc -l; }
# "p99 P, max M" of the presses NAME of FILE, for a row's label.
bench_tail_label() { echo "p99 $(bench_pooled_percentile "$1" "$2" 99), max $(bench_pooled_percentile "$1" "$2" 100)"; }

# Field `field` of the lines `kind name` of FILE, one per round.
bench_latency_values() { awk -v kind="$2" -v name="$3" -v field="$4" '$1 == kind && $2 == name { print $field }' "$1"; }

# The median and the spread of the rounds: "MEDIAN LOW-HIGH".
bench_latency_summary() { bench_latency_values "$@" | bench_stats; }

bench_latency_rows() {
  local build="$1" rounds="$2" presses="$3" drive="$1/pty_drive"
  [ -x "$drive" ] || { echo "bench/run: $drive is not built" >&2; return 1; }
  rm -f latency_myr.txt latency_vim.txt
  for _ in $(seq "$rounds"); do
    bench_latency_myr_script "$presses" |
      "$drive" --env TERM=xterm-256color --env MYR_SOUND=off -- "$build/myr" BIG.MYR >> latency_myr.txt
    bench_latency_burst_script |
      "$drive" --env TERM=xterm-256color --env MYR_SOUND=off -- "$build/myr" >> latency_myr.txt
    bench_latency_vim_script "$presses" |
      "$drive" --env TERM=xterm-256color -- vim -u NONE -N -i NONE -n vimref.txt >> latency_vim.txt
  done
  local vim_step vim_spread vim_tail vim_p99
  read -r vim_step vim_spread < <(bench_latency_summary latency_vim.txt press step 3)
  vim_tail="$(bench_tail_label latency_vim.txt step)"
  vim_p99="$(bench_pooled_percentile latency_vim.txt step 99)"
  local name goal label median spread count
  # The tail: every press at a random moment counts; p99 against vim's
  # p99 in the same run, and none later than 20 ms.
  for name in step space plot undo menu; do
    case "$name" in
      step) label="a cursor step"; goal="<= 1x" ;;
      space) label="a plot (Space)"; goal="<= 1x" ;;
      plot) label="a Shift-arrow step (plots)"; goal="<= 1x" ;;
      undo) label="undo and redo (Ctrl-Z, Ctrl-Y)"; goal="<= 1x" ;;
      menu) label="an element menu opening (F1)"; goal="<= 1x" ;;
    esac
    read -r median spread < <(bench_latency_summary latency_myr.txt press "$name" 3)
    count="$(bench_pooled_count latency_myr.txt "$name")"
    bench_row "key to screen: $label, median (us; $(bench_tail_label latency_myr.txt "$name"); rounds $spread)" \
      "$median" "vim cursor step (us; $vim_tail; rounds $vim_spread)" "$vim_step" "$goal"
    bench_row "key to screen: $label, p99 of $count presses at random moments (us)" \
      "$(bench_pooled_percentile latency_myr.txt "$name" 99)" "vim cursor step, p99" "$vim_p99" "<= 2x"
    bench_row "key to screen: $label, slowest of $count presses (us)" \
      "$(bench_pooled_percentile latency_myr.txt "$name" 100)" "goal" 20000 "<= 20000"
  done
  read -r median spread < <(bench_latency_summary latency_myr.txt press board_change 3)
  bench_row "key to screen: a board change, two full boards (PgDn, PgUp; us; $(bench_tail_label latency_myr.txt board_change); rounds $spread)" \
    "$median" "vim cursor step (us; rounds $vim_spread)" "$vim_step" "<= 3x"
  local repaint_bytes
  repaint_bytes="$(awk '$1 == "repaint" && $2 == "board" { print $3 }' latency_myr.txt | bench_median)"
  read -r median spread < <(bench_latency_summary latency_myr.txt press board_change 6)
  bench_row "bytes of a board change, two full boards (rounds $spread)" "$median" \
    "a full repaint of the same board (after a resize)" "$repaint_bytes" "<= 1.5x"
  # The world map of the 256 full boards: opening it against its goal of
  # 20 ms, and a move of its highlight against the editor's own cursor step.
  local myr_step myr_step_spread
  read -r median spread < <(bench_latency_summary latency_myr.txt press map_open 3)
  bench_row "key to screen: the world map opening (M), 256 full boards (us; $(bench_tail_label latency_myr.txt map_open); rounds $spread)" "$median" \
    "goal" 20000 "<= 20000"
  read -r myr_step myr_step_spread < <(bench_latency_summary latency_myr.txt press step 3)
  read -r median spread < <(bench_latency_summary latency_myr.txt press map_move 3)
  bench_row "key to screen: a move on the world map (us; $(bench_tail_label latency_myr.txt map_move); rounds $spread)" "$median" \
    "the editor's cursor step (rounds $myr_step_spread)" "$myr_step" "<= 2x"
  local plot_median plot_spread
  read -r plot_median plot_spread < <(bench_latency_summary latency_myr.txt press plot 3)
  for name in shape_box find; do
    case "$name" in
      shape_box) label="a filled box of the whole busy board (Enter)"; goal="<= 10000" ;;
      find) label="find of a common element, 256 boards (F, Enter)"; goal="<= 50000" ;;
    esac
    read -r median spread < <(bench_latency_summary latency_myr.txt press "$name" 3)
    bench_row "key to screen: $label (us; $(bench_tail_label latency_myr.txt "$name"); rounds $spread)" "$median" \
      "a plot (Shift-arrow; rounds $plot_spread)" "$plot_median" "$goal"
  done
  read -r median spread < <(bench_latency_summary latency_myr.txt press plot 6)
  bench_row "bytes per plotted cell (Shift-arrow: plot and cursor, median)" "$median" "two changed cells (goal)" 48 "<= 48"
  local vim_burst vim_burst_spread vim_bytes
  read -r vim_burst vim_burst_spread < <(bench_latency_summary latency_vim.txt burst insert_letters 3)
  vim_bytes="$(bench_latency_values latency_vim.txt burst insert_letters 4 | bench_median)"
  for name in shift_arrows text_letters; do
    case "$name" in
      shift_arrows) label="2,000 Shift-arrows written at once" ;;
      text_letters) label="2,000 letters in text mode written at once" ;;
    esac
    read -r median spread < <(bench_latency_summary latency_myr.txt burst "$name" 3)
    median="$(bench_calc "$median / 1000")"
    bench_row "burst: $label, settled (ms; rounds $spread us)" "$median" \
      "vim inserting 2,000 letters (rounds $vim_burst_spread us)" "$(bench_calc "$vim_burst / 1000")" "<= 1x"
    bench_row "burst: $label, bytes" "$(bench_latency_values latency_myr.txt burst "$name" 4 | bench_median)" \
      "vim inserting 2,000 letters" "$vim_bytes" "-"
  done
}

# Start-up to the first complete frame through pty_drive (no tmux between):
# from starting the program to the last text of its first frame, the
# editor's configuration screen and vim's file message. COUNT of each, in
# turn.
bench_startup_pty_rows() {
  local build="$1" count="$2" drive="$1/pty_drive" myr ref
  rm -f startups_pty.txt
  for _ in $(seq "$count"); do
    echo 'start myr to abort' | "$drive" --env TERM=xterm-256color --env MYR_SOUND=off -- "$build/myr" >> startups_pty.txt
    echo 'start vim "vimref.txt"' | "$drive" --env TERM=xterm-256color -- vim -u NONE -N -i NONE -n vimref.txt >> startups_pty.txt
  done
  read -r myr myr_spread < <(bench_latency_summary startups_pty.txt start myr 3)
  read -r ref ref_spread < <(bench_latency_summary startups_pty.txt start vim 3)
  bench_row "start-up to the first frame, through a pseudo-terminal, shared libraries (us; runs $myr_spread)" "$myr" \
    "vim -u NONE -N (runs $ref_spread)" "$ref" "<= 0.7x"
}
