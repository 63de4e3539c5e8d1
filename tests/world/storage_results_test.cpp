// Loading and saving as the tools use them: no backend, no screen, no keys.
// Every outcome comes back as a result, and io_result is left clear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/video.h"
#include "support/temp_directory.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

// A file as found, and what storage is to make of it.
struct FileCase {
  // Names the case in the trace of a failed check.
  const char* what;
  const std::vector<uint8_t>* bytes;  // nullptr: no such file
  FileOutcome outcome;
  // Expected io code, 0 where the file was refused for its content and no read or open failed.
  uint16_t code;
};

// Writes the case's file as `name`, or removes it.
void place_file(const FileCase& c, const char* name) {
  // The cases of a table share one file name, so the file of the previous case has to go before a
  // missing file can be tested.
  std::filesystem::remove(name);
  if (c.bytes) write_bytes(name, *c.bytes);
}

class StorageResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Storage is used here without any screen, as the tools use it, even
    // when a screen test before this one left its backend installed.
    backend = nullptr;
    // Anything drawn would go through the writer: none may be.
    video.writer = [](uint8_t x, uint8_t y, uint8_t, std::string_view text) {
      ADD_FAILURE() << "storage drew \"" << text << "\" at (" << int{x} << ", " << int{y} << ")";
    };
    io_result = 0;
    files_fail_next_writes(0);
    io_buffer_obtain(kIoBufferStartSize);
    new_world();
    board_store.last_board = 1;
    change_board(1);
    board.name.assign("Second");
    change_board(0);
    ASSERT_TRUE(save_world("GOOD", ".MYR"));
    good = read_bytes("GOOD.MYR");
    new_world();
  }
  void TearDown() override { files_fail_next_writes(0); }

  // The board file of the open board, as export writes it.
  std::vector<uint8_t> board_file() {
    // A fatal ASSERT cannot be used here, because it returns without a value and this function
    // must return one.
    EXPECT_TRUE(write_board_file("BOARD.BRD"));
    return read_bytes("BOARD.BRD");
  }

  TempDirectory directory;
  std::vector<uint8_t> good;
};

TEST_F(StorageResultsTest, LoadSaysWhatBecameOfTheFile) {
  // The first block is 512 bytes: the marker at 0, the last board number at 2, then the header. A
  // hundred bytes therefore end inside the header.
  std::vector<uint8_t> newer = good, many = good, short_head(good.begin(), good.begin() + 100);
  newer[0] = 0xFE;  // a marker below -1
  many[2] = 0x2C;   // last board 300
  many[3] = 0x01;
  // Only the end of board 1 is lost. A world still loads then, with that board kept as far as it
  // goes.
  std::vector<uint8_t> cut(good.begin(), good.end() - 10);
  FileCase cases[] = {
      {"missing", nullptr, FileOutcome::kFailed, kIoFileNotFound},
      {"newer format", &newer, FileOutcome::kNewerFormat, 0},
      {"too many boards", &many, FileOutcome::kTooManyBoards, 0},
      {"first block cut short", &short_head, FileOutcome::kFailed, kIoReadPastEnd},
      {"last board cut short", &cut, FileOutcome::kDone, 0},
      {"whole", &good, FileOutcome::kDone, 0},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    place_file(c, "W.MYR");
    FileResult result = load_world("W", ".MYR");
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(static_cast<bool>(result), c.outcome == FileOutcome::kDone);
    EXPECT_EQ(io_result, 0) << "no failure is left to hold up the next file";
    // A refused load may have unloaded the world already, so each case begins again from a new
    // one.
    new_world();
  }
}

TEST_F(StorageResultsTest, LoadCallsTheProgressOncePerBoardBeforeReadingIt) {
  std::vector<int> boards_read;
  write_bytes("W.MYR", good);
  // The index is the number of calls so far, so the first call records the size of board 0 and the
  // second that of board 1. Two zeros prove both the number of calls and that each came before its
  // board was read.
  ASSERT_TRUE(load_world("W", ".MYR", [&] { boards_read.push_back(board_store.sizes[boards_read.size()]); }));
  EXPECT_EQ(boards_read, (std::vector<int>{0, 0})) << "each board is still empty when its progress is shown";
  EXPECT_EQ(board_store.last_board, 1);
  EXPECT_EQ(world_file_name.str(), "W");
}

TEST_F(StorageResultsTest, FailedSaveSaysWhichWriteFailedAndKeepsTheOldFile) {
  write_bytes("W.MYR", good);
  board.name.assign("Changed");
  // Lets one write through and fails the next: the first block is written, the size of board 0 is
  // not.
  files_fail_next_writes(1, 1);
  FileResult result = save_world("W", ".MYR");
  EXPECT_EQ(result.outcome, FileOutcome::kFailed);
  EXPECT_EQ(result.code, kIoWriteFailed);
  EXPECT_EQ(io_result, 0);
  EXPECT_EQ(read_bytes("W.MYR"), good);
  EXPECT_EQ(board.name.str(), "Changed") << "the open board is open again";

  // The injected failure is used up by now, so this refusal comes from the directory part of the
  // name.
  FileResult refused = save_world("../W", ".MYR");
  EXPECT_EQ(refused.outcome, FileOutcome::kFailed);
  EXPECT_EQ(refused.code, kIoPathNotFound);
  EXPECT_EQ(io_result, 0);
}

TEST_F(StorageResultsTest, BoardFileLoadSaysWhatBecameOfTheFile) {
  board.name.assign("Exported");
  std::vector<uint8_t> whole = board_file();
  std::vector<uint8_t> cut(whole.begin(), whole.end() - 5);
  // The size reads as 65535 with only three bytes behind it. Being too large takes precedence over
  // being cut short, and the code stays 0.
  std::vector<uint8_t> too_large = {0xFF, 0xFF, 1, 2, 3};
  std::vector<uint8_t> no_size = {0x05};
  FileCase cases[] = {
      {"missing", nullptr, FileOutcome::kFailed, kIoFileNotFound},
      {"board too large", &too_large, FileOutcome::kTooLarge, 0},
      {"size cut short", &no_size, FileOutcome::kFailed, kIoReadPastEnd},
      {"board cut short", &cut, FileOutcome::kFailed, kIoReadPastEnd},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    place_file(c, "B.BRD");
    // Set anew for each case, so that a name changed by one file cannot hide behind the next.
    board.name.assign("Open");
    FileResult result = load_board_file("B.BRD");
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.code, c.code);
    EXPECT_FALSE(result);
    EXPECT_EQ(io_result, 0);
    EXPECT_EQ(board.name.str(), "Open") << "a refused file leaves the open board alone";
  }
  // The uncut file goes last and shows that the refusals above came from the damage.
  write_bytes("B.BRD", whole);
  EXPECT_TRUE(load_board_file("B.BRD"));
  EXPECT_EQ(board.name.str(), "Exported");
}

TEST_F(StorageResultsTest, FailedBoardFileWriteKeepsTheOldFile) {
  std::vector<uint8_t> before = board_file();
  board.name.assign("Changed");
  // The second write fails, when part of the new file has already been written, and the old bytes
  // must still be there afterwards.
  files_fail_next_writes(1, 1);
  FileResult result = write_board_file("BOARD.BRD");
  EXPECT_EQ(result.outcome, FileOutcome::kFailed);
  EXPECT_EQ(result.code, kIoWriteFailed);
  EXPECT_EQ(io_result, 0);
  EXPECT_EQ(read_bytes("BOARD.BRD"), before);
  EXPECT_EQ(board.name.str(), "Changed");
}

}  // namespace
