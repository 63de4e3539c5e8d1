// A step of a mouse drag across a busy board (plot the square, move the
// cursor there) beside the Shift-arrow step it replaces, both as the editor
// does them on the headless backend.
#include <benchmark/benchmark.h>

#include <random>

#include "bench_support.h"
#include "big_world.h"
#include "editor/editor_state.h"
#include "editor/mouse.h"
#include "editor/plotting.h"
#include "platform/input.h"

namespace {

// Drags to and fro along row 12, one square a report.
void mouse_drag_step(benchmark::State& state) {
  open_busy_board();
  input.pointer = PointerEvent{PointerAction::kPress, PointerButton::kLeft, 9, 11};
  editor_take_pointer();
  int x = 10, step = 1;
  for (auto _ : state) {
    input.pointer = PointerEvent{PointerAction::kDrag, PointerButton::kLeft, static_cast<int16_t>(x), 11};
    editor_take_pointer();
    if (x == 50 || x == 9) step = -step;
    x += step;
  }
  benchmark::DoNotOptimize(screen.data());
}
BENCHMARK(mouse_drag_step);

void shift_arrow_step(benchmark::State& state) {
  open_busy_board();
  editor.cursor_col = 10;
  editor.cursor_row = 12;
  int step = 1;
  for (auto _ : state) {
    stamp_pattern(editor.cursor_col, editor.cursor_row);
    input.delta_x = static_cast<int16_t>(step);
    step_cursor(CursorGlyph::kDraw);
    if (editor.cursor_col == 51 || editor.cursor_col == 10) step = -step;
  }
  benchmark::DoNotOptimize(screen.data());
}
BENCHMARK(shift_arrow_step);

}  // namespace
