// Sections: world parts; identities; renumbering; pairing.
#include "export/board_pairing.h"

#include <algorithm>
#include <cstring>

#include "elements/catalog.h"
#include "export/sequence_alignment.h"
#include "export/world_json.h"
#include "world/board_store.h"
#include "world/records.h"

// ---- world parts ---------------------------------------------------------------------

WorldParts world_parts() {
  WorldParts parts;
  // Packing first brings the stored bytes up to date with the open board before they are copied.
  // The unpacking at the end opens the current board again from the store.
  pack_board();
  parts.header = world_header_form();
  for (int16_t n = 0; n <= board_store.last_board; ++n) parts.boards.push_back(stored_board_bytes(n));
  unpack_board(world_header.current_board);
  return parts;
}

// ---- identities --------------------------------------------------------------------------

namespace {

constexpr uint64_t kHashStart = 0xCBF29CE484222325ull;

// Carries on from the hash it is given, so calls can be chained over several pieces; the order of
// the bytes and of the calls both matter.
void hash_bytes(uint64_t& hash, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
}

// Adds bytes to a hash eight at a time.
void hash_words(uint64_t& hash, const uint8_t* bytes, size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    // The copy avoids reading a word through a pointer that may not be aligned. The word follows
    // the machine's byte order, so these hashes are for comparing on one machine, not for storing.
    std::memcpy(&word, bytes + i, 8);
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    // Multiplying carries changes only towards the higher bits; the shift brings them back down to
    // the lower ones.
    hash ^= hash >> 29;
  }
  // Takes the last 0 to 7 bytes: of 20 bytes, two words are hashed above and four bytes here.
  hash_bytes(hash, bytes + i, count - i);
}

// A quick hash of a board's stored bytes.
uint64_t hash_of_bytes(const std::vector<uint8_t>& bytes) {
  uint64_t hash = kHashStart ^ bytes.size();
  hash_words(hash, bytes.data(), bytes.size());
  return hash;
}

// Actor 0, the player, is left out even when standing on a passage, so its param3 is never treated
// as a board number.
bool is_passage(int i) {
  const Actor& actor = board.actors[i];
  return i > 0 && on_board_grid(actor.x, actor.y) && board.cells[actor.x][actor.y].element == kPassage;
}

// Hashes the open board with its references to other boards set to 0, and keeps those references
// beside the hash. Two boards that differ only in the board numbers they name therefore get the
// same hash, and references_follow can compare the numbers separately.
BoardIdentity identity_of_board() {
  BoardIdentity identity;
  identity.title = board.name.str();
  uint64_t hash = kHashStart;
  hash_bytes(hash, board.name.chars.data(), board.name.chars.size());
  hash_bytes(hash, &board.name.length, 1);
  static_assert(sizeof(Cell) == 2, "cells are hashed as they lie in memory");
  hash_words(hash, &board.cells[0][0].element, sizeof board.cells);
  // A copy, as the exits are zeroed for the hash and the open board must keep its own. The actors
  // below are copied for the same reason.
  BoardSettings settings = board.settings;
  for (int direction = 0; direction < 4; ++direction) {
    identity.exits[direction] = settings.exit(direction);
    settings.exit(direction) = 0;
  }
  uint8_t record[BoardSettings::kStoredSize];
  settings.encode(record);
  hash_bytes(hash, record, sizeof record);
  for (int i = 0; i <= board.actor_count; ++i) {
    Actor actor = board.actors[i];
    if (is_passage(i)) {
      identity.passages.emplace_back(i, actor.param3);
      actor.param3 = 0;
    }
    uint8_t stored[Actor::kStoredSize];
    actor.encode(stored);
    hash_bytes(hash, stored, sizeof stored);
    if (actor.program) hash_words(hash, actor.program->data(), actor.program->size());
  }
  identity.hash = hash;
  for (int y = 1; y <= kBoardHeight; ++y) {
    uint64_t row = kHashStart;
    bool uniform = true, empty_within = true;
    for (int x = 1; x <= kBoardWidth; ++x) {
      const Cell& cell = board.cells[x][y];
      uniform = uniform && cell == board.cells[1][y];
      empty_within = empty_within && (x == 1 || x == kBoardWidth || cell.element == kEmpty);
      hash_bytes(row, &cell.element, sizeof cell);
    }
    // A row of equal cells, or one empty between its two edge cells, is marked 0, which rows_alike
    // takes as holding nothing to compare.
    identity.rows[static_cast<size_t>(y - 1)] = uniform || empty_within ? 0 : row;
  }
  return identity;
}

}  // namespace

