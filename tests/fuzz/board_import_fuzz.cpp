// Imports arbitrary bytes as a board transfer file through the T key's own
// import, into the open board of a two-board world, with the keys an author
// types (Import, the first file of the list, Escape for any error box). The
// world must hold together afterwards and the other board be untouched.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "editor/board_list.h"
#include "editor/editor_state.h"
#include "fuzz_support.h"
#include "platform/input.h"
#include "world/consistency.h"
#include "world/records.h"

namespace {

// Board 0 of the fuzzed world, as stored, so that a change is seen.
std::vector<uint8_t> stored_board_zero() {
  uint16_t size = board_store.sizes[0];
  std::vector<uint8_t> bytes(size);
  if (size) std::memcpy(bytes.data(), board_store.blocks[0].data.get(), size);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeadlessBackend& headless = fuzz::headless();
  new_world();
  board_store.last_board = 1;
  change_board(1);
  std::vector<uint8_t> before = stored_board_zero();
  fuzz::write_file("FUZZ.BRD", data, size);
  headless.clear_script();
  headless.push_key(KEY_LEFT);
  headless.push_key(KEY_ENTER);
  headless.push_key(KEY_ENTER);
  world_changed = false;
  fuzz::run_with_escapes([] { import_export_board(); });
  // A file holding a whole entry of a size a board may have is taken (what
  // follows the entry is not read); any other is refused.
  size_t stated = size >= 2 ? static_cast<size_t>(data[0] | data[1] << 8) : 0;
  bool whole_entry = size >= 2 && stated + 2 <= size && stated <= 65500;
  fuzz::require(world_changed == whole_entry, "a whole board file was refused, or a broken one taken");
  const char* problem = world_consistency_problem();
  fuzz::require(problem == nullptr, problem ? problem : "");
  fuzz::require(stored_board_zero() == before, "the import changed another board");
  change_board(0);
  change_board(1);
  fuzz::require(world_consistency_problem() == nullptr, "the imported board breaks when left and opened");
  return 0;
}
