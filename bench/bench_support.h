#pragma once
// Shared reference figures: what the cheapest possible move of a board's
// packed bytes costs, to set each measured figure beside.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "big_world.h"
#include "editor/editor_state.h"
#include "elements/catalog.h"
#include "platform/headless/headless_backend.h"
#include "platform/video.h"
#include "startup/startup.h"
#include "world/board_store.h"
#include "world/world.h"

// A fresh editing session on the headless backend: a blank world, the
// editing catalog and the editor's start state, as the editor enters.
inline void start_editing_session() {
  install_headless_backend();
  connect_layers();
  video_init();
  io_buffer_obtain(kIoBufferStartSize);
  new_world();
  use_editing_catalog();
  editor = EditorState{};
}

// An editing session on one busy board: noisy cells and 40 actors with
// programs, as each board of the 256-board world.
inline void open_busy_board() {
  start_editing_session();
  std::mt19937 random(7);
  fill_big_world_board(random);
}

// Copies board 0's packed bytes twice per iteration, once as into the store
// and once as out of it: the work a pack plus an unpack cannot go below.
inline void copy_board_bytes_twice(benchmark::State& state) {
  std::vector<uint8_t> source(board_store.sizes[0]);
  block_load(board_store.blocks[0], source.data(), board_store.sizes[0]);
  std::vector<uint8_t> destination(source.size());
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), source.size());
    benchmark::ClobberMemory();
    std::memcpy(source.data(), destination.data(), source.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
  state.counters["packed_bytes"] = static_cast<double>(source.size());
}
