// A full redraw of a busy board into the cell buffer, beside the cheapest
// way to put the same number of cells into that buffer: a plain store of
// each cell, with no catalog, glyph procedure or actor lookup.
#include <benchmark/benchmark.h>

#include "elements/catalog.h"
#include "platform/video.h"
#include "view/board_view.h"
#include "world/actors.h"
#include "world/board_store.h"
#include "world/world.h"

namespace {

// Every kind of cell the view draws: walls, line walls, stars, text, and
// 150 actors whose glyphs each need a lookup in the actor table.
void make_busy_board() {
  io_buffer_obtain(kIoBufferStartSize);
  new_world();
  video.writer = write_colour_direct;
  const uint8_t kinds[] = {kSolid, kLine, kStar, kTextFirst, kWater, kLine, kBreakable, kTextWhite};
  for (int y = 1; y <= kBoardHeight; ++y) {
    for (int x = 1; x <= kBoardWidth; ++x) {
      board.cells[x][y] = Cell{kinds[(x * 7 + y) % 8], static_cast<uint8_t>('A' + x % 26)};
    }
  }
  const uint8_t actor_kinds[] = {kObject, kTransporter, kPusher, kBomb, kDuplicator};
  for (int i = 1; i <= kActorLimit; ++i) {
    add_actor(static_cast<int16_t>(1 + (i * 13) % 60), static_cast<int16_t>(1 + (i * 7) % 25),
              actor_kinds[i % 5], 0x0E, 2, kDefaultActor);
  }
}

void redraw_busy_board(benchmark::State& state) {
  make_busy_board();
  for (auto _ : state) {
    redraw_board();
    benchmark::DoNotOptimize(screen.data());
  }
  state.SetItemsProcessed(state.iterations() * (1500 + 170));
}
BENCHMARK(redraw_busy_board);

void reference_plain_cell_stores(benchmark::State& state) {
  make_busy_board();
  for (auto _ : state) {
    for (int i = 0; i < 1500 + 170; ++i) {
      const Cell& cell = board.cells[1 + i % 60][1 + (i / 60) % 25];
      screen[(i / 60) % 25 * kScreenWidth + i % 60] = ScreenCell{cell.element, cell.colour};
    }
    benchmark::DoNotOptimize(screen.data());
  }
  state.SetItemsProcessed(state.iterations() * (1500 + 170));
}
BENCHMARK(reference_plain_cell_stores);

}  // namespace
