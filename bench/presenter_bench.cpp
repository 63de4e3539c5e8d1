// Bytes and time to present an editor-like screen: from blank (a full
// repaint), after one changed cell and for each of many cursor steps, in
// each colour mode, beside a memcpy of the cell buffer as the reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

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

// A board of the full-size world's kind: every square a visible glyph in
// colours of its own, none like its left or upper neighbour, and the sidebar
// plain: the worst case for a cursor step, whose two cells need colours of
// their own each.
Cells noisy_board(std::mt19937& random) {
  Cells cells;
  cells.fill(ScreenCell{' ', 0x1F});
  std::uniform_int_distribution<int> glyph(0xB0, 0xDA), foreground(1, 15), background(0, 7);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < 60; ++x) {
      ScreenCell cell;
      do {
        cell = {static_cast<uint8_t>(glyph(random)), static_cast<uint8_t>(background(random) << 4 | foreground(random))};
      } while ((x > 0 && cells[y * kScreenWidth + x - 1].attribute == cell.attribute) ||
               (y > 0 && cells[(y - 1) * kScreenWidth + x].attribute == cell.attribute) ||
               (cell.attribute & 0x0F) == (cell.attribute >> 4));
      cells[y * kScreenWidth + x] = cell;
    }
  }
  return cells;
}

// Cursor steps on the noisy board as the editor draws them: the square
// left drawn again and the cursor (character 197 in white on black) on the
// next, with the blink's phases falling between steps at random. The
// largest step and the median come out as counters; every step counts.
// Arguments: the colour mode, and 0 where the terminal keeps a saved
// cursor of its own for the editor's screen, 1 where it does not (tmux,
// GNU screen, the Linux console).
void cursor_steps(benchmark::State& state) {
  ColourMode mode = kModes[state.range(0)];
  PenSaving saving = state.range(1) == 0 ? PenSaving::kUsed : PenSaving::kAvoided;
  constexpr int kSteps = 2000;
  constexpr ScreenCell kCursor{197, 0x0F};
  std::vector<size_t> bytes;
  for (auto _ : state) {
    std::mt19937 random(7);
    Cells board = noisy_board(random);
    Cells cells = board;
    Presenter presenter(mode, saving);
    presenter.present(cells, PresentFrame{});
    int x = 30, y = 12;
    bool cursor_shown = false;
    std::uniform_int_distribution<int> direction(0, 3), blinks(0, 2);
    bytes.clear();
    for (int step = 0; step < kSteps; ++step) {
      // Zero, one or two blink phases since the last step.
      for (int blink = blinks(random); blink > 0; --blink) {
        cursor_shown = !cursor_shown;
        cells[y * kScreenWidth + x] = cursor_shown ? kCursor : board[y * kScreenWidth + x];
        presenter.present(cells, PresentFrame{}, 1u << y);
      }
      int from_y = y;
      cells[y * kScreenWidth + x] = board[y * kScreenWidth + x];
      int way = direction(random);
      int dx = way == 0 ? 1 : way == 1 ? -1 : 0, dy = way == 2 ? 1 : way == 3 ? -1 : 0;
      if (x + dx < 0 || x + dx >= 60) dx = -dx;
      if (y + dy < 0 || y + dy >= kScreenHeight) dy = -dy;
      x += dx;
      y += dy;
      cells[y * kScreenWidth + x] = kCursor;
      cursor_shown = true;
      bytes.push_back(presenter.present(cells, PresentFrame{}, 1u << y | 1u << from_y).size());
    }
  }
  std::sort(bytes.begin(), bytes.end());
  state.counters["bytes"] = static_cast<double>(bytes.back());
  state.counters["median_bytes"] = static_cast<double>(bytes[bytes.size() / 2]);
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
BENCHMARK(cursor_steps)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});
