// Pictures: one board and the map of a 256-board world as PNG, each beside
// writing the same number of raw RGB bytes (the picture's pixels, three
// bytes each) to a file in the same run. The ratio is the figure to watch.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "big_world.h"
#include "export/cell_picture.h"
#include "export/png_file.h"
#include "export/raster.h"
#include "export/world_map.h"

namespace {

namespace fs = std::filesystem;

// 256 boards joined into a 16 x 16 square by their exits, in a directory
// of its own that becomes the current one: the noisy boards of the load
// figures (the worst case for compression), or sparse ones: a new board's
// frame and player with one row of noisy cells.
enum class Boards : int { kNoisy = 0, kSparse = 1 };

struct MapWorld {
  fs::path directory;
  WorldLayout map;
  Boards boards = Boards::kNoisy;
  MapWorld() {
    std::string pattern = (fs::temp_directory_path() / "myr-bench-XXXXXX").string();
    directory = mkdtemp(pattern.data());
    fs::current_path(directory);
    build(Boards::kNoisy);
  }
  void build(Boards kind) {
    boards = kind;
    make_big_world();
    std::mt19937 random(11);
    for (int n = 0; n <= kMaxBoardNumber; ++n) {
      change_board(static_cast<int16_t>(n));
      if (kind == Boards::kSparse) {
        clear_board();
        for (int x = 1; x <= kBoardWidth; ++x)
          board.cells[x][5] = Cell{static_cast<uint8_t>(random() % 47), static_cast<uint8_t>(random() & 0x7F)};
      }
      int column = n % 16, row = n / 16;
      board.settings.exit_east = static_cast<uint8_t>(column < 15 ? n + 1 : 0);
      board.settings.exit_south = static_cast<uint8_t>(row < 15 ? n + 16 : 0);
    }
    change_board(0);
    map = lay_out_world();
  }
  ~MapWorld() {
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }
};

MapWorld& map_world(Boards kind = Boards::kNoisy) {
  static MapWorld world;
  if (world.boards != kind) world.build(kind);
  return world;
}

// The processor time of every thread of the process: the map's rows are
// compressed on several, which the benchmark's own processor time (this
// thread's) leaves out. The maps' figures are their wall times.
double process_ms() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The reference: the same number of RGB bytes written to a file.
void write_raw(benchmark::State& state, size_t bytes) {
  map_world();
  std::vector<uint8_t> pixels(bytes, 0x55);
  for (auto _ : state) {
    std::FILE* file = std::fopen("RAW.rgb", "wb");
    benchmark::DoNotOptimize(std::fwrite(pixels.data(), 1, pixels.size(), file));
    std::fclose(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

size_t rgb_bytes(int width, int height, int scale) {
  return static_cast<size_t>((width + scale - 1) / scale) * ((height + scale - 1) / scale) * 3;
}

// Board 0 drawn and written; range(0) picks the boards.
void BM_RenderBoardPng(benchmark::State& state) {
  map_world(static_cast<Boards>(state.range(0)));
  std::string error;
  for (auto _ : state) {
    if (!write_png(board_picture(BoardLook::kEditing), 1, "BOARD.png", error)) state.SkipWithError(error.c_str());
  }
  state.counters["png_bytes"] = static_cast<double>(fs::file_size("BOARD.png"));
}

void BM_RawBoardBytes(benchmark::State& state) { write_raw(state, rgb_bytes(480, 400, 1)); }

// The map at scale range(0) of the boards range(1).
void BM_RenderMapPng(benchmark::State& state) {
  MapWorld& world = map_world(static_cast<Boards>(state.range(1)));
  int scale = static_cast<int>(state.range(0));
  std::string error;
  double start = process_ms();
  for (auto _ : state) {
    if (!write_world_map_png(world.map, BoardLook::kEditing, scale, "MAP.png", error)) {
      state.SkipWithError(error.c_str());
    }
  }
  state.counters["png_bytes"] = static_cast<double>(fs::file_size("MAP.png"));
  state.counters["all_threads_ms"] = benchmark::Counter(process_ms() - start, benchmark::Counter::kAvgIterations);
}

// What every map costs before any pixel: opening each of the 256 boards
// and drawing its cells through the board view.
void BM_MapCells(benchmark::State& state) {
  MapWorld& world = map_world(static_cast<Boards>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(world_map_picture(world.map, BoardLook::kEditing));
}

void BM_RawMapBytes(benchmark::State& state) {
  write_raw(state, rgb_bytes(16 * 480, 16 * 400, static_cast<int>(state.range(0))));
}

BENCHMARK(BM_RenderBoardPng)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBoardBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderMapPng)->Args({1, 0})->Args({4, 0})->Args({1, 1})->Args({4, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawMapBytes)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
