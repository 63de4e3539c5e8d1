// Imports arbitrary bytes as a board transfer file into the open board of a
// two-board world, the way the T key reads one: the board entry goes into
// the current board's block and is opened. The world must hold together
// afterwards and the other board must be untouched.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "world/consistency.h"
#include "world/records.h"
#include "world/world_files.h"

namespace {

// Board 0 of the fuzzed world, as stored, so that a change is seen.
std::vector<uint8_t> stored_board_zero() {
  const MemBlock& block = board_store.blocks[0];
  uint16_t size = board_store.sizes[0];
  std::vector<uint8_t> bytes(size);
  if (size) std::memcpy(bytes.data(), block.data.get(), size);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  new_world();
  board_store.last_board = 1;
  change_board(1);
  std::vector<uint8_t> before = stored_board_zero();
  fuzz::write_file("FUZZ.BRD", data, size);
  ByteFile file;
  fuzz::require(file_open_read(file, "FUZZ.BRD"), "the board file cannot be opened");
  pack_board();
  read_board_entry(file, world_header.current_board);
  file_close(file);
  io_result = 0;
  unpack_board(world_header.current_board);
  const char* problem = world_consistency_problem();
  fuzz::require(problem == nullptr, problem ? problem : "");
  fuzz::require(stored_board_zero() == before, "the import changed another board");
  change_board(0);
  change_board(1);
  fuzz::require(world_consistency_problem() == nullptr, "the imported board breaks when left and opened");
  return 0;
}
