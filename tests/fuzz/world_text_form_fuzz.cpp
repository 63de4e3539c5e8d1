// Loads arbitrary bytes as a world file; any world the loader takes must
// come back from its text form byte for byte: exported and imported, it
// gives the bytes a save of the loaded world writes (what `myrtool copy`
// writes), and the world holds together; merged with itself and its copy,
// it stays as it was. A target of its own, since the
// text of a many-board world costs far more than loading it, and the
// loader's own target should keep its pace. (The saved bytes are put
// together in memory: a save's flush to disk would cost most of the time.)
// An input that begins as JSON does is imported as a text form instead:
// whatever it holds, the import ends with a world that holds together or
// with one short line naming the place, and a world it gives comes back
// from its own text unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/world_json.h"
#include "export/world_merge.h"
#include "fuzz_support.h"
#include "world/consistency.h"
#include "world/records.h"
#include "world/world_files.h"

namespace {

// The bytes a save of the world in memory writes: it packs the open board,
// writes the first block and every stored board, and opens the board again.
std::vector<uint8_t> saved_bytes() {
  pack_board();
  std::vector<uint8_t> bytes(kWorldFirstBlockSize);
  write_first_block(bytes.data());
  for (int16_t n = 0; n <= board_store.last_board; ++n) {
    uint16_t size = board_store.sizes[n];
    bytes.push_back(static_cast<uint8_t>(size & 0xFF));
    bytes.push_back(static_cast<uint8_t>(size >> 8));
    const uint8_t* stored = board_store.blocks[n].data.get();
    if (size) bytes.insert(bytes.end(), stored, stored + size);
  }
  unpack_board(world_header.current_board);
  return bytes;
}

void import_input_as_text(const uint8_t* data, size_t size) {
  fuzz::headless();
  new_world();
  JsonImport imported = import_world_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!imported.ok) {
    new_world();
    fuzz::require(imported.what.size() <= 310 && imported.what.find('\n') == std::string::npos,
                  "a fault message is not one short line");
    fuzz::require(imported.line >= 1 && imported.column >= 1, "a fault names no place");
    return;
  }
  fuzz::require(world_consistency_problem() == nullptr, "the imported world does not hold together");
  std::vector<uint8_t> first = saved_bytes();
  std::string text = world_json();
  new_world();
  JsonImport again = import_world_json(text);
  fuzz::require(again.ok, again.what.c_str());
  fuzz::require(saved_bytes() == first, "an imported world did not come back from its own text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0 && (data[0] == '{' || data[0] == '[')) {
    import_input_as_text(data, size);
    return 0;
  }
  if (!fuzz::load_input_as_world(data, size)) return 0;
  std::vector<uint8_t> copied = saved_bytes();
  std::string text = world_json();
  new_world();
  JsonImport imported = import_world_json(text);
  fuzz::require(imported.ok, imported.what.c_str());
  fuzz::require(saved_bytes() == copied, "the text form did not bring the world back byte for byte");
  fuzz::require(world_consistency_problem() == nullptr, "the imported world does not hold together");
  // A merge of the world with itself and its copy changes nothing.
  WorldParts parts = world_parts();
  fuzz::require(merge_worlds(parts, parts, parts).empty(), "a merge of a world with itself clashed");
  fuzz::require(saved_bytes() == copied, "a merge of a world with itself changed it");
  return 0;
}
