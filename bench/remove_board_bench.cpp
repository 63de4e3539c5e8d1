// Deleting a board of a full 256-board world (every board unpacked,
// renumbered and packed once) beside a plain pack and unpack of one board
// done 256 times: deletion should cost little more than that round trip.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <string>

#include "editor/editor_state.h"
#include "editor/world_info.h"
#include "elements/catalog.h"
#include "platform/headless/headless_backend.h"
#include "platform/video.h"
#include "world/actors.h"
#include "world/board_store.h"
#include "world/world.h"

namespace {

// Walls, a passage to the next board and exits to both neighbours: the
// references a deletion has to renumber.
void furnish_open_board(int n) {
  for (int x = 2; x < 59; ++x) board.cells[x][6] = Cell{kNormal, 0x0E};
  for (int x = 5; x < 40; ++x) board.cells[x][15] = Cell{kWater, 0x9F};
  Actor passage;
  passage.param3 = static_cast<uint8_t>((n + 1) % kMaxBoards);
  add_actor(10, 10, kPassage, 0x1F, 0, passage);
  for (int i = 0; i < 10; ++i) add_actor(static_cast<int16_t>(20 + i), 20, kObject, 0x0F, 3, kDefaultActor);
  board.settings.exit_west = static_cast<uint8_t>(n > 0 ? n - 1 : 0);
  board.settings.exit_east = static_cast<uint8_t>(n < kMaxBoardNumber ? n + 1 : 0);
  board.name.assign("Board " + std::to_string(n));
}

void append_board(int n) {
  pack_board();
  board_store.last_board = static_cast<int16_t>(n);
  world_header.current_board = static_cast<int16_t>(n);
  board_store.sizes[n] = 0;
  clear_board();
  furnish_open_board(n);
}

void make_full_world() {
  start_editing_session();
  furnish_open_board(0);
  for (int n = 1; n <= kMaxBoardNumber; ++n) append_board(n);
  change_board(128);
}

void remove_board_of_256(benchmark::State& state) {
  make_full_world();
  for (auto _ : state) {
    remove_board(64);
    state.PauseTiming();
    append_board(kMaxBoardNumber);  // back to 256 boards for the next turn
    change_board(128);
    state.ResumeTiming();
  }
  state.counters["boards"] = kMaxBoards;
}

void pack_unpack_256_times(benchmark::State& state) {
  make_full_world();
  for (auto _ : state) {
    for (int i = 0; i < kMaxBoards; ++i) {
      pack_board();
      unpack_board(128);
    }
  }
  state.counters["boards"] = kMaxBoards;
}

}  // namespace

BENCHMARK(remove_board_of_256)->Unit(benchmark::kMillisecond);
BENCHMARK(pack_unpack_256_times)->Unit(benchmark::kMillisecond);
