/*
 * Looks for the first fault in the world held in memory and returns a text naming it, or null when
 * none is found. The world check tests ranges first, then every stored block, then the open board,
 * then unpacks each other stored board in turn. Later stages rely on the earlier ones, so the
 * order matters. Unpacking overwrites the global open board, which is saved before and restored
 * after.
 */
#include "world/consistency.h"

#include <memory>
#include <string>

#include "elements/catalog.h"
#include "world/board_store.h"
#include "world/records.h"

namespace {

// Shared texts are shared by identity; every holder must read the same length.
bool sharers_agree(int i) {
  const Actor& actor = board.actors[i];
  // Only earlier actors are compared; since the caller runs i upward from 0, every pair still
  // meets once. With actors 2 and 5 on one text, i = 5 finds actor 2.
  for (int j = 0; j < i; ++j) {
    const Actor& other = board.actors[j];
    if (other.program && other.program == actor.program && other.program_length != actor.program_length) return false;
  }
  return true;
}

const char* actor_problem(int i) {
  const Actor& actor = board.actors[i];
  if (!on_board_grid(actor.x, actor.y)) return "an actor stands outside the board";
  // A stored length of -3 means the text of actor 3 is shared; on an open board that must already
  // be resolved to the text and its real length.
  if (actor.program_length < 0) return "a program is still shared by number";
  if (actor.program_length > 0 &&
      (!actor.program || actor.program->size() < static_cast<size_t>(actor.program_length))) {
    return "a program text is shorter than its length";
  }
  if (actor.program && !sharers_agree(i)) return "actors sharing a text disagree on its length";
  return nullptr;
}

bool border_ring_intact() {
  for (int x = 0; x <= kBoardWidth + 1; ++x) {
    if (board.cells[x][0].element != kBoardEdge || board.cells[x][kBoardHeight + 1].element != kBoardEdge) return false;
  }
  for (int y = 0; y <= kBoardHeight + 1; ++y) {
    if (board.cells[0][y].element != kBoardEdge || board.cells[kBoardWidth + 1][y].element != kBoardEdge) return false;
  }
  return true;
}

const char* store_problem(int n) {
  uint16_t size = board_store.sizes[n];
  const MemBlock& block = board_store.blocks[n];
  if (size > kMaxPackedBoardSize) return "its stored size is above 65500";
  if (size > 0 && (block.kind != 1 || !block.data)) return "its size names bytes no block holds";
  if (size > io_buffer.size) return "the scratch buffer is smaller than the board";
  return nullptr;
}

// The first fault of stored board n as it would be when opened; the open
// board is put back as it was.
const char* stored_board_problem(int n) {
  static std::unique_ptr<BoardState> saved = std::make_unique<BoardState>();
  *saved = board;
  // The returned report is not used: the board is judged as it stands after mending. The saved
  // copy also holds references to the program texts, so they outlive the overwrite.
  unpack_board_bytes(board_store.blocks[n].data.get(), board_store.sizes[n]);
  const char* problem = board_consistency_problem();
  board = *saved;
  return problem;
}

const char* with_board(int n, const char* problem) {
  // Static so that the returned pointer outlives the call; the next fault passed in overwrites the
  // text.
  static std::string text;
  if (!problem) return nullptr;
  text = "board " + std::to_string(n) + ": " + problem;
  return text.c_str();
}

}  // namespace

const char* board_consistency_problem() {
  int count = board.actor_count;
  // Tested first because count bounds the loop over the actor table; a count of 0 still means one
  // actor, at index 0.
  if (count < 0 || count > kMaxActorIndex) return "the actor count is outside 0..151";
  for (int i = 0; i <= count; ++i) {
    if (const char* problem = actor_problem(i)) return problem;
  }
  if (!border_ring_intact()) return "the border ring is broken";
  if (packed_board_size() > static_cast<uint32_t>(kMaxPackedBoardSize)) return "the board is too large to store";
  return nullptr;
}

const char* world_consistency_problem() {
  int last = board_store.last_board;
  if (last < 0 || last > kMaxBoardNumber) return "the board count is outside 1..256";
  int current = world_header.current_board;
  if (current < 0 || current > last) return "the current board is not in the world";
  for (int n = 0; n <= last; ++n) {
    if (const char* problem = store_problem(n)) return with_board(n, problem);
  }
  if (const char* problem = board_consistency_problem()) return with_board(current, problem);
  for (int n = 0; n <= last; ++n) {
    // The open board was checked above in place of its stored copy. With last = 3 and current = 1,
    // boards 0, 2 and 3 are unpacked here.
    if (n == current) continue;
    if (const char* problem = stored_board_problem(n)) return with_board(n, problem);
  }
  return nullptr;
}
