// Sections: first block; board entries; load; save; board files.
#include "world/world_files.h"

#include <algorithm>
#include <array>
#include <cstring>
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

// The size the last board gets from the last-board repair.
uint32_t repaired_size(ByteFile& file, uint32_t stated) {
  if (stated > kRepairMinimum) return stated;
  uint32_t size = file_size(file);
  uint32_t position = file_position(file);
  uint32_t left = size > position ? size - position : 0;
  return left > kRepairMinimum && left <= kRepairMaximum ? left : stated;
}

// The size of a board entry, read ahead with the board before it.
struct EntrySize {
  uint8_t bytes[2]{};
  bool read = false;  // both bytes were there
};

// Gives board n an empty block of `length` bytes.
MemBlock& allocate_board(int16_t n, uint32_t length) {
  MemBlock& block = board_store.blocks[n];
  if (!block_alloc(block, static_cast<uint16_t>(length))) run_time_stop(kRunTimeOutOfMemory);
  board_store.sizes[n] = static_cast<uint16_t>(length);
  return block;
}

}  // namespace

namespace {

// Board n emptied before its entry is read.
void empty_board(int16_t n) {
  block_free(board_store.blocks[n], board_store.sizes[n]);
  board_store.sizes[n] = 0;
}

// Reads board n's bytes, its stated size read already. With `next`, the
// size of the entry after it is read in the same call when it directly
// follows (one system call a board rather than two).
EntryRead read_entry_bytes(ByteFile& file, int16_t n, EntryPlace place, uint32_t size, EntrySize* next) {
  if (place == EntryPlace::kLast) size = repaired_size(file, size);
  // A size no board can have is never handed to the buffer (which would stop
  // the program): the board keeps what fits and the rest is passed over, so
  // the boards after it are still read from their own bytes.
  uint32_t keep = std::min<uint32_t>(size, kMaxPackedBoardSize);
  ensure_io_buffer(keep);  // the buffer must still hold any board read
  // The bytes go straight into the board's block, sparing a copy through the
  // buffer; only a board cut short is moved again, into a block of its size.
  MemBlock& block = allocate_board(n, keep);
  bool ahead = next != nullptr && keep == size;
  uint32_t got = file_read_pieces(file, {{block.data.get(), keep}, {next ? next->bytes : nullptr, ahead ? 2u : 0u}});
  if (ahead) next->read = got == keep + 2;
  if (got < keep) {
    block_load(block, io_buffer.data.get(), static_cast<uint16_t>(got));
    block_free(block, static_cast<uint16_t>(keep));
    block_store(allocate_board(n, got), io_buffer.data.get(), static_cast<uint16_t>(got));
    return EntryRead::kCutShort;
  }
  if (keep < size) {
    file_seek(file, file_position(file) + (size - keep));
    if (next) next->read = file_read(file, next->bytes, 2) == 2;
    return EntryRead::kTooLarge;
  }
  return EntryRead::kWhole;
}

}  // namespace

EntryRead read_board_entry(ByteFile& file, int16_t n, EntryPlace place) {
  empty_board(n);
  uint8_t size_bytes[2];
  if (file_read(file, size_bytes, 2) < 2) return EntryRead::kMissing;
  return read_entry_bytes(file, n, place, get_u16(size_bytes), nullptr);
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

// Reads every board entry as read_board_entry would, each entry's size
// read ahead with the board before it; `sound` marks the boards whose
// bytes hold no fault.
void read_board_list(ByteFile& file, const std::function<void()>& each_board, std::bitset<kMaxBoards>& sound) {
  EntrySize size;
  size.read = file_read(file, size.bytes, 2) == 2;
  for (int16_t i = 0; i <= board_store.last_board; ++i) {
    if (each_board) each_board();
    empty_board(i);
    if (!size.read) continue;
    bool last = i == board_store.last_board;
    EntrySize next;
    read_entry_bytes(file, i, last ? EntryPlace::kLast : EntryPlace::kAnyButLast, get_u16(size.bytes),
                     last ? nullptr : &next);
    size = next;
    // Scanned for faults while its bytes are fresh in the cache.
    sound[i] = scan_board_bytes(board_store.blocks[i].data.get(), board_store.sizes[i]).ok();
  }
}

}  // namespace

FileResult load_world(std::string_view name, std::string_view extension, const std::function<void()>& each_board) {
  ByteFile file;
  file_open_read(file, std::string(name) + std::string(extension));
  if (FileResult failed = taken_result(); !failed) return failed;
  unload_world();
  if (FileResult head = read_world_head(file); !head) {
    file_close(file);
    return head;
  }
  std::bitset<kMaxBoards> sound;
  read_board_list(file, each_board, sound);
  file_close(file);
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