BoardSet::BoardSet(const WorldParts& parts) : parts_(parts), identities_(parts.boards.size()) {
  for (const auto& bytes : parts.boards) bytes_hashes_.push_back(hash_of_bytes(bytes));
}

// Worked out on first request and then kept. The first request unpacks board n over the open
// board, so a caller that still needs the open board must pack it before and open it again
// afterwards.
const BoardIdentity& BoardSet::identity(size_t n) {
  if (!identities_[n]) {
    unpack_board_bytes(parts_.boards[n].data(), static_cast<uint32_t>(parts_.boards[n].size()));
    identities_[n] = identity_of_board();
  }
  return *identities_[n];
}

// ---- renumbering --------------------------------------------------------------------------

uint8_t Renumbering::reference(uint8_t v) const {
  // A number past the old boards names none of them, so it moves with the change in count: with 5
  // boards before and 7 after, 9 becomes 11. The clamp keeps the result within a byte.
  if (v >= number.size()) return static_cast<uint8_t>(std::clamp(v + shift, 0, 255));
  // A removed board has -1 here, so a reference to it becomes 0.
  return static_cast<uint8_t>(std::max(number[v], 0));
}

bool Renumbering::keeps_numbers() const {
  for (size_t n = 0; n < number.size(); ++n) {
    if (number[n] != static_cast<int>(n)) return false;
  }
  return shift == 0;
}

bool references_keep_numbers(const BoardIdentity& board_identity, const Renumbering& renumbering) {
  auto kept = [&](uint8_t v) { return renumbering.reference(v) == v; };
  return std::all_of(board_identity.exits.begin(), board_identity.exits.end(), kept) &&
         std::all_of(board_identity.passages.begin(), board_identity.passages.end(),
                     [&](const auto& passage) { return kept(passage.second); });
}

// True when the references of `after` are those of `before` put through the renumbering. Passages
// are compared in order and must belong to the same actor index, so a passage that changed its
// place in the actor list counts as a difference.
bool references_follow(const BoardIdentity& before, const BoardIdentity& after, const Renumbering& renumbering) {
  if (before.passages.size() != after.passages.size()) return false;
  for (int direction = 0; direction < 4; ++direction) {
    if (renumbering.reference(before.exits[direction]) != after.exits[direction]) return false;
  }
  for (size_t k = 0; k < before.passages.size(); ++k) {
    if (before.passages[k].first != after.passages[k].first ||
        renumbering.reference(before.passages[k].second) != after.passages[k].second) {
      return false;
    }
  }
  return true;
}

// Changes the open board only, not the bytes it came from. A null renumbering opens the board with
// its references as stored.
void open_renumbered(const std::vector<uint8_t>& bytes, const Renumbering* renumbering) {
  unpack_board_bytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (renumbering == nullptr) return;
  for (int direction = 0; direction < 4; ++direction) {
    board.settings.exit(direction) = renumbering->reference(board.settings.exit(direction));
  }
  for (int i = 1; i <= board.actor_count; ++i) {
    if (is_passage(i)) board.actors[i].param3 = renumbering->reference(board.actors[i].param3);
  }
}

// ---- pairing ---------------------------------------------------------------------------------

