#include "export/deflate_pieces.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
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

// The zlib header for deflate with a 32K window.
constexpr uint8_t kStreamHeader[2] = {0x78, 0x01};

}  // namespace

struct PieceDeflater::Work {
  MakePiece make;
  TakePiece take;
  DeflateSettings settings;
  size_t count = 0;
  std::vector<Piece> pieces;
  std::unique_ptr<std::atomic<bool>[]> done;  // piece i is final
  std::atomic<size_t> next{0};
  std::vector<std::thread> helpers;
  std::mutex lock;                // held by the worker handing pieces on
  std::atomic<size_t> taken{0};   // pieces handed on, from the first
  uLong checksum = 0;             // adler32 of the bytes of the pieces taken
  std::atomic<bool> failed{false};  // a piece could not be compressed: none after it is taken

  void run() {
    std::vector<uint8_t> input;
    for (size_t i = next++; i < pieces.size(); i = next++) {
      input.clear();
      if (i < count) make(i, input);
      bool ok = compress_piece(input, i + 1 == pieces.size(), settings, pieces[i]);
      hand_on(i, ok);
    }
  }
  // Marks piece i done and hands on every piece done from the first not
  // taken yet. A worker finding another one handing pieces on goes back to
  // compressing: that one, or finish(), hands piece i on.
  void hand_on(size_t i, bool ok) {
    pieces[i].ok = ok;
    done[i].store(true);
    do {
      std::unique_lock<std::mutex> held(lock, std::try_to_lock);
      if (!held.owns_lock()) return;
      take_done();
    } while (next_done());
  }
  bool next_done() const {
    size_t first = taken.load();
    return !failed && first < pieces.size() && done[first].load();
  }
  // With the lock held.
  void take_done() {
    for (size_t t = taken; t < pieces.size() && done[t].load() && !failed; t = ++taken) {
      Piece& piece = pieces[t];
      if (!piece.ok) {
        failed = true;
        break;
      }
      checksum = t == 0 ? piece.checksum : adler32_combine(checksum, piece.checksum, static_cast<z_off_t>(piece.length));
      if (t == 0) piece.bytes.insert(piece.bytes.begin(), std::begin(kStreamHeader), std::end(kStreamHeader));
      if (t + 1 == pieces.size()) {
        for (int shift = 24; shift >= 0; shift -= 8) piece.bytes.push_back(static_cast<uint8_t>(checksum >> shift));
      }
      take(t, piece.bytes);
      std::vector<uint8_t>().swap(piece.bytes);
    }
  }
  void join() {
    for (std::thread& helper : helpers) helper.join();
    helpers.clear();
  }
};

PieceDeflater::PieceDeflater(size_t count, MakePiece make, TakePiece take, DeflateSettings settings)
    : work_(std::make_unique<Work>()) {
  work_->make = std::move(make);
  work_->take = std::move(take);
  work_->settings = settings;
  work_->count = count;
  work_->pieces.resize(std::max<size_t>(count, 1));
  work_->done = std::make_unique<std::atomic<bool>[]>(work_->pieces.size());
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

bool PieceDeflater::finish() {
  work_->run();
  work_->join();
  std::lock_guard<std::mutex> held(work_->lock);
  work_->take_done();
  return !work_->failed && work_->taken == work_->pieces.size();
}

std::vector<std::vector<uint8_t>> deflate_in_pieces(size_t count, const MakePiece& make,
                                                    const DeflateSettings& settings) {
  std::vector<std::vector<uint8_t>> out;
  auto take = [&out](size_t, std::vector<uint8_t>& bytes) { out.push_back(std::move(bytes)); };
  if (!PieceDeflater(count, make, take, settings).finish()) return {};
  return out;
}
