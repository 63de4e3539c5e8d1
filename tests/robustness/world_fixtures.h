#pragma once
// Worlds for the robustness tests, built through the program's own
// operations: full boards with a busy floor, a full actor table with long
// and shared programs, and a world of such boards.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "elements/catalog.h"
#include "world/actors.h"
#include "world/board_store.h"
#include "world/byte_order.h"
#include "world/records.h"
#include "world/world.h"
#include "world/world_files.h"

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

// The programs of the long-run board's player and object, which fill the
// board's 65500 bytes.
constexpr int kLongRunPlayerProgram = 32767;
constexpr int kLongRunObjectProgram = 32504;

// A stored board of exactly 65500 bytes whose cells are mostly runs of 256
// (stored with count 0): the player at (1, 1), an object at (2, 1), then
// five runs of 256 alternating walls and floor and a run of 218 floor; the
// player and the object hold programs that fill the board. Runs of at most
// 255 would need five more triples than the board has room for. With a
// `player_x` of 3 or more the player stands in the first run of walls, on a
// square that does not show it.
inline std::vector<uint8_t> long_run_board_bytes(int player_x = 1) {
  std::vector<uint8_t> bytes(kPackedNameSize, 0);
  std::string title = "Long runs";
  bytes[0] = static_cast<uint8_t>(title.size());
  std::copy(title.begin(), title.end(), bytes.begin() + 1);
  auto run = [&bytes](int count, uint8_t element, uint8_t colour) {
    bytes.insert(bytes.end(), {static_cast<uint8_t>(count & 0xFF), element, colour});
  };
  run(1, kPlayer, element_catalog[kPlayer].colour);
  run(1, kObject, 0x0F);
  for (int i = 0; i < 5; ++i) run(256, i % 2 ? kEmpty : kNormal, i % 2 ? 0 : 0x0E);
  run(218, kEmpty, 0);
  BoardSettings settings;
  settings.max_shots = 255;
  bytes.resize(bytes.size() + BoardSettings::kStoredSize + 2);
  settings.encode(bytes.data() + bytes.size() - BoardSettings::kStoredSize - 2);
  put_i16(bytes.data() + bytes.size() - 2, 1);
  auto actor = [&bytes](int x, int length, const ProgramText& text) {
    Actor record = kDefaultActor;
    record.x = static_cast<uint8_t>(x);
    record.y = 1;
    record.cycle = 1;
    record.program_length = static_cast<int16_t>(length);
    bytes.resize(bytes.size() + Actor::kStoredSize);
    record.encode(bytes.data() + bytes.size() - Actor::kStoredSize);
    bytes.insert(bytes.end(), text->begin(), text->end());
  };
  actor(player_x, kLongRunPlayerProgram, program_for(0, 0, kLongRunPlayerProgram));
  actor(2, kLongRunObjectProgram, program_for(0, 1, kLongRunObjectProgram));
  return bytes;
}

// A world file of two boards: the long-run board above as the title board,
// and a blank board 1.
inline std::vector<uint8_t> long_run_world_bytes(int player_x = 1) {
  new_world();
  world_header.world_name.assign("LONGRUNS");
  board_store.last_board = 1;
  std::vector<uint8_t> file(kWorldFirstBlockSize);
  write_first_block(file.data());
  pack_board();
  std::vector<uint8_t> blank(board_store.sizes[0]);
  block_load(board_store.blocks[0], blank.data(), static_cast<uint16_t>(blank.size()));
  unpack_board(0);
  for (const std::vector<uint8_t>& entry : {long_run_board_bytes(player_x), blank}) {
    uint8_t size[2];
    put_u16(size, static_cast<uint16_t>(entry.size()));
    file.insert(file.end(), size, size + 2);
    file.insert(file.end(), entry.begin(), entry.end());
  }
  return file;
}

}  // namespace fixtures
