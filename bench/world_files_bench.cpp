// Load and save of a 256-board world of large boards, beside a plain read
// and write of the same bytes with the same flush to disk, in the same run.
// The ratio of the two is the figure that matters.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "big_world.h"
#include "world/world_files.h"

namespace {

namespace fs = std::filesystem;

// A world of 256 boards with noisy cells and long programs, saved once in a
// directory of its own, which becomes the current directory.
struct BigWorld {
  fs::path directory;
  std::vector<uint8_t> bytes;

  BigWorld() {
    std::string pattern = (fs::temp_directory_path() / "myr-bench-XXXXXX").string();
    directory = mkdtemp(pattern.data());
    fs::current_path(directory);
    make_big_world();
    save_world("BIG", ".MYR");
    bytes.resize(fs::file_size("BIG.MYR"));
    int descriptor = open("BIG.MYR", O_RDONLY);
    if (read(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    close(descriptor);
  }
  ~BigWorld() {
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }
};

BigWorld& big_world() {
  static BigWorld world;
  return world;
}

void BM_LoadWorld(benchmark::State& state) {
  BigWorld& world = big_world();
  for (auto _ : state) benchmark::DoNotOptimize(load_world("BIG", ".MYR"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * world.bytes.size()));
}

void BM_PlainRead(benchmark::State& state) {
  BigWorld& world = big_world();
  std::vector<uint8_t> copy(world.bytes.size());
  for (auto _ : state) {
    int descriptor = open("BIG.MYR", O_RDONLY);
    benchmark::DoNotOptimize(read(descriptor, copy.data(), copy.size()));
    close(descriptor);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * world.bytes.size()));
}

void BM_SaveWorld(benchmark::State& state) {
  BigWorld& world = big_world();
  for (auto _ : state) save_world("OUT", ".MYR");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * world.bytes.size()));
}

// The same bytes, one write, the same fsync and rename a safe save makes.
void BM_PlainWrite(benchmark::State& state) {
  BigWorld& world = big_world();
  for (auto _ : state) {
    int descriptor = open(".plain.tmp", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(write(descriptor, world.bytes.data(), world.bytes.size()));
    fsync(descriptor);
    close(descriptor);
    rename(".plain.tmp", "PLAIN.MYR");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * world.bytes.size()));
}

BENCHMARK(BM_LoadWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);

}  // namespace
