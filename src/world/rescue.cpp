#include "world/rescue.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/run_time_stop.h"
#include "platform/termination.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world_files.h"

std::string rescue_file_name(int k) { return "RESCUE" + std::to_string(k) + kWorldExtension; }

namespace {

// After pack_board the actors' texts are gone while their lengths stay; a
// board in that state is closed and its stored copy is the one to keep.
bool board_is_open() {
  int count = std::min<int>(board.actor_count, kMaxActorIndex);
  for (int i = 0; i <= count; ++i) {
    if (board.actors[i].program_length > 0 && !board.actors[i].program) return false;
  }
  return true;
}

// Creates the first free rescue name; false when none could be created.
bool create_rescue_file(ByteFile& file, RescueResult& result) {
  for (int k = 1; k <= kMostRescueFiles; ++k) {
    result.file_name = rescue_file_name(k);
    if (file_create(file, result.file_name, ReplaceMode::kNever)) return true;
    result.error = take_io_result();
    if (result.error != kIoFileExists) return false;
  }
  return false;
}

// Writes the first block and every stored board; false at the first failure.
bool write_rescue(ByteFile& file, RescueResult& result) {
  ensure_io_buffer(kWorldFirstBlockSize);
  write_first_block(io_buffer.data.get());
  bool ok = file_write(file, io_buffer.data.get(), kWorldFirstBlockSize);
  for (int16_t n = 0; ok && n <= board_store.last_board; ++n) {
    // A stop inside pack_board can leave a size whose block is already
    // released; that board has nothing left to save, and reading the empty
    // block would stop the rescue itself.
    if (board_store.blocks[n].kind != 1) board_store.sizes[n] = 0;
    ok = write_board_entry(file, n);
  }
  if (!ok) {
    result.error = take_io_result();
    file_discard(file);
    return false;
  }
  file_close(file);
  result.error = take_io_result();
  return result.error == 0;
}

std::string describe(const RescueResult& result) {
  if (!result.written) {
    return "myr: the unsaved world could not be rescued: " + result.file_name + " could not be written (Error # " +
           std::to_string(result.error) + ")";
  }
  std::string line = "myr: the unsaved world was saved to " + result.file_name;
  if (result.partial_board >= 0) {
    line += "; board " + std::to_string(result.partial_board) +
            " was too large to store and is saved as it was last stored";
  }
  return line;
}

void rescue_and_tell() {
  // The terminal first: the line must land on the author's own screen, and
  // the tick thread must not end the program while the file is written.
  backend->restore();
  RescueResult result = rescue_world();
  std::fprintf(stderr, "%s\n", result.message.c_str());
  std::fflush(stderr);
}

}  // namespace

RescueResult rescue_world() {
  RescueResult result;
  take_io_result();  // an unread failure would hold every file operation up
  int16_t current = world_header.current_board;
  bool packed = false;
  if (current >= 0 && current <= board_store.last_board && board_is_open()) {
    if (packed_board_size() <= static_cast<uint32_t>(kMaxPackedBoardSize)) {
      pack_board();
      packed = true;
    } else {
      result.partial_board = current;
    }
  }
  ByteFile file;
  result.written = create_rescue_file(file, result) && write_rescue(file, result);
  if (packed) unpack_board(current);
  result.message = describe(result);
  return result;
}

void install_rescue_hooks(std::function<bool()> needs_rescue) {
  auto shared = std::make_shared<std::function<bool()>>(std::move(needs_rescue));
  add_termination_hook([shared](int) {
    if ((*shared)()) rescue_and_tell();
  });
  add_run_time_stop_hook([shared](int) {
    if ((*shared)()) rescue_and_tell();
  });
}
