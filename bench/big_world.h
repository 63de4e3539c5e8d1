#pragma once
// The 256-board world of large boards that the load and save figures use,
// built in memory on the headless backend; the whole-program runner has it
// written to a file (myr_bench --write-world NAME) to open it in the editor.
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/input.h"
#include "platform/video.h"
#include "elements/catalog.h"
#include "startup/startup.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"

// Noisy cells (no two neighbours alike, so packing gains nothing) and 40
// actors with 400-byte programs on one board. No cell blinks: blinking
// cells are repainted at every blink phase, which would bury the bytes the
// runner counts per key under the blink's own.
inline void fill_big_world_board(std::mt19937& random) {
  for (int y = 1; y <= kBoardHeight; ++y)
    for (int x = 1; x <= kBoardWidth; ++x)
      board.cells[x][y] = Cell{static_cast<uint8_t>(random() % 54), static_cast<uint8_t>(random() & 0x7F)};
  for (int i = 1; i <= 40; ++i) {
    board.actors[i] = kDefaultActor;
    board.actors[i].x = static_cast<uint8_t>(1 + i);
    board.actors[i].y = 2;
    board.actors[i].program = make_program(std::vector<uint8_t>(400, 'A'));
    board.actors[i].program_length = 400;
  }
  board.actor_count = 40;
}

// A board as full as authors fill them: the same noisy cells, and the
// most objects a board holds (150), each with a program long enough that
// the stored board is about 64,970 bytes, just under the limit.
constexpr int kFullBoardObjects = 150;
constexpr int kFullBoardProgramBytes = 369;
inline void fill_full_size_board(std::mt19937& random) {
  fill_big_world_board(random);
  for (int i = 1; i <= kFullBoardObjects; ++i) {
    Actor& actor = board.actors[i];
    actor = kDefaultActor;
    actor.x = static_cast<uint8_t>(1 + (i - 1) % kBoardWidth);
    actor.y = static_cast<uint8_t>(2 + (i - 1) / kBoardWidth);
    board.cells[actor.x][actor.y] = Cell{kObject, static_cast<uint8_t>(random() & 0x7F)};
    actor.program = make_program(std::vector<uint8_t>(kFullBoardProgramBytes, 'A'));
    actor.program_length = kFullBoardProgramBytes;
  }
  board.actor_count = kFullBoardObjects;
}

// Which boards a world of 256 is made of: the busy boards of the micro
// figures, or full-size ones, as the whole-program figures open.
enum class BigWorldBoards { kBusy, kFullSize };

// Replaces the world in memory by 256 such boards, the same on every run.
inline void make_big_world(BigWorldBoards boards = BigWorldBoards::kBusy) {
  install_headless_backend();
  connect_layers();
  video_init();
  input_init();
  io_buffer_obtain(kIoBufferStartSize);
  new_world();
  std::mt19937 random(7);
  board_store.last_board = kMaxBoardNumber;
  for (int n = 0; n <= kMaxBoardNumber; ++n) {
    change_board(static_cast<int16_t>(n));
    if (boards == BigWorldBoards::kFullSize) {
      fill_full_size_board(random);
    } else {
      fill_big_world_board(random);
    }
    board.name.assign("Bench board " + std::to_string(n));
  }
  change_board(0);
}
