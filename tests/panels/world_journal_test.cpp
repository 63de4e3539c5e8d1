// The journal's questions in the editor, on the headless screen over a
// folder of real files: a journal a stopped editor left is offered and
// taken back or kept; a world another editor holds is asked about; a save
// on quitting over a file changed on disk is asked about, and No keeps both
// the other program's file and the editor going.
#include "panels/world_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/editor_loop.h"
#include "editor/editor_state.h"
#include "elements/catalog.h"
#include "platform/held_file.h"
#include "platform/input.h"
#include "support/harness.h"
#include "support/temp_directory.h"
#include "support/unprivileged.h"
#include "world/board_store.h"
#include "world/journal.h"
#include "world/records.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

namespace fs = std::filesystem;

class WorldJournalTest : public testing::Test {
 protected:
  // HALL.MYR: the title board and "Hall", the world's current board.
  void SetUp() override {
    journal_mode = JournalMode::kOn;
    board_store.last_board = 1;
    change_board(1);
    board.name.assign("Hall");
    ASSERT_TRUE(save_world("HALL", ".MYR"));
    new_world();
    world_changed = false;
  }
  void TearDown() override { journal_end(); }

  // Leaves the journal a stopped editor would have left: HALL.MYR with a
  // wall at (10, 10) of board 1.
  static void leave_journal_with_a_wall() {
    ASSERT_TRUE(load_world("HALL", ".MYR"));
    change_board(1);
    board.cells[10][10] = Cell{kSolid, 0x0E};
    std::vector<uint8_t> bytes = encode_journal_header(read_journal_base("HALL.MYR"), "HALL.MYR");
    std::vector<uint8_t> batch = encode_journal_batch({{.board = 1, .bytes = open_board_bytes()}});
    bytes.insert(bytes.end(), batch.begin(), batch.end());
    std::ofstream(journal_file_name("HALL.MYR"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    new_world();
    world_changed = false;
  }
  RunEnd run_on(const std::string& world) {
    return test.run([world] { run_world_editor(world); });
  }
  TempDirectory directory;
  ScreenTest test;
};

TEST_F(WorldJournalTest, YesTakesTheChangesBackOnTheirBoardAsUnsaved) {
  leave_journal_with_a_wall();
  test.script.then([] {
    EXPECT_EQ(screen_text(63, 4, 15), "Unsaved changes");
    EXPECT_EQ(screen_text(63, 5, 17), "found. Recover? _");
  });
  test.script.key('Y').then([] {
    EXPECT_EQ(board.cells[10][10].element, kSolid);
    EXPECT_EQ(world_header.current_board, 1);
    EXPECT_TRUE(world_changed);
    // The journal is this session's now: it stays until the world is saved.
    EXPECT_TRUE(fs::exists(journal_file_name("HALL.MYR")));
  });
  test.script.key('Q').then([] { EXPECT_EQ(screen_text(63, 5, 12), "Save first? ") << screen_dump(); });
  EXPECT_EQ(run_on("HALL"), RunEnd::kScriptEnded) << screen_dump();
}

TEST_F(WorldJournalTest, NoKeepsTheChangesAsARescueFileAndOpensTheWorldAsStored) {
  leave_journal_with_a_wall();
  test.script.then([] { EXPECT_EQ(screen_text(63, 5, 16), "found. Recover? "); });
  test.script.key('N').then([] {
    EXPECT_EQ(screen_text(63, 4, 15), "Changes kept as");
    EXPECT_EQ(screen_text(63, 5, 11), "RESCUE1.MYR");
  });
  test.script.key(' ').then([] {
    EXPECT_EQ(board.cells[10][10].element, kEmpty);
    EXPECT_FALSE(world_changed);
    EXPECT_FALSE(fs::exists(journal_file_name("HALL.MYR")));
  });
  EXPECT_EQ(run_on("HALL"), RunEnd::kScriptEnded) << screen_dump();
  ASSERT_TRUE(load_world("RESCUE1", ".MYR"));
  change_board(1);
  EXPECT_EQ(board.cells[10][10].element, kSolid);
}

TEST_F(WorldJournalTest, AWorldAnotherEditorHoldsIsAskedAboutAndNoLeavesItUnopened) {
  HeldFile other;
  ASSERT_EQ(hold_file(other, lock_file_name("HALL.MYR"), HoldKind::kShared, HoldOpen::kCreate), HoldOutcome::kHeld);
  test.script.then([] {
    EXPECT_EQ(screen_text(63, 4, 15), "Open in another");
    EXPECT_EQ(screen_text(63, 5, 15), "editor! Open? _");
  });
  // No: the world is not opened, and the blank world begins as at any start.
  test.script.key('N').then([] {
    EXPECT_EQ(board_store.last_board, 1);
    EXPECT_EQ(world_file_name.str(), "");
  });
  EXPECT_EQ(run_on("HALL"), RunEnd::kScriptEnded) << screen_dump();
  release_file(other, Release::kKeep);
}

// Q, "Save first?" Y, the name: the file changed meanwhile is asked about,
// and No leaves the other program's file and the editor as they were.
TEST_F(WorldJournalTest, ASaveOnQuittingOverAFileChangedOnDiskAsksAndNoStaysInTheEditor) {
  board.name.assign("Theirs");
  ASSERT_TRUE(save_world("OTHER", ".MYR"));
  new_world();
  world_changed = false;
  std::vector<uint8_t> theirs;
  test.script.key(KEY_RIGHT).key(' ').then([&theirs] {
    EXPECT_TRUE(world_changed);
    fs::remove("HALL.MYR");
    fs::copy_file("OTHER.MYR", "HALL.MYR");
    read_whole_file("HALL.MYR", theirs);
  });
  test.script.key('Q').key('Y').key(KEY_ENTER).then([] {
    EXPECT_EQ(screen_text(62, 4, 15), "File changed on");
    EXPECT_EQ(screen_text(62, 5, 18), "disk! Overwrite? _");
  });
  test.script.key('N').then([&theirs] {
    std::vector<uint8_t> now;
    read_whole_file("HALL.MYR", now);
    EXPECT_EQ(now, theirs);
    EXPECT_FALSE(editor.leave_requested);
  });
  EXPECT_EQ(run_on("HALL"), RunEnd::kScriptEnded) << screen_dump();
}

// A journal that cannot be written is told once, with why, and editing
// goes on: the next plot is made, and later changes tell nothing more.
class UnwritableJournalTest : public WorldJournalTest {
 protected:
  void TearDown() override {
    fs::permissions(".", fs::perms::owner_all);
    WorldJournalTest::TearDown();
  }
  void expect_told_once(std::string why) {
    why.resize(16, ' ');
    test.script.key(KEY_RIGHT).key(' ').wait(5).then([why] {
      EXPECT_EQ(screen_text(63, 4, 11), "No journal:") << screen_dump();
      EXPECT_EQ(screen_text(63, 5, 16), why);
    });
    test.script.key(KEY_RIGHT).key(' ').then([] {
      EXPECT_EQ(board.cells[editor.cursor_col][editor.cursor_row].element, kSolid);
      EXPECT_NE(screen_text(63, 4, 11), "No journal:") << screen_dump();
    });
    EXPECT_EQ(run_on("HALL"), RunEnd::kScriptEnded) << screen_dump();
  }
};

TEST_F(UnwritableJournalTest, EveryJournalNameTaken) {
  for (int k = 1; k <= kMostJournals; ++k) fs::create_directory(journal_file_name("HALL.MYR", k));
  expect_told_once("cannot write");
}

TEST_F(UnwritableJournalTest, AReadOnlyFolder) {
  fs::permissions(".", fs::perms(0555), fs::perm_options::replace);
  // Root writes into a read-only folder: the session runs as an ordinary user.
  EXPECT_TRUE(run_unprivileged([this] {
    expect_told_once("folder read-only");
    return !::testing::Test::HasFailure();
  }));
}

}  // namespace
