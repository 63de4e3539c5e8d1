#pragma once
// Small worlds for the board list, transfer and deletion tests: boards added
// without the title prompt, passages placed directly, stored forms read back.
#include <cstdint>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "elements/catalog.h"
#include "world/actors.h"
#include "world/board_store.h"
#include "world/records.h"

// Adds a board after the last one with this title and leaves it open.
inline void add_titled_board(const std::string& title) {
  pack_board();
  board_store.last_board = static_cast<int16_t>(board_store.last_board + 1);
  world_header.current_board = board_store.last_board;
  board_store.sizes[board_store.last_board] = 0;
  clear_board();
  board.name.assign(title);
}

// A world of board 0 ("Title screen") and boards titled "B1".."B<last>",
// left open on board `open`.
inline void make_numbered_world(int last, int open) {
  for (int n = 1; n <= last; ++n) add_titled_board("B" + std::to_string(n));
  change_board(static_cast<int16_t>(open));
}

// Places a passage on the open board at (x, y) leading to board `destination`.
inline void place_passage(int x, int y, uint8_t destination) {
  Actor templ;
  templ.param3 = destination;
  add_actor(static_cast<int16_t>(x), static_cast<int16_t>(y), kPassage, 0x1F, 0, templ);
  board.cells[x][y] = Cell{kPassage, 0x1F};
}

// The destination of the passage standing at (x, y) on the open board.
inline int passage_destination(int x, int y) {
  int16_t index = find_actor_at(static_cast<int16_t>(x), static_cast<int16_t>(y));
  return index < 0 ? -1 : board.actors[index].param3;
}

// Board n's stored form as it is in the store now.
inline std::vector<uint8_t> stored_board(int n) {
  std::vector<uint8_t> bytes(board_store.sizes[n]);
  block_load(board_store.blocks[n], bytes.data(), board_store.sizes[n]);
  return bytes;
}

// The open board as it would be stored, leaving it open.
inline std::vector<uint8_t> open_board_packed() {
  int16_t n = world_header.current_board;
  pack_board();
  std::vector<uint8_t> bytes = stored_board(n);
  unpack_board(n);
  return bytes;
}
