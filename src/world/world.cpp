/*
 * Keeps the state that belongs to the world as a whole: the changed mark, the ten flags, the
 * remembered parameters and the list positions. new_world builds a blank world by emptying the
 * store, the open board and the header, then opening board 0 and naming it. unload_world instead
 * packs the open board and frees the stored blocks, leaving last_board and the header as they
 * were. The flag functions work on slots 1..10, held at indexes 0..9.
 */
#include "world/world.h"

#include "world/board_store.h"
#include "world/records.h"
#include "world/world_files.h"

std::array<RememberedParams, kElementCount> remembered_params;
int worlds_list_position = 1;
int boards_list_position = 1;
int text_files_list_position = 1;
bool world_changed = false;

uint32_t world_change_count = 0;

// Counts up even when the world is already marked, so a reader of the count notices the second
// change too.
void mark_world_changed() {
  world_changed = true;
  ++world_change_count;
}

void reset_remembered_params() {
  remembered_params.fill(RememberedParams{});
  remembered_params[kObject].param1 = 1;
  remembered_params[kBear].param1 = 8;
}

void unload_world() {
  pack_board();
  // Sizes are cleared only after block_free has been given them.
  for (int i = 0; i <= board_store.last_board; ++i) {
    block_free(board_store.blocks[i], board_store.sizes[i]);
    board_store.sizes[i] = 0;
  }
}

namespace {

// Releases whatever the store still holds, whatever state it is in.
void release_store() {
  for (int i = 0; i < kMaxBoards; ++i) {
    board_store.blocks[i] = MemBlock{};
    board_store.sizes[i] = 0;
  }
}

void reset_header() {
  WorldHeader& h = world_header;
  h.saved_game = 0;
  h.current_board = 0;
  h.ammo = h.gems = h.aux_word_1 = h.torches = h.torch_ticks = h.tally = 0;
  h.board_time = h.aux_word_2 = 0;
  h.health = 100;
  h.keys.fill(0);
  for (auto& flag : h.flags) flag.length = 0;
}

}  // namespace

void new_world() {
  use_plain_catalog();
  release_store();
  board_store.last_board = 0;
  reset_remembered_params();
  clear_board();
  reset_header();
  change_board(0);
  board.name.assign("Title screen");
  world_file_name.length = 0;
  world_file_extension = kWorldExtension;
  world_header.world_name.length = 0;
}

int find_flag(std::string_view name) {
  int found = -1;
  // Runs through all ten slots without stopping, so a name in slots 2 and 7 gives 7.
  for (int slot = 1; slot <= 10; ++slot) {
    if (world_header.flags[slot - 1].str() == name) found = slot;
  }
  return found;
}

void set_flag(std::string_view name) {
  if (find_flag(name) >= 0) return;
  // With slots 1 to 9 taken, slot 10 is overwritten, whatever it holds.
  int slot = 10;
  for (int i = 1; i <= 9; ++i) {
    if (world_header.flags[i - 1].empty()) {
      slot = i;
      break;
    }
  }
  world_header.flags[slot - 1].assign(name);
}

void clear_flag(std::string_view name) {
  int slot = find_flag(name);
  if (slot > 0) world_header.flags[slot - 1].length = 0;
}

std::string clean_word(std::string_view text) {
  std::string result;
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      result.push_back(c);
    } else if (c >= 'a' && c <= 'z') {
      result.push_back(static_cast<char>(c - 'a' + 'A'));
    }
  }
  // Cut after filtering, so dropped characters don't count towards the 50.
  return result.substr(0, 50);
}

void reset_list_positions() {
  worlds_list_position = boards_list_position = text_files_list_position = 1;
}
