// The fuzzers' seed corpus is made here, by the program's own writers:
// run with MYR_WRITE_FUZZ_SEEDS=1 to write tests/fuzz/corpus/. Without it,
// the test checks that each committed seed is still read as what it was
// made to be, so the fuzzers start from inputs that reach deep.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "panels/help_data.h"
#include "platform/files.h"
#include "robustness/world_fixtures.h"
#include "support/harness.h"
#include "support/temp_directory.h"
#include "world/consistency.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

namespace fs = std::filesystem;

fs::path corpus(const std::string& target) { return fs::path(MYR_SOURCE_DIR) / "tests/fuzz/corpus" / target; }

bool writing_seeds() { return std::getenv("MYR_WRITE_FUZZ_SEEDS") != nullptr; }

// Writes the seed into the corpus when asked to; else it must be there as made.
void seed(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::path path = corpus(target) / name;
  if (writing_seeds()) {
    fs::create_directories(path.parent_path());
    write_bytes(path, bytes);
  }
  EXPECT_EQ(read_bytes(path), bytes) << path << " is not what the project writes; rerun with MYR_WRITE_FUZZ_SEEDS=1";
}

class FuzzSeedsTest : public ::testing::Test {
 protected:
  TempDirectory directory;
  ScreenTest test;
};

// A small world: the title board, a board of actors with shared programs,
// and a third board left blank.
void small_world() {
  world_header.world_name.assign("SEEDS");
  board_store.last_board = 2;
  change_board(1);
  board.name.assign("Actors");
  for (int i = 1; i <= 4; ++i) add_actor(static_cast<int16_t>(10 + i), 5, kObject, 0x0F, 3, Actor{});
  board.actors[1].program = fixtures::program_for(1, 1, 40);
  board.actors[1].program_length = 40;
  board.actors[2].program = board.actors[1].program;
  board.actors[2].program_length = 40;
  board.actors[3].link_a = 1;
  change_board(2);
  board.name.assign("Blank");
  change_board(1);
}

TEST_F(FuzzSeedsTest, WorldAndBoardFiles) {
  ASSERT_TRUE(save_world("BLANK", ".MYR"));
  small_world();
  ASSERT_TRUE(save_world("SMALL", ".MYR"));
  // The form without the marker: the board count first, the header after it.
  std::vector<uint8_t> unmarked = read_bytes("SMALL.MYR");
  unmarked.erase(unmarked.begin(), unmarked.begin() + 2);
  unmarked.insert(unmarked.begin() + 510, {0, 0});
  ByteFile file;
  ASSERT_TRUE(file_create(file, "ACTORS.BRD"));
  pack_board();
  ASSERT_TRUE(write_board_entry(file, 1));
  file_close(file);
  unpack_board(1);
  seed("world_load", "blank.myr", read_bytes("BLANK.MYR"));
  seed("world_load", "small.myr", read_bytes("SMALL.MYR"));
  seed("world_load", "unmarked.myr", unmarked);
  seed("board_import", "actors.brd", read_bytes("ACTORS.BRD"));
  for (const char* name : {"blank.myr", "small.myr", "unmarked.myr"}) {
    SCOPED_TRACE(name);
    fs::copy_file(corpus("world_load") / name, "SEED.MYR", fs::copy_options::overwrite_existing);
    ASSERT_TRUE(load_world("SEED", ".MYR"));
    EXPECT_EQ(world_consistency_problem(), nullptr);
  }
  EXPECT_EQ(board_store.last_board, 2);
}

// A title board of 65500 bytes in runs of 256 cells, as a world and as a
// board file: the largest board a file may hold, stored in a form the
// program writes only at that size.
TEST_F(FuzzSeedsTest, BoardAtTheSizeLimit) {
  std::vector<uint8_t> world = fixtures::long_run_world_bytes();
  std::vector<uint8_t> entry(world.begin() + kWorldFirstBlockSize,
                             world.begin() + kWorldFirstBlockSize + 2 + kMaxPackedBoardSize);
  seed("world_load", "long_runs.myr", world);
  seed("board_import", "long_runs.brd", entry);
  // The same with the player standing on a wall, whose square cannot be
  // written when the board is left.
  seed("world_load", "long_runs_player_on_wall.myr", fixtures::long_run_world_bytes(3));
  write_bytes("SEED.MYR", world);
  ASSERT_TRUE(load_world("SEED", ".MYR"));
  EXPECT_EQ(board_store.sizes[0], kMaxPackedBoardSize);
  EXPECT_EQ(world_consistency_problem(), nullptr);
}

TEST_F(FuzzSeedsTest, HelpDataAndTextFiles) {
  std::vector<uint8_t> data = encode_data_file({
      {"ABOUT.HLP", {"$About", "", "!-next;Next page", ":next;Here"}},
      {"NEXT.HLP", {"Second", "page"}},
  });
  seed("help_data", "two_entries.dat", data);
  auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  seed("text_file", "lines.txt", text("first\r\nsecond\rthird\nfourth\r\n"));
  seed("text_file", "end_mark.txt", text("one\r\ntwo\r\nth\x1Aree\r\n"));
  seed("text_file", "long_line.txt", text(std::string(300, 'x') + "\r\nshort\r\n"));
  seed("key_decoder", "arrows.bin", text("\x03\x1b[A\x03\x1b[B\x13\x1bOP"));
  seed("key_decoder", "modified.bin", text("\x06\x1b[1;5C\x02\xc3\xa9\x03" "abc"));
  // A paste split over three reads: its start mark, text with an arrow's
  // bytes and a UTF-8 character, its end mark and a typed key after it.
  seed("key_decoder", "paste.bin",
       text("\x0f\x1b[200~ab\rc\x1b[A\xc3\xa9" "\x08\x1b[201~x\x1b" "\x12[B"));
}

}  // namespace
