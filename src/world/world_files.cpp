// Sections: first block; board entries; load progress; load; save.
#include "world/world_files.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/run_time_stop.h"
#include "platform/video.h"
#include "view/error_box.h"
#include "view/sidebar.h"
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

// Gives board n an empty block of `length` bytes.
MemBlock& allocate_board(int16_t n, uint32_t length) {
  MemBlock& block = board_store.blocks[n];
  if (!block_alloc(block, static_cast<uint16_t>(length))) run_time_stop(kRunTimeOutOfMemory);
  board_store.sizes[n] = static_cast<uint16_t>(length);
  return block;
}

}  // namespace

EntryRead read_board_entry(ByteFile& file, int16_t n, bool repair_last) {
  block_free(board_store.blocks[n], board_store.sizes[n]);
  board_store.sizes[n] = 0;
  uint8_t size_bytes[2];
  if (file_read(file, size_bytes, 2) < 2) return EntryRead::kMissing;
  uint32_t size = get_u16(size_bytes);
  if (repair_last) size = repaired_size(file, size);
  // A size no board can have is never handed to the buffer (which would stop
  // the program): the board keeps what fits and the rest is passed over, so
  // the boards after it are still read from their own bytes.
  uint32_t keep = std::min<uint32_t>(size, kMaxPackedBoardSize);
  ensure_io_buffer(keep);  // the buffer must still hold any board read
  // The bytes go straight into the board's block, sparing a copy through the
  // buffer; only a board cut short is moved again, into a block of its size.
  MemBlock& block = allocate_board(n, keep);
  uint32_t got = keep == 0 ? 0 : file_read(file, block.data.get(), keep);
  if (got < keep) {
    block_load(block, io_buffer.data.get(), static_cast<uint16_t>(got));
    block_free(block, static_cast<uint16_t>(keep));
    block_store(allocate_board(n, got), io_buffer.data.get(), static_cast<uint16_t>(got));
    return EntryRead::kCutShort;
  }
  if (keep < size) {
    file_seek(file, file_position(file) + (size - keep));
    return EntryRead::kTooLarge;
  }
  return EntryRead::kWhole;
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

// ---- load progress ---------------------------------------------------------------

void show_load_progress(int& progress) {
  const LoadProgressFrame& frame = kLoadProgress[progress & (kLoadProgressFrames - 1)];
  screen_write(69, 5, frame.colour, frame.text);
  progress = (progress + 1) % kLoadProgressFrames;
}

// ---- load ------------------------------------------------------------------------

namespace {

// Reads and checks the first block; false when the load must stop there.
bool read_world_head(ByteFile& file) {
  ensure_io_buffer(kWorldFirstBlockSize);
  file_read_block(file, io_buffer.data.get(), kWorldFirstBlockSize);
  if (report_io_error()) return false;
  FirstBlockInfo info = read_first_block(io_buffer.data.get());
  if (info.form == FirstBlock::kNewerFormat) {
    screen_write(62, 5, 0x1E, "You need a newer");
    screen_write(63, 6, 0x1E, "version of MYR!");
    return false;
  }
  if (info.form == FirstBlock::kTooManyBoards) {
    screen_write(62, 5, 0x1E, "Too many boards!");
    board_store.last_board = 0;
    return false;
  }
  board_store.last_board = info.last_board;
  world_header.decode(io_buffer.data.get() + info.header_offset);
  return true;
}

void read_board_list(ByteFile& file) {
  int progress = 0;
  for (int16_t i = 0; i <= board_store.last_board; ++i) {
    show_load_progress(progress);
    read_board_entry(file, i, i == board_store.last_board);
  }
  // The end of the file is no failure here, but a disk that failed to read
  // is: the author hears of it, and no later file operation is held up.
  report_io_error();
}

}  // namespace

bool load_world(std::string_view name, std::string_view extension) {
  sidebar_clear_row(4);
  sidebar_clear_row(5);
  screen_write(62, 5, 0x1F, "Loading.....");
  ByteFile file;
  file_open_read(file, std::string(name) + std::string(extension));
  if (report_io_error()) return false;
  unload_world();
  if (!read_world_head(file)) {
    file_close(file);
    return false;
  }
  read_board_list(file);
  // A header naming a board the world lacks opens the title board.
  int16_t& current = world_header.current_board;
  if (current < 0 || current > board_store.last_board) current = 0;
  unpack_board(current);
  world_file_name.assign(name);
  sidebar_clear_row(5);
  file_close(file);
  return true;
}

// ---- save ------------------------------------------------------------------------

namespace {

// Writes the first block and every board; false at the first failed write,
// which has then been reported.
bool write_world(ByteFile& file) {
  ensure_io_buffer(kWorldFirstBlockSize);
  write_first_block(io_buffer.data.get());
  file_write(file, io_buffer.data.get(), kWorldFirstBlockSize);
  if (report_io_error()) return false;
  for (int16_t i = 0; i <= board_store.last_board; ++i) {
    write_board_entry(file, i);
    if (report_io_error()) return false;
  }
  return true;
}

}  // namespace

bool save_world(std::string_view name, std::string_view extension) {
  pack_board();
  screen_write(63, 5, 0x1F, "Saving...");
  ByteFile file;
  bool saved = false;
  file_create(file, std::string(name) + std::string(extension), ReplaceMode::kSafely);
  if (!report_io_error()) {
    if (write_world(file)) {
      // Closing flushes the new file and puts it in the old one's place;
      // a failure there is a failed save like any other.
      file_close(file);
      saved = !report_io_error();
    } else {
      file_discard(file);
    }
  }
  unpack_board(world_header.current_board);
  sidebar_clear_row(5);
  return saved;
}
