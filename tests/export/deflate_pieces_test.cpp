#include "export/deflate_pieces.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

// Piece i's bytes: long runs and a counter, different in each piece, so a
// piece out of place or lost shows in the inflated text.
std::vector<uint8_t> piece_input(size_t i) {
  std::vector<uint8_t> bytes;
  if (i % 3 == 2) return bytes;  // every third piece is empty
  for (size_t n = 0; n < 5000 + i * 977; ++n) bytes.push_back(static_cast<uint8_t>(n % 7 == 0 ? n * 31 + i : i));
  return bytes;
}

std::vector<uint8_t> inflated(const std::vector<std::vector<uint8_t>>& pieces, int& result) {
  std::vector<uint8_t> stream;
  for (const auto& piece : pieces) stream.insert(stream.end(), piece.begin(), piece.end());
  std::vector<uint8_t> out(1 << 22);
  uLongf length = static_cast<uLongf>(out.size());
  result = uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size()));
  out.resize(length);
  return out;
}

// The pieces joined in order are one zlib stream, checksum and all, of the
// pieces' bytes in order, however many workers made them.
TEST(DeflatePieces, JoinedPiecesInflateToTheBytesInOrder) {
  struct Case {
    size_t pieces;
    int workers;
  };
  const Case cases[] = {{0, 1}, {1, 1}, {1, 4}, {2, 2}, {9, 1}, {9, 4}, {40, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pieces) + " pieces, " + std::to_string(c.workers) + " workers");
    std::vector<uint8_t> expected;
    for (size_t i = 0; i < c.pieces; ++i) {
      std::vector<uint8_t> bytes = piece_input(i);
      expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    auto make = [](size_t i, std::vector<uint8_t>& bytes) { bytes = piece_input(i); };
    std::vector<std::vector<uint8_t>> pieces = deflate_in_pieces(c.pieces, make, DeflateSettings{.workers = c.workers});
    ASSERT_EQ(pieces.size(), std::max<size_t>(c.pieces, 1));
    int result = Z_DATA_ERROR;
    std::vector<uint8_t> got = inflated(pieces, result);
    EXPECT_EQ(result, Z_OK);
    EXPECT_TRUE(got == expected) << got.size() << " bytes against " << expected.size();
  }
}

// A piece zlib refuses (here every one, at a level it has not) ends the
// stream with nothing handed on after it, and the workers all stop.
TEST(DeflatePieces, APieceRefusedGivesNoStream) {
  auto make = [](size_t i, std::vector<uint8_t>& bytes) { bytes = piece_input(i); };
  for (int workers : {1, 4}) {
    SCOPED_TRACE(workers);
    EXPECT_TRUE(deflate_in_pieces(9, make, DeflateSettings{.level = 42, .workers = workers}).empty());
  }
}

}  // namespace