namespace {

using Pairs = std::vector<std::pair<size_t, size_t>>;

// How alike two boards must be to pair, from the closest down; boards no
// level pairs are paired in order where they stand between those that did.
enum class Likeness : uint8_t { kButReferences, kTitle, kRows, kNone };

// More than half the rows that hold anything alike (a board mostly empty is
// not like another for its empty rows, nor for the walls along its edges).
bool rows_alike(const BoardIdentity& a, const BoardIdentity& b) {
  size_t same = 0, filled_a = 0, filled_b = 0;
  for (size_t y = 0; y < a.rows.size(); ++y) {
    filled_a += a.rows[y] != 0;
    filled_b += b.rows[y] != 0;
    same += a.rows[y] != 0 && a.rows[y] == b.rows[y];
  }
  // With 7 and 6 filled rows, 4 equal ones are enough (8 > 7) and 3 are not. Two boards without
  // filled rows give 0 > 0, so they are not alike.
  return 2 * same > std::max(filled_a, filled_b);
}

bool alike(const BoardIdentity& a, const BoardIdentity& b, Likeness likeness) {
  switch (likeness) {
    case Likeness::kButReferences: return a.hash == b.hash;
    case Likeness::kTitle: return a.title == b.title;
    case Likeness::kRows: return rows_alike(a, b);
    case Likeness::kNone: break;
  }
  return false;
}

// Pairs within one stretch of boards (by number) that did not pair by their
// bytes, as alike as they come, keeping their order. What is left unpaired
// goes to `removed` and `added`.
void pair_stretch(BoardSet& a, BoardSet& b, const Stretch& stretch, Likeness likeness, Pairs& pairs,
                  std::vector<size_t>& removed, std::vector<size_t>& added) {
  // The last level compares nothing: 3 removed and 2 added boards give two pairs in order and
  // leave the third as removed.
  if (likeness == Likeness::kNone) {
    size_t in_order = std::min(stretch.removed.size(), stretch.added.size());
    for (size_t k = 0; k < in_order; ++k) pairs.emplace_back(stretch.removed[k], stretch.added[k]);
    removed.insert(removed.end(), stretch.removed.begin() + static_cast<std::ptrdiff_t>(in_order), stretch.removed.end());
    added.insert(added.end(), stretch.added.begin() + static_cast<std::ptrdiff_t>(in_order), stretch.added.end());
    return;
  }
  std::vector<Step> steps = align_by(stretch.removed.size(), stretch.added.size(), [&](size_t i, size_t j) {
    return alike(a.identity(stretch.removed[i]), b.identity(stretch.added[j]), likeness);
  });
  for (const Step& step : steps) {
    if (step.kind == Step::kSame) pairs.emplace_back(stretch.removed[step.before], stretch.added[step.after]);
  }
  // Each call goes one level looser, so the recursion ends at kNone. This depends on the
  // enumerators standing from closest to loosest, with kNone last.
  auto looser = static_cast<Likeness>(static_cast<uint8_t>(likeness) + 1);
  for (Stretch rest : stretches_of(steps)) {
    // The steps count positions within this stretch, so they are turned back into board numbers:
    // with boards 4 and 6 removed, position 1 becomes 6.
    for (size_t& r : rest.removed) r = stretch.removed[r];
    for (size_t& k : rest.added) k = stretch.added[k];
    pair_stretch(a, b, rest, looser, pairs, removed, added);
  }
}

}  // namespace

// Board 0 is paired with board 0 whatever they hold, and the alignment covers the rest, so its
// position i is board i + 1. Both sets need at least one board, or size() - 1 would wrap around.
Renumbering pair_boards(BoardSet& a, BoardSet& b) {
  Pairs pairs{{0, 0}};
  std::vector<Step> steps = align_by(a.size() - 1, b.size() - 1,
                                     [&](size_t i, size_t j) { return a.bytes_hash(i + 1) == b.bytes_hash(j + 1); });
  std::vector<size_t> removed, added;  // left over, by number
  for (const Step& step : steps) {
    if (step.kind == Step::kSame) pairs.emplace_back(step.before + 1, step.after + 1);
  }
  for (Stretch stretch : stretches_of(steps)) {
    for (size_t& r : stretch.removed) ++r;
    for (size_t& k : stretch.added) ++k;
    pair_stretch(a, b, stretch, Likeness::kButReferences, pairs, removed, added);
  }
  // A board removed in one place and added in another, alike, was moved.
  for (size_t r : removed) {
    // The alignments keep the order of the boards, so a board that changed places can be left over
    // on both sides. Only an equal hash pairs it here, and the match is taken out of `added` so
    // that no second board can claim it.
    auto moved = std::find_if(added.begin(), added.end(),
                              [&](size_t k) { return a.identity(r).hash == b.identity(k).hash; });
    if (moved == added.end()) continue;
    pairs.emplace_back(r, *moved);
    added.erase(moved);
  }
  Renumbering renumbering;
  // Boards that found no partner keep the -1, which marks them as removed.
  renumbering.number.assign(a.size(), -1);
  for (const auto& [before, after] : pairs) renumbering.number[before] = static_cast<int>(after);
  renumbering.shift = static_cast<int>(b.size()) - static_cast<int>(a.size());
  return renumbering;
}
