// The recovery journal's costs for a one-square plot on a busy board of the
// 256-board world: the recording the editor does at the end of the turn
// (finding what changed, packing the open board, appending the batch) with
// the bytes it appends, beside a copy of the board's bytes; and the flush
// the worker thread does, beside a plain write and flush of the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "big_world.h"
#include "platform/held_file.h"
#include "world/journal.h"
#include "world/world_files.h"

namespace {

// A folder of the benchmark's own, made current while it runs.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "myr-bench-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~BenchFolder() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

 private:
  std::filesystem::path path_, previous_;
};

// The 256-board world saved, its journal begun, a busy board open.
void begin_big_world_journal() {
  make_big_world();
  use_editing_catalog();
  editor = EditorState{};
  save_world("BENCH", ".MYR");
  world_changed = false;
  journal_mode = JournalMode::kOn;
  journal_begin("BENCH.MYR");
  change_board(1);
}

void plot_one_square(int turn) {
  board.cells[10 + turn % 40][12] = Cell{kNormal, static_cast<uint8_t>(0x09 + turn / 40 % 7)};
  mark_world_changed();
}

void journal_record_one_square_plot(benchmark::State& state) {
  BenchFolder folder;
  begin_big_world_journal();
  plot_one_square(0);
  journal_update(JournalPace::kNow);  // the journal's file and header
  // Counted append by append: a long run has the journal written again
  // smaller now and then, which is not what a plot costs.
  uint64_t appended = 0;
  int turn = 1;
  for (auto _ : state) {
    plot_one_square(turn++);
    uint64_t before = journal_size();
    journal_update(JournalPace::kNow);
    if (journal_size() > before) appended += journal_size() - before;
  }
  double bytes = static_cast<double>(appended) / static_cast<double>(state.iterations());
  double packed = static_cast<double>(packed_board_size());
  state.counters["bytes_per_plot"] = bytes;
  state.counters["packed_board"] = packed;
  state.counters["bytes_per_packed_byte"] = bytes / packed;
  journal_end();
}
BENCHMARK(journal_record_one_square_plot)->Unit(benchmark::kMicrosecond);

// The floor of a recording: the board's bytes copied once.
void journal_record_reference_copy(benchmark::State& state) {
  open_busy_board();
  store_open_board();
  copy_board_bytes_twice(state);
}
BENCHMARK(journal_record_reference_copy)->Unit(benchmark::kMicrosecond);

// What the worker's flush of one plot's batch costs the disk: the batch
// appended and flushed through a held file, beside the same bytes written
// to a plain file and flushed. Neither is on the editor's own thread.
void journal_flush_one_plot(benchmark::State& state) {
  BenchFolder folder;
  open_busy_board();
  std::vector<uint8_t> bytes = open_board_bytes();
  bool held_file = state.range(0) == 1;
  HeldFile journal;
  hold_file(journal, "journal", HoldKind::kExclusive, HoldOpen::kCreate);
  int plain = open("plain", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  for (auto _ : state) {
    if (held_file) {
      held_append(journal, bytes.data(), bytes.size());
      fdatasync(journal.descriptor);
    } else {
      [[maybe_unused]] ssize_t wrote = write(plain, bytes.data(), bytes.size());
      fdatasync(plain);
    }
  }
  close(plain);
  release_file(journal, Release::kRemove);
  state.SetLabel(held_file ? "held journal file" : "plain file (reference)");
}
BENCHMARK(journal_flush_one_plot)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
