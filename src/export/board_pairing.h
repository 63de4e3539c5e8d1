#pragma once
// Which board of one world is which board of another: boards are followed
// by what they hold, as a line diff follows lines, not by their numbers,
// and the numbers by which boards refer to each other (exits, passages'
// destinations) are renumbered as boards are deleted, inserted or moved.
// Shared by `myrtool diff` and `myrtool merge`. Works on stored bytes and
// opens a board only where bytes alone cannot tell.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/form_fields.h"

// A world as a diff or a merge takes it: its header as text, and its boards
// as stored.
struct WorldParts {
  TextForm header;
  std::vector<std::vector<uint8_t>> boards;
};
// The parts of the world in memory; its current board stays open.
WorldParts world_parts();

// What a board is apart from the numbers of other boards it refers to: a
// hash of everything else, its title, and those references.
struct BoardIdentity {
  uint64_t hash = 0;
  std::string title;
  std::array<uint8_t, 4> exits{};                 // north, south, west, east
  std::vector<std::pair<int, uint8_t>> passages;  // actor index, destination
  // A hash of each row's squares from the top; 0 for a row that holds
  // nothing (empty between its two ends, or one square all along, as the
  // edges of a new board).
  std::array<uint64_t, 25> rows{};
};

// A world's boards with their byte hashes, and their identities found when
// first asked for (each opens the board).
class BoardSet {
 public:
  explicit BoardSet(const WorldParts& parts);
  size_t size() const { return parts_.boards.size(); }
  const std::vector<uint8_t>& bytes(size_t n) const { return parts_.boards[n]; }
  uint64_t bytes_hash(size_t n) const { return bytes_hashes_[n]; }
  const BoardIdentity& identity(size_t n);

 private:
  const WorldParts& parts_;
  std::vector<uint64_t> bytes_hashes_;
  std::vector<std::optional<BoardIdentity>> identities_;
};

// How the boards of one world are numbered in another: each board's new
// number, or -1 for a board removed.
struct Renumbering {
  std::vector<int> number;  // by old number
  int shift = 0;            // for numbers past the last board: new count - old count

  // Where a reference to board v leads once renumbered; a removed board's
  // references lead to board 0, as the editor's deletion makes them.
  uint8_t reference(uint8_t v) const;
  // Whether every board keeps its number.
  bool keeps_numbers() const;
  // The board of the second world that board n became, or -1.
  int after(size_t n) const { return number[n]; }
};

// Pairs the boards of two worlds: the longest run of boards stored alike,
// then in each stretch between, boards alike but for their references,
// then, in order, boards of one title or with most of their rows alike,
// then the rest in order where they stand between those; boards alike left over
// on both sides were moved. The title boards always pair.
Renumbering pair_boards(BoardSet& a, BoardSet& b);

// Whether the board's references all keep their numbers under the renumbering.
bool references_keep_numbers(const BoardIdentity& board, const Renumbering& renumbering);
// Whether board `before`'s references, renumbered, are board `after`'s.
bool references_follow(const BoardIdentity& before, const BoardIdentity& after, const Renumbering& renumbering);

// Opens the stored board with its references renumbered (none when null).
void open_renumbered(const std::vector<uint8_t>& bytes, const Renumbering* renumbering);
