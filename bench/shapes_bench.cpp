// A filled box over the whole of a busy board, and a find of a common
// element across the 256-board world, each beside one plotted square: the
// work of a single key in the board editor.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "bench_support.h"
#include "big_world.h"
#include "editor/editor_state.h"
#include "editor/find.h"
#include "editor/plotting.h"
#include "editor/shapes.h"
#include "platform/video.h"
#include "world/records.h"

namespace {

// Each round plots over the busy board as it was, so every square is
// cleared of what it held (the 40 actors too) and plotted afresh.
void filled_box_whole_board(benchmark::State& state) {
  open_busy_board();
  auto busy = std::make_unique<BoardState>(board);
  int plotted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    board = *busy;
    state.ResumeTiming();
    plotted = plot_shape(ShapeKind::kFilledBox, BoardSquare{1, 1}, BoardSquare{kBoardWidth, kBoardHeight}).plotted;
    benchmark::DoNotOptimize(screen.data());
  }
  state.counters["squares"] = plotted;
}
BENCHMARK(filled_box_whole_board)->Unit(benchmark::kMicrosecond);

// The reference: one square plotted on the same board, to and fro along a
// row, as Space or a Shift-arrow step plots it.
void plot_one_square(benchmark::State& state) {
  open_busy_board();
  int col = 10, step = 1;
  for (auto _ : state) {
    stamp_pattern(col, 12);
    if (col == 50 || col == 9) step = -step;
    col += step;
    benchmark::DoNotOptimize(screen.data());
  }
}
BENCHMARK(plot_one_square);

// Normal walls: one square in 54 of every board, some 7,000 in all, each
// made into the line the list shows.
void find_common_element_256(benchmark::State& state) {
  make_big_world();
  FindQuery query;
  parse_find_query("normal", query);
  size_t found = 0;
  for (auto _ : state) {
    std::vector<FindMatch> matches = find_in_world(query);
    size_t characters = 0;
    for (const FindMatch& match : matches) characters += find_line(match).size();
    benchmark::DoNotOptimize(characters);
    found = matches.size();
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(find_common_element_256)->Unit(benchmark::kMicrosecond);

}  // namespace
