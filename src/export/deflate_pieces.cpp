#include "export/deflate_pieces.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace {

constexpr int kMostWorkers = 8;
constexpr int kRawWindowBits = -15;  // deflate data alone: the header and checksum are written here
constexpr int kMemoryLevel = 8;

struct Piece {
  std::vector<uint8_t> bytes;
  uLong checksum = 0;  // adler32 of the piece's input
  uLong length = 0;
  bool ok = false;
};

// Compresses one piece's input; the last one ends the stream.
bool compress_piece(const std::vector<uint8_t>& input, bool last, const DeflateSettings& settings, Piece& piece) {
  z_stream stream{};
  if (deflateInit2(&stream, settings.level, Z_DEFLATED, kRawWindowBits, kMemoryLevel, settings.strategy) != Z_OK) {
    return false;
  }
  // The bound covers the stream's end; a sync flush adds at most an empty
  // stored block to it.
  piece.bytes.resize(deflateBound(&stream, static_cast<uLong>(input.size())) + 16);
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = piece.bytes.data();
  stream.avail_out = static_cast<uInt>(piece.bytes.size());
  int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  bool done = last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
  piece.bytes.resize(stream.total_out);
  deflateEnd(&stream);
  piece.checksum = adler32(adler32(0, nullptr, 0), input.data(), static_cast<uInt>(input.size()));
  piece.length = static_cast<uLong>(input.size());
  return done;
}

int worker_count(const DeflateSettings& settings, size_t pieces) {
  int workers = settings.workers > 0 ? settings.workers
                                     : std::min(kMostWorkers, static_cast<int>(std::thread::hardware_concurrency()));
  return std::clamp(workers, 1, static_cast<int>(std::max<size_t>(pieces, 1)));
}

// The zlib header for deflate with a 32K window, and the checksum after.
void frame(std::vector<Piece>& pieces) {
  std::vector<uint8_t>& first = pieces.front().bytes;
  first.insert(first.begin(), {0x78, 0x01});
  uLong checksum = pieces.front().checksum;
  for (size_t i = 1; i < pieces.size(); ++i) {
    checksum = adler32_combine(checksum, pieces[i].checksum, static_cast<z_off_t>(pieces[i].length));
  }
  std::vector<uint8_t>& last = pieces.back().bytes;
  for (int shift = 24; shift >= 0; shift -= 8) last.push_back(static_cast<uint8_t>(checksum >> shift));
}

}  // namespace

struct PieceDeflater::Work {
  MakePiece make;
  DeflateSettings settings;
  size_t count = 0;
  std::vector<Piece> pieces;
  std::atomic<size_t> next{0};
  std::vector<std::thread> helpers;

  void run() {
    std::vector<uint8_t> input;
    for (size_t i = next++; i < pieces.size(); i = next++) {
      input.clear();
      if (i < count) make(i, input);
      pieces[i].ok = compress_piece(input, i + 1 == pieces.size(), settings, pieces[i]);
    }
  }
  void join() {
    for (std::thread& helper : helpers) helper.join();
    helpers.clear();
  }
};

PieceDeflater::PieceDeflater(size_t count, MakePiece make, DeflateSettings settings) : work_(std::make_unique<Work>()) {
  work_->make = std::move(make);
  work_->settings = settings;
  work_->count = count;
  work_->pieces.resize(std::max<size_t>(count, 1));
  // The calling thread is one of the workers: one piece needs no thread.
  try {
    for (int w = 1; w < worker_count(settings, work_->pieces.size()); ++w) {
      work_->helpers.emplace_back([work = work_.get()] { work->run(); });
    }
  } catch (const std::system_error&) {
    // No more threads to be had: the workers started, or this one alone, do it all.
  }
}

PieceDeflater::~PieceDeflater() { work_->join(); }

std::vector<std::vector<uint8_t>> PieceDeflater::finish() {
  work_->run();
  work_->join();
  std::vector<Piece>& pieces = work_->pieces;
  if (!std::all_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.ok; })) return {};
  frame(pieces);
  std::vector<std::vector<uint8_t>> out;
  out.reserve(pieces.size());
  for (Piece& piece : pieces) out.push_back(std::move(piece.bytes));
  return out;
}

std::vector<std::vector<uint8_t>> deflate_in_pieces(size_t count, const MakePiece& make,
                                                    const DeflateSettings& settings) {
  return PieceDeflater(count, make, settings).finish();
}
