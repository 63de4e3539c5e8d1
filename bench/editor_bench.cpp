// A board change as the author sees it (PgUp or PgDn: pack the open board,
// unpack the other, redraw the whole editor screen), beside a memcpy of the
// packed bytes moved the same number of times.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "big_world.h"
#include "bench_support.h"
#include "editor/editor_sidebar.h"
#include "editor/editor_state.h"
#include "elements/catalog.h"
#include "platform/headless/headless_backend.h"
#include "platform/terminal/presenter.h"
#include "platform/video.h"
#include "world/board_store.h"
#include "world/world.h"

namespace {

// Two boards of walls, water and text with a dozen actors each.
void make_two_board_world() {
  start_editing_session();
  for (int b = 0; b <= 1; ++b) {
    if (b == 1) {
      pack_board();
      board_store.last_board = 1;
      world_header.current_board = 1;
      clear_board();
    }
    for (int x = 2; x < 59; ++x) board.cells[x][6 + b] = Cell{kNormal, 0x0E};
    for (int x = 5; x < 40; ++x) board.cells[x][15] = Cell{kWater, 0x9F};
    for (int x = 10; x < 30; ++x) board.cells[x][20] = Cell{kTextWhite, static_cast<uint8_t>('A' + x % 26)};
    for (int i = 1; i <= 12; ++i) {
      Actor& actor = board.actors[i];
      actor = kDefaultActor;
      actor.x = static_cast<uint8_t>(i * 4);
      actor.y = 10;
      board.cells[actor.x][10] = Cell{kLion, 0x0C};
    }
    board.actor_count = 12;
  }
  change_board(0);
}

void board_change(benchmark::State& state) {
  make_two_board_world();
  int16_t next = 1;
  for (auto _ : state) {
    change_board(next);
    refresh_editor_screen();
    benchmark::DoNotOptimize(screen.data());
    next = static_cast<int16_t>(1 - next);
  }
  state.counters["packed_bytes"] = static_cast<double>(board_store.sizes[0]);
}

void board_change_memcpy_reference(benchmark::State& state) {
  make_two_board_world();
  pack_board();
  copy_board_bytes_twice(state);
}

// PgDn and PgUp between two full-size boards of the 256-board world, the
// editor screen redrawn and presented in 256 colours each time, as the
// terminal is sent it; the bytes sent stand beside the time.
void board_change_full_size(benchmark::State& state) {
  make_big_world(BigWorldBoards::kFullSize);
  use_editing_catalog();
  editor = EditorState{};
  refresh_editor_screen();
  Presenter presenter(ColourMode::kIndexed256);
  presenter.present(screen, PresentFrame{});
  int16_t next = 1;
  size_t bytes = 0;
  for (auto _ : state) {
    change_board(next);
    refresh_editor_screen();
    bytes = presenter.present(screen, PresentFrame{}).size();
    benchmark::DoNotOptimize(bytes);
    next = static_cast<int16_t>(1 - next);
  }
  state.counters["packed_bytes"] = static_cast<double>(board_store.sizes[0]);
  state.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(board_change_full_size);
BENCHMARK(board_change);
BENCHMARK(board_change_memcpy_reference);
