// Sections: first block; board entries; load; save; board files.
#include "world/world_files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/run_time_stop.h"
#include "world/board_store.h"
#include "world/byte_order.h"
#include "world/records.h"
#include "world/world.h"

// ---- first block -----------------------------------------------------------------

FirstBlockInfo read_first_block(const uint8_t* block) {
  FirstBlockInfo info;
  int16_t first = get_i16(block);
  if (first < kWorldFormatMarker) {
    info.form = FirstBlock::kNewerFormat;
    info.last_board = first;
    return info;
  }
  if (first == kWorldFormatMarker) {
    info.last_board = get_i16(block + 2);
  } else {
    info.form = FirstBlock::kWithoutMarker;
    info.last_board = first;
    info.header_offset = kHeaderOffsetWithoutMarker;
  }
  if (info.last_board < 0 || info.last_board > kMaxBoardNumber) info.form = FirstBlock::kTooManyBoards;
  return info;
}

void write_first_block(uint8_t* block) {
  std::memset(block, 0, kWorldFirstBlockSize);
  put_i16(block, kWorldFormatMarker);
  put_i16(block + 2, board_store.last_board);
  world_header.encode(block + kHeaderOffsetWithMarker);
}

// ---- board entries ---------------------------------------------------------------


std::string file_failure_text(const FileResult& result) {
  switch (result.outcome) {
    case FileOutcome::kDone:
    case FileOutcome::kFailed: return io_error_text(result.code);
    case FileOutcome::kNewerFormat: return "a newer format";
    case FileOutcome::kTooManyBoards: return "the last board is outside 0..255";
    case FileOutcome::kTooLarge: return "the board is above 65500 bytes";
    case FileOutcome::kOutOfMemory: return "out of memory";
  }
  return "";
}

namespace {

constexpr uint32_t kRepairMinimum = 51;     // a stated size up to this is suspect
constexpr uint32_t kRepairMaximum = 32767;  // and the rest of the file is taken up to this

// The bytes an entry takes in the file after its size, `left` bytes of the
// file following that size: the size as stated, or for the last board as the
// last-board repair makes it.
uint32_t entry_size(uint32_t stated, uint32_t left, EntryPlace place) {
  if (place == EntryPlace::kAnyButLast || stated > kRepairMinimum) return stated;
  return left > kRepairMinimum && left <= kRepairMaximum ? left : stated;
}

// A size no board can have keeps what fits, and the rest is passed over, so
// the boards after it are still read from their own bytes.
uint32_t bytes_kept(uint32_t size) { return std::min<uint32_t>(size, kMaxPackedBoardSize); }

// What reading an entry of `size` bytes came to when the board got `got`.
EntryRead entry_read(uint32_t size, uint32_t got) {
  if (got < bytes_kept(size)) return EntryRead::kCutShort;
  return got < size ? EntryRead::kTooLarge : EntryRead::kWhole;
}

// Board n emptied before its entry is read.
void empty_board(int16_t n) {
  block_free(board_store.blocks[n], board_store.sizes[n]);
  board_store.sizes[n] = 0;
}

// The boards read from one image of a file, which holds their bytes where
// they were read and goes when the last of them goes. A board let go
// meanwhile (changed, or deleted) gives its pages back, gathered with its
// neighbours' once enough have gone, so a long session holds no stale copy
// of the boards it changed.
struct ImageBoards {
  std::shared_ptr<FileImage> image;
  std::mutex lock;  // a board's handle may be let go on any thread
  std::vector<std::pair<uint32_t, uint32_t>> gone;  // from, length: not given back yet
  uint32_t gone_bytes = 0;

  static constexpr uint32_t kGiveBackBytes = 256u << 10;

  explicit ImageBoards(std::shared_ptr<FileImage> read) : image(std::move(read)) {}

  void let_go(uint32_t from, uint32_t length) {
    std::lock_guard<std::mutex> held(lock);
    gone.emplace_back(from, length);
    gone_bytes += length;
    if (gone_bytes >= kGiveBackBytes && !image_memory_kept()) give_back();
  }

