#pragma once
// One zlib stream compressed in pieces side by side. Each piece is made and
// compressed by a worker thread and ends on a byte boundary (a sync flush),
// so the pieces written one after another, in order, are the whole stream:
// the header before the first, the checksum of all the bytes after the
// last. A large picture compresses several times faster this way, at the
// cost of each piece starting with no earlier bytes to refer back to. Each
// piece is handed on as soon as it and those before it are done, so it can
// be written out while the later ones are still being compressed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct DeflateSettings {
  int level = 1;
  int strategy = 0;  // Z_DEFAULT_STRATEGY
  int workers = 0;   // at most this many threads; 0: as the machine has, up to 8
};

// Fills `bytes` with piece i's input; called on the workers, for each piece
// once and in order of i, so it must be safe to call from several threads
// at once. It may wait for its input to be ready.
using MakePiece = std::function<void(size_t piece, std::vector<uint8_t>& bytes)>;
// Takes piece i of the stream, the header in the first and the checksum in
// the last included; called for each piece once and in order, on whichever
// worker finished it, never on two threads at once. It may keep the bytes.
using TakePiece = std::function<void(size_t piece, std::vector<uint8_t>& bytes)>;

class PieceDeflater {
 public:
  // Starts the workers on the pieces; the calling thread joins them in
  // finish(), and may do other work until then.
  PieceDeflater(size_t count, MakePiece make, TakePiece take, DeflateSettings settings = {});
  ~PieceDeflater();  // waits for the workers
  PieceDeflater(const PieceDeflater&) = delete;
  PieceDeflater& operator=(const PieceDeflater&) = delete;
  // Once every piece is done: true when all were taken, false when zlib had
  // no memory for one (none after it is taken).
  bool finish();

 private:
  struct Work;
  std::unique_ptr<Work> work_;
};

// All the pieces, made and compressed at once.
std::vector<std::vector<uint8_t>> deflate_in_pieces(size_t count, const MakePiece& make,
                                                    const DeflateSettings& settings = {});
