// Bytes and time to present an editor-like screen: from blank (a full
// repaint) and after one changed cell, in each colour mode, beside a memcpy
// of the cell buffer as the reference.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/terminal/presenter.h"

namespace {

using Cells = std::array<ScreenCell, kScreenCells>;

// A board of walls, water, forest and scattered creatures with a sidebar.
Cells editor_like_screen() {
  Cells cells;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      ScreenCell cell{' ', 0x1F};
      if (x < 60) {
        if (y == 0 || y == 24 || x == 0 || x == 59) cell = {0xB2, 0x0E};
        else if (y > 4 && y < 10 && x > 10 && x < 30) cell = {0xB0, 0x9F};
        else if (y > 12 && y < 20 && x > 35 && x < 55) cell = {0xDB, 0x02};
        else if ((x * 7 + y * 3) % 23 == 0) cell = {0xEA, 0x0C};
        else cell = {' ', 0x0F};
      } else if (y % 3 == 0 && x > 61 && x < 78) {
        cell = {static_cast<uint8_t>('A' + x - 62), static_cast<uint8_t>(y % 2 ? 0x1E : 0x30)};
      }
      cells[y * kScreenWidth + x] = cell;
    }
  }
  return cells;
}

constexpr ColourMode kModes[] = {ColourMode::kTrueColour, ColourMode::kIndexed256, ColourMode::kAnsi16,
                                 ColourMode::kMonochrome};

void full_repaint(benchmark::State& state) {
  ColourMode mode = kModes[state.range(0)];
  Cells cells = editor_like_screen();
  Presenter presenter(mode);
  size_t bytes = 0;
  for (auto _ : state) {
    presenter.invalidate();
    bytes = presenter.present(cells, PresentFrame{}).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void one_changed_cell(benchmark::State& state) {
  ColourMode mode = kModes[state.range(0)];
  Cells cells = editor_like_screen();
  Presenter presenter(mode);
  presenter.present(cells, PresentFrame{});
  size_t bytes = 0;
  bool toggle = false;
  for (auto _ : state) {
    toggle = !toggle;
    cells[12 * kScreenWidth + 30] = toggle ? ScreenCell{0x02, 0x1F} : ScreenCell{' ', 0x0F};
    bytes = presenter.present(cells, PresentFrame{}).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void presenter_memcpy_reference(benchmark::State& state) {
  Cells cells = editor_like_screen();
  Cells copy;
  for (auto _ : state) {
    std::memcpy(copy.data(), cells.data(), sizeof cells);
    benchmark::DoNotOptimize(copy);
  }
  state.counters["bytes"] = static_cast<double>(sizeof cells);
}

}  // namespace

// Argument: 0 truecolour, 1 256 colours, 2 16 colours, 3 monochrome.
BENCHMARK(full_repaint)->DenseRange(0, 3);
BENCHMARK(one_changed_cell)->DenseRange(0, 3);
BENCHMARK(presenter_memcpy_reference);
