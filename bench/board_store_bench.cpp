// Packing and unpacking a board beside a memcpy of the same packed bytes:
// the store's cost is judged against the cheapest possible copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_support.h"
#include "world/board_store.h"
#include "world/world.h"

namespace {

// 1500 cells that never repeat and 150 actors with programs: the most runs
// and the most actor bytes a board can carry.
void make_worst_case_board() {
  io_buffer_obtain(kIoBufferStartSize);
  new_world();
  for (int y = 1; y <= kBoardHeight; ++y)
    for (int x = 1; x <= kBoardWidth; ++x)
      board.cells[x][y] = Cell{static_cast<uint8_t>((x + y) % 2 ? 21 : 22), static_cast<uint8_t>(x)};
  for (int i = 1; i <= kActorLimit; ++i) {
    Actor& actor = board.actors[i];
    actor = kDefaultActor;
    actor.x = static_cast<uint8_t>(i % 60 + 1);
    actor.y = static_cast<uint8_t>(i / 60 + 1);
    actor.program = make_program(std::vector<uint8_t>(200, 'a'));
    actor.program_length = 200;
  }
  board.actor_count = kActorLimit;
}

// A typical board: a few walls, a dozen actors, two programs.
void make_typical_board() {
  io_buffer_obtain(kIoBufferStartSize);
  new_world();
  for (int x = 5; x < 40; ++x) board.cells[x][8] = Cell{22, 0x0E};
  for (int i = 1; i <= 12; ++i) {
    Actor& actor = board.actors[i];
    actor = kDefaultActor;
    actor.x = static_cast<uint8_t>(i * 3);
    actor.y = 10;
    if (i <= 2) {
      actor.program = make_program(std::vector<uint8_t>(300, 'b'));
      actor.program_length = 300;
    }
  }
  board.actor_count = 12;
}

void pack_unpack(benchmark::State& state, void (*make)()) {
  make();
  pack_board();
  unpack_board(0);
  int64_t bytes = board_store.sizes[0];
  for (auto _ : state) {
    pack_board();
    unpack_board(0);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["packed_bytes"] = static_cast<double>(bytes);
}

void memcpy_reference(benchmark::State& state, void (*make)()) {
  make();
  pack_board();
  copy_board_bytes_twice(state);
}

}  // namespace

BENCHMARK_CAPTURE(pack_unpack, worst_case, make_worst_case_board);
BENCHMARK_CAPTURE(memcpy_reference, worst_case, make_worst_case_board);
BENCHMARK_CAPTURE(pack_unpack, typical, make_typical_board);
BENCHMARK_CAPTURE(memcpy_reference, typical, make_typical_board);
