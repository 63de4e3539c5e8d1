// The undo history's costs: recording the step of a one-square plot on a
// busy board, a turn of a stroke there and a cursor step, undoing and
// redoing a plot, undoing a board deletion in the full 256-board world, and
// the memory a thousand one-square steps hold.
#include <benchmark/benchmark.h>

#include <random>

#include "bench_support.h"
#include "big_world.h"
#include "editor/editor_state.h"
#include "editor/history.h"
#include "editor/world_info.h"
#include "elements/catalog.h"
#include "platform/input.h"
#include "world/board_store.h"

namespace {

// The busy board of the 256-board world, open in a fresh history.
void open_busy_board(bool whole_world) {
  if (whole_world) {
    make_big_world();
    use_editing_catalog();
    editor = EditorState{};
  } else {
    start_editing_session();
    std::mt19937 random(7);
    fill_big_world_board(random);
  }
  history_reset();
}

// One turn of the editor that plots one square, as the loop brackets it.
void plot_one_square_turn(int turn) {
  history_begin_turn();
  input.key = ' ';
  history_note_turn_input();
  // A new colour each time round the row, so every turn changes the square.
  board.cells[10 + turn % 40][12] = Cell{kNormal, static_cast<uint8_t>(0x09 + turn / 40 % 7)};
  mark_world_changed();
  history_end_turn();
  input.key = 0;
}

void history_record_one_square_step(benchmark::State& state) {
  open_busy_board(false);
  int turn = 0;
  for (auto _ : state) plot_one_square_turn(turn++);
}
BENCHMARK(history_record_one_square_step)->Unit(benchmark::kMicrosecond);

// One turn of a Shift-arrow stroke across the busy board, as the loop
// brackets it. The stroke is one step, compared once when it ends (here,
// when the history is read after the loop).
void stroke_turn(int turn) {
  history_begin_turn();
  input.key = KEY_RIGHT;
  input.delta_x = 1;
  input.fire = true;
  history_note_turn_read();
  board.cells[10 + turn % 40][12] = Cell{kNormal, static_cast<uint8_t>(0x09 + turn / 40 % 7)};
  mark_world_changed();
  history_note_turn_input();
  history_end_turn();
  input.key = 0;
  input.delta_x = 0;
  input.fire = false;
}

void history_stroke_turn(benchmark::State& state) {
  open_busy_board(false);
  int turn = 0;
  for (auto _ : state) stroke_turn(turn++);
  state.counters["steps"] = static_cast<double>(history_step_names().size());
}
BENCHMARK(history_stroke_turn)->Unit(benchmark::kMicrosecond);

// A cursor step on the busy board, as the loop brackets it: no edit, so
// nothing to compare.
void history_cursor_step_turn(benchmark::State& state) {
  open_busy_board(false);
  for (auto _ : state) {
    history_begin_turn();
    input.key = KEY_RIGHT;
    input.delta_x = 1;
    history_note_turn_read();
    history_note_turn_input();
    history_end_turn();
  }
  input.key = 0;
  input.delta_x = 0;
}
BENCHMARK(history_cursor_step_turn)->Unit(benchmark::kMicrosecond);

void history_undo_redo_board_step(benchmark::State& state) {
  open_busy_board(false);
  plot_one_square_turn(0);
  for (auto _ : state) {
    history_undo();
    history_redo();
  }
}
BENCHMARK(history_undo_redo_board_step)->Unit(benchmark::kMicrosecond);

void history_undo_redo_board_deletion(benchmark::State& state) {
  open_busy_board(true);
  history_begin_turn();
  input.key = 'W';
  history_note_turn_input();
  remove_board(64);
  mark_world_changed();
  history_end_turn();
  for (auto _ : state) {
    history_undo();
    history_redo();
  }
}
BENCHMARK(history_undo_redo_board_deletion)->Unit(benchmark::kMillisecond);

void history_thousand_one_square_steps(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    open_busy_board(false);
    state.ResumeTiming();
    for (int turn = 0; turn < 1000; ++turn) plot_one_square_turn(turn);
  }
  state.counters["history_bytes"] = static_cast<double>(history_bytes());
  state.counters["steps"] = static_cast<double>(history_step_names().size());
}
BENCHMARK(history_thousand_one_square_steps)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