  // Neighbouring boards lie apart by the two size bytes of the later one
  // only: what they held goes back as one stretch.
  void give_back() {
    std::sort(gone.begin(), gone.end());
    uint32_t start = gone.front().first;
    uint32_t end = start;
    for (const auto& [from, length] : gone) {
      if (from > end + 2) {
        image->release(start, end - start);
        start = from;
      }
      end = std::max(end, from + length);
    }
    image->release(start, end - start);
    gone.clear();
    gone_bytes = 0;
  }
};

// Gives board n `length` bytes of the image at `from` as its block, where
// they were read, with no copy.
void take_board_from_image(const std::shared_ptr<ImageBoards>& boards, int16_t n, uint32_t from,
                           uint32_t length) {
  board_store.sizes[n] = static_cast<uint16_t>(length);
  if (length == 0) return;
  ensure_io_buffer(length);  // the buffer must still hold any board read
  MemBlock& block = board_store.blocks[n];
  block.kind = 1;
  block.data = std::shared_ptr<uint8_t[]>(boards->image->bytes() + from,
                                          [boards, from, length](uint8_t*) { boards->let_go(from, length); });
}

// Reads a file's bytes from its position, at most `limit` of them, into a
// new image; null when there is none (a failed file operation, in io_result).
std::shared_ptr<FileImage> read_image(ByteFile& file, uint32_t limit,
                                      const std::function<void(const std::shared_ptr<FileImage>&)>& each_piece = {}) {
  std::shared_ptr<FileImage> image = file_read_image(file, limit, each_piece);
  if (!image && io_result == 0) run_time_stop(kRunTimeOutOfMemory);
  return image;
}

// Reads the entry at `pos` of the image into board n (emptied already) and
// moves `pos` past it. With kWhenRead, only an entry whose kept bytes are
// all read is taken (false when it is not yet).
enum class EntryWait : uint8_t { kWhenRead, kNow };
bool take_entry(const std::shared_ptr<ImageBoards>& boards, int16_t n, EntryPlace place, uint32_t& pos,
                EntryWait wait) {
  const FileImage& image = *boards->image;
  uint32_t have = image.size();
  bool size_read = pos <= have && have - pos >= 2;
  if (!size_read) {
    if (wait == EntryWait::kWhenRead) return false;
    pos = have;  // the file ended before the size: the board is empty
    return true;
  }
  uint32_t stated = get_u16(image.bytes() + pos);
  uint32_t size = entry_size(stated, image.file_bytes() - pos - 2, place);
  if (wait == EntryWait::kWhenRead && have - pos - 2 < bytes_kept(size)) return false;
  pos += 2;
  uint32_t got = std::min(bytes_kept(size), have - pos);
  take_board_from_image(boards, n, pos, got);
  pos += size;
  return true;
}

}  // namespace

EntryRead read_board_entry(ByteFile& file, int16_t n, EntryPlace place) {
  empty_board(n);
  uint8_t size_bytes[2];
  if (file_read(file, size_bytes, 2) < 2) return EntryRead::kMissing;
  uint32_t size = get_u16(size_bytes);
  if (place == EntryPlace::kLast && size <= kRepairMinimum) {
    uint32_t total = file_size(file);
    uint32_t position = file_position(file);
    size = entry_size(size, total > position ? total - position : 0, place);
  }
  std::shared_ptr<FileImage> image = read_image(file, bytes_kept(size));
  if (!image) return EntryRead::kCutShort;
  take_board_from_image(std::make_shared<ImageBoards>(image), n, 0, image->size());
  if (bytes_kept(size) < size) file_seek(file, file_position(file) + (size - bytes_kept(size)));
  return entry_read(size, image->size());
}

bool write_board_entry(ByteFile& file, int16_t n) {
  uint16_t size = board_store.sizes[n];
  uint8_t size_bytes[2];
  put_u16(size_bytes, size);
  if (!file_write(file, size_bytes, 2)) return false;
  ensure_io_buffer(size);
  block_load(board_store.blocks[n], io_buffer.data.get(), size);
  return file_write(file, io_buffer.data.get(), size);
}

// ---- load ------------------------------------------------------------------------

