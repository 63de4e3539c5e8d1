#pragma once
// Worlds for the robustness tests, built through the program's own
// operations: full boards with a busy floor, a full actor table with long
// and shared programs, and a world of such boards.
#include <cstdint>
#include <string>
#include <vector>

#include "elements/catalog.h"
#include "world/actors.h"
#include "world/board_store.h"
#include "world/records.h"

namespace fixtures {

// A program of `length` bytes that says which board and actor it belongs
// to, so a text that lands on the wrong actor is seen.
inline ProgramText program_for(int board_number, int actor, int length) {
  std::string text = "@b" + std::to_string(board_number) + "a" + std::to_string(actor) + "\r";
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(text[i % text.size()]);
  return make_program(std::move(bytes));
}

// Fills the open board: every interior cell differs from its neighbour (so
// the runs are many), and actors 1..150 stand in rows, each third one
// sharing the text of the one before it, the others with a text of
// `program_length` bytes.
inline void fill_board(int board_number, int program_length) {
  board.name.assign("Board " + std::to_string(board_number));
  for (int y = 2; y < kBoardHeight; ++y) {
    for (int x = 2; x < kBoardWidth; ++x) {
      board.cells[x][y] = Cell{static_cast<uint8_t>((x + y) % 2 ? kNormal : kEmpty),
                               static_cast<uint8_t>((x * 7 + y * 3 + board_number) & 0x7F)};
    }
  }
  board.cells[board.actors[0].x][board.actors[0].y] = Cell{kPlayer, 0x1F};
  board.actor_count = 0;
  for (int i = 1; i <= kActorLimit; ++i) {
    Actor templ;
    templ.param1 = static_cast<uint8_t>(i);
    templ.link_a = static_cast<int16_t>(i - 1);
    int16_t x = static_cast<int16_t>(2 + (i - 1) % 50);
    int16_t y = static_cast<int16_t>(2 + (i - 1) / 50 * 2);
    add_actor(x, y, kObject, 0x0F, 3, templ);
    Actor& actor = board.actors[board.actor_count];
    if (i % 3 == 0) {
      actor.program = board.actors[i - 1].program;
      actor.program_length = board.actors[i - 1].program_length;
    } else {
      actor.program = program_for(board_number, i, program_length);
      actor.program_length = static_cast<int16_t>(program_length);
    }
  }
}

// A world of `count` boards, each filled as above; board 0 is open.
inline void full_world(int count, int program_length) {
  for (int n = 0; n < count; ++n) {
    if (n > 0) {
      board_store.last_board = static_cast<int16_t>(n);
      change_board(static_cast<int16_t>(n));
      clear_board();
    }
    fill_board(n, program_length);
  }
  change_board(0);
}

}  // namespace fixtures
