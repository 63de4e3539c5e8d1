// Loads arbitrary bytes as a world file. Whatever the bytes, the load must
// stay inside them, and a world that loads must hold together and stay so
// while every board is opened and left. (Saving is left out: its flush to
// disk would cost most of the fuzzing time, and it writes the store as is.)
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "world/consistency.h"
#include "world/records.h"
#include "world/world_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::load_input_as_world(data, size)) return 0;
  const char* problem = world_consistency_problem();
  fuzz::require(problem == nullptr, problem ? problem : "");
  int16_t last = board_store.last_board;
  for (int16_t n = 0; n <= last; ++n) change_board(n);
  fuzz::require(world_consistency_problem() == nullptr, "a board opened and left breaks the world");
  return 0;
}