namespace {

// The failure of the last file operation, taken from io_result; kDone when
// there was none.
FileResult taken_result() {
  uint16_t code = take_io_result();
  return {.outcome = code == 0 ? FileOutcome::kDone : FileOutcome::kFailed, .code = code};
}

// Reads and checks the first block; anything but kDone stops the load there.
FileResult read_world_head(ByteFile& file) {
  ensure_io_buffer(kWorldFirstBlockSize);
  file_read_block(file, io_buffer.data.get(), kWorldFirstBlockSize);
  if (FileResult failed = taken_result(); !failed) return failed;
  FirstBlockInfo info = read_first_block(io_buffer.data.get());
  if (info.form == FirstBlock::kNewerFormat) return {.outcome = FileOutcome::kNewerFormat};
  if (info.form == FirstBlock::kTooManyBoards) {
    board_store.last_board = 0;
    return {.outcome = FileOutcome::kTooManyBoards};
  }
  board_store.last_board = info.last_board;
  world_header.decode(io_buffer.data.get() + info.header_offset);
  return {};
}

// The most of a world file a load reads after the first block: 256 entries
// of the largest size a size states. A longer file's rest is never read.
constexpr uint32_t kWorldEntriesLimit = kMaxBoards * (2 + 0xFFFFu);

// Reads every board entry of the file after its first block, as
// read_board_entry would read each in turn, each board taken and scanned for
// faults as soon as its bytes are read, while they are in the cache;
// `sound` marks the boards whose bytes hold no fault.
class BoardListReader {
 public:
  BoardListReader(const std::function<void()>& each_board, std::bitset<kMaxBoards>& sound)
      : each_board_(each_board), sound_(sound) {}

  // Takes the entries read whole so far, then, once the file has ended,
  // the rest.
  void take_read(const std::shared_ptr<FileImage>& image) { take(image, EntryWait::kWhenRead); }
  void finish(const std::shared_ptr<FileImage>& image) { take(image, EntryWait::kNow); }

 private:
  void take(const std::shared_ptr<FileImage>& image, EntryWait wait) {
    if (!boards_) boards_ = std::make_shared<ImageBoards>(image);
    while (next_ <= board_store.last_board && take_next(wait)) {
    }
  }

  bool take_next(EntryWait wait) {
    int16_t i = next_;
    if (!announced_) {
      if (each_board_) each_board_();
      empty_board(i);
      announced_ = true;
    }
    EntryPlace place = i == board_store.last_board ? EntryPlace::kLast : EntryPlace::kAnyButLast;
    if (!take_entry(boards_, i, place, pos_, wait)) return false;
    sound_[i] = scan_board_bytes(board_store.blocks[i].data.get(), board_store.sizes[i]).ok();
    ++next_;
    announced_ = false;
    return true;
  }

  const std::function<void()>& each_board_;
  std::bitset<kMaxBoards>& sound_;
  std::shared_ptr<ImageBoards> boards_;
  int16_t next_ = 0;
  uint32_t pos_ = 0;
  bool announced_ = false;  // the progress of board next_ was shown
};

}  // namespace

FileResult load_world(std::string_view name, std::string_view extension, const std::function<void()>& each_board) {
  ByteFile file;
  file_open_read(file, std::string(name) + std::string(extension));
  if (FileResult failed = taken_result(); !failed) return failed;
  // The old world's memory, when nothing else holds it, takes the new one.
  KeptImageMemory old_memory;
  unload_world();
  if (FileResult head = read_world_head(file); !head) {
    file_close(file);
    return head;
  }
  std::bitset<kMaxBoards> sound;
  BoardListReader boards(each_board, sound);
  std::shared_ptr<FileImage> image = read_image(
      file, kWorldEntriesLimit, [&boards](const std::shared_ptr<FileImage>& read) { boards.take_read(read); });
  file_close(file);
  // A file whose size could not be learnt reads as one that ends here.
  boards.finish(image ? image : std::make_shared<FileImage>());
  // The end of the file is no failure here, but a disk that failed to read
  // is: the world keeps what was read, the caller tells the author, and no
  // later file operation is held up.
  FileResult result{.code = take_io_result()};
  // A header naming a board the world lacks opens the title board.
  int16_t& current = world_header.current_board;
  if (current < 0 || current > board_store.last_board) current = 0;
  // Every damaged board is stored mended now, not only the one opened, so a
  // save writes what the author was told: that the boards were mended.
  result.mended = mend_stored_boards(sound);
  unpack_board(current);
  world_file_name.assign(name);
  world_file_extension = std::string(extension);
  return result;
}

