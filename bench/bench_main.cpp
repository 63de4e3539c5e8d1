// The benchmark driver. With "--write-world NAME" it writes a 256-board
// world of full-size boards (about 64,970 bytes and 150 objects each) to
// NAME.MYR in the current directory and stops, for the whole-program
// runner to open in the editor and in myrtool; otherwise it runs the
// benchmarks.
#include <benchmark/benchmark.h>

#include <string_view>

#include "big_world.h"
#include "world/world_files.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--write-world") {
    make_big_world(BigWorldBoards::kFullSize);
    return save_world(argv[2], ".MYR") ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
