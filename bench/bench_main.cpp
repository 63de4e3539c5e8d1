// The benchmark driver. With "--write-world NAME" it writes the 256-board
// world of the load and save figures to NAME.MYR in the current directory
// and stops, so the whole-program runner can open the same world in the
// editor; otherwise it runs the benchmarks.
#include <benchmark/benchmark.h>

#include <string_view>

#include "big_world.h"
#include "world/world_files.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--write-world") {
    make_big_world();
    return save_world(argv[2], ".MYR") ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