// ---- save ------------------------------------------------------------------------

namespace {

// Writes the first block and every board, each board's size and then its
// stored bytes straight from its block, all in one go; the failure of the
// first failed write is returned.
FileResult write_world(ByteFile& file) {
  uint8_t first_block[kWorldFirstBlockSize];
  write_first_block(first_block);
  std::array<uint8_t[2], kMaxBoards> sizes;
  std::vector<FileOutPiece> pieces;
  pieces.reserve(1 + 2 * kMaxBoards);
  pieces.push_back({first_block, kWorldFirstBlockSize});
  for (int16_t i = 0; i <= board_store.last_board; ++i) {
    uint16_t size = board_store.sizes[i];
    const MemBlock& block = board_store.blocks[i];
    if (size != 0 && block.kind != 1) run_time_stop(kRunTimeEmptyBlock);
    put_u16(sizes[i], size);
    pieces.push_back({sizes[i], 2});
    pieces.push_back({size == 0 ? nullptr : block.data.get(), size});
  }
  file_write_pieces(file, pieces.data(), pieces.size());
  return taken_result();
}

}  // namespace

namespace {

// Writes the world into the file just created and closes it; a failed
// write discards it. Storage as packed: the open board is packed first and
// opened again after, whatever happened.
FileResult finish_save(ByteFile& file) {
  FileResult result = taken_result();
  if (result) {
    result = write_world(file);
    if (result) {
      // Closing flushes the new file and puts it in the old one's place;
      // a failure there is a failed save like any other.
      file_close(file);
      result = taken_result();
    } else {
      file_discard(file);
    }
  }
  unpack_board(world_header.current_board);
  return result;
}

}  // namespace

FileResult save_world(std::string_view name, std::string_view extension) {
  pack_board();
  ByteFile file;
  file_create(file, std::string(name) + std::string(extension), ReplaceMode::kSafely);
  return finish_save(file);
}

FileResult save_world_copy(const std::string& path) {
  pack_board();
  ByteFile file;
  file_create_path(file, path);
  return finish_save(file);
}

// ---- board files -----------------------------------------------------------------

namespace {

// Reads the whole board file into the io buffer, its board's size in `size`.
FileResult read_board_file(std::string_view file_name, uint16_t& size) {
  ByteFile file;
  file_open_read(file, file_name);
  if (FileResult failed = taken_result(); !failed) return failed;
  uint8_t size_bytes[2];
  bool have_size = file_read_block(file, size_bytes, 2);
  size = have_size ? get_u16(size_bytes) : 0;
  bool fits = size <= kMaxPackedBoardSize;
  if (have_size && fits) {
    ensure_io_buffer(size);
    file_read_block(file, io_buffer.data.get(), size);
  }
  file_close(file);
  if (FileResult failed = taken_result(); !failed) return failed;
  if (!fits) return {.outcome = FileOutcome::kTooLarge};
  return {};
}

// Puts the size bytes in the io buffer in place of the current board and
// opens them. The old block goes only once the new one exists.
FileResult replace_current_board(uint16_t size) {
  MemBlock fresh;
  if (!block_alloc(fresh, size)) return {.outcome = FileOutcome::kOutOfMemory};
  block_store(fresh, io_buffer.data.get(), size);
  int16_t n = world_header.current_board;
  block_free(board_store.blocks[n], board_store.sizes[n]);
  block_copy_handle(fresh, board_store.blocks[n]);
  board_store.sizes[n] = size;
  FileResult result;
  // The open board is mended as it opens, and stored so when it is left.
  if (UnpackReport report = unpack_board(n); !report.ok()) result.mended.push_back({.board = n, .report = report});
  return result;
}

}  // namespace

FileResult load_board_file(std::string_view file_name) {
  uint16_t size = 0;
  FileResult result = read_board_file(file_name, size);
  return result ? replace_current_board(size) : result;
}

FileResult write_board_file(std::string_view file_name) {
  ByteFile file;
  file_create(file, file_name, ReplaceMode::kSafely);
  if (FileResult failed = taken_result(); !failed) return failed;
  int16_t n = world_header.current_board;
  pack_board();
  // A failed write is left unread until the close, which then keeps the
  // old file.
  write_board_entry(file, n);
  unpack_board(n);
  file_close(file);
  return taken_result();
}
