#include "editor/history_rule.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "elements/catalog.h"
#include "world/board_store.h"

#ifdef NDEBUG
HistoryRuleCheck history_rule_check = HistoryRuleCheck::kOff;
#else
HistoryRuleCheck history_rule_check = HistoryRuleCheck::kAbort;
#endif

namespace {

// The world as stored when the turn began: the store's handles (a stored
// block's bytes never change) and the open board packed.
struct TurnWorld {
  WorldHeader header;
  BoardStore store;
  int16_t open = 0;
  std::vector<uint8_t> open_bytes;
};
TurnWorld start;

std::vector<uint8_t> stored_bytes(const BoardStore& store, int n) {
  const MemBlock& block = store.blocks[n];
  uint16_t size = store.sizes[n];
  if (!block.data || size == 0) return {};
  return std::vector<uint8_t>(block.data.get(), block.data.get() + size);
}

// The board the bytes hold, packed with its stars' colours set aside:
// drawing a star turns its colour, which is no edit.
std::vector<uint8_t> without_star_colours(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return bytes;
  BoardState open_board = board;
  unpack_board_bytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  for (auto& column : board.cells) {
    for (Cell& cell : column) {
      if (cell.element == kStar) cell.colour = 0;
    }
  }
  std::vector<uint8_t> packed = open_board_bytes();
  board = std::move(open_board);
  return packed;
}

// Board n as the turn began and as it stands.
bool board_as_started(int n, const std::vector<uint8_t>& open_now) {
  bool same_handle = board_store.blocks[n].data == start.store.blocks[n].data &&
                     board_store.sizes[n] == start.store.sizes[n];
  bool open_then = n == start.open, open_now_here = n == world_header.current_board;
  if (!open_then && !open_now_here && same_handle) return true;
  // A board just opened from a block of a form of its own packs in the
  // packer's form, and is still the board that block holds.
  if (!open_then && open_now_here && same_handle && open_board_as_stored()) return true;
  const std::vector<uint8_t>& then = open_then ? start.open_bytes : stored_bytes(start.store, n);
  const std::vector<uint8_t>& now = open_now_here ? open_now : stored_bytes(board_store, n);
  return then == now || without_star_colours(then) == without_star_colours(now);
}

std::string key_text(KeyCode key) {
  if (key == 0) return "no key (draw mode or the mouse)";
  std::string text = "key " + std::to_string(key);
  if (key > 32 && key < 127) text += std::string(" '") + static_cast<char>(key) + "'";
  return text;
}

}  // namespace

bool same_stored_header(const WorldHeader& a, const WorldHeader& b) {
  WorldHeader x = a, y = b;
  x.current_board = y.current_board = 0;
  x.world_name = y.world_name;
  std::array<uint8_t, WorldHeader::kStoredSize> bx{}, by{};
  x.encode(bx.data());
  y.encode(by.data());
  return bx == by;
}

void rule_check_take_start() {
  if (history_rule_check == HistoryRuleCheck::kOff) return;
  start.header = world_header;
  start.store = board_store;
  start.open = world_header.current_board;
  start.open_bytes = open_board_bytes();
}

std::string rule_check_change() {
  if (board_store.last_board != start.store.last_board) return "the number of boards";
  if (!same_stored_header(world_header, start.header)) return "the world's header";
  std::vector<uint8_t> open_now = open_board_bytes();
  for (int n = 0; n <= board_store.last_board; ++n) {
    if (!board_as_started(n, open_now)) return "board " + std::to_string(n);
  }
  return {};
}

void rule_check_end_turn(KeyCode key, bool marked) {
  if (history_rule_check == HistoryRuleCheck::kOff || marked) return;
  std::string change = rule_check_change();
  if (change.empty()) return;
  std::fprintf(stderr,
               "myr: the turn of %s changed %s without calling mark_world_changed; every command that "
               "changes the world must mark it, or the undo history cannot undo the change\n",
               key_text(key).c_str(), change.c_str());
  std::abort();
}
