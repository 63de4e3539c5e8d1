// The rescue copy written when the editor is ended abnormally: what it
// holds, that it never replaces a file, that a rescue that fails says so,
// and the run-time stop that triggers it.
#include "world/rescue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "platform/files.h"
#include "platform/run_time_stop.h"
#include "platform/termination.h"
#include "robustness/world_fixtures.h"
#include "support/harness.h"
#include "support/temp_directory.h"
#include "support/unprivileged.h"
#include "world/board_store.h"
#include "world/consistency.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

// Points an environment variable elsewhere for the length of a test.
class ScopedSetting {
 public:
  ScopedSetting(const char* name, const std::string& value) : name_(name) {
    const char* before = std::getenv(name);
    had_ = before != nullptr;
    if (had_) before_ = before;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedSetting() {
    if (had_) {
      setenv(name_, before_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string before_;
};

class RescueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The error state, the injected write failures and the editor's state are globals, so each
    // test resets them before it builds its world.
    io_result = 0;
    files_fail_next_writes(0);
    editor = EditorState{};
    // Three boards: 0 the title, 1 with actors and programs, 2 opened last.
    board_store.last_board = 2;
    change_board(1);
    fixtures::fill_board(1, 200);
    // Leaving board 1 stores it. The name given next is only in the open board, so a rescue that
    // took just the stored boards would lose it.
    change_board(2);
    board.name.assign("Open");
  }
  // A failure still waiting to be injected would otherwise hit the first write of a later test.
  void TearDown() override { files_fail_next_writes(0); }

  // Loads a rescue file into memory, ready to look at.
  static void load(const std::string& name) {
    clear_board();  // the load closes the open board, which may be too large to store
    // The name must end in an extension of four characters, which is cut off because the load adds
    // its own: RESCUE1.MYR becomes RESCUE1.
    ASSERT_TRUE(load_world(name.substr(0, name.size() - 4), kWorldExtension));
    EXPECT_EQ(world_consistency_problem(), nullptr);
  }

  TempDirectory directory;
  // The folders a rescue falls back on are inside the test's own, and not
  // there until a test makes them: no test writes to the real home folder.
  std::filesystem::path home = directory.path() / "home";
  std::filesystem::path temporary = directory.path() / "tmp";
  ScopedSetting home_setting{"HOME", home.string()};
  ScopedSetting temporary_setting{"TMPDIR", temporary.string()};
  ScreenTest test;
};

// Three actors with texts of 30000 bytes each: a board no store can hold.
void make_open_board_too_large() {
  // The texts are separate, so they take 90000 bytes against a limit of 65500. The board is not
  // packed here, as that would stop the program.
  for (int i = 1; i <= 3; ++i) {
    add_actor(static_cast<int16_t>(5 + i), 5, kObject, 0x0F, 3, Actor{});
    board.actors[i].program = fixtures::program_for(2, i, 30000);
    board.actors[i].program_length = 30000;
  }
}

TEST_F(RescueTest, WritesTheWholeWorldAndLeavesItAsItWas) {
  board.cells[10][10] = Cell{kNormal, 0x0C};  // an edit on the open board, never packed
  ProgramText text = board.actors[0].program;
  RescueResult result = rescue_world();
  EXPECT_TRUE(result.written);
  EXPECT_EQ(result.file_name, "RESCUE1.MYR");
  // -1 means that no board had to be saved in an older form.
  EXPECT_EQ(result.partial_board, -1);
  EXPECT_EQ(result.message, "myr: the unsaved world was saved to RESCUE1.MYR");
  EXPECT_EQ(board.name.str(), "Open") << "the world in memory is as it was";
  EXPECT_EQ(world_header.current_board, 2);
  EXPECT_EQ(directory_names(), std::vector<std::string>{"RESCUE1.MYR"});

  load("RESCUE1.MYR");
  EXPECT_EQ(board_store.last_board, 2);
  EXPECT_EQ(world_header.current_board, 2) << "the rescue opens on the board that was open";
  EXPECT_EQ(board.cells[10][10], (Cell{kNormal, 0x0C}));
  change_board(1);
  EXPECT_EQ(board.actor_count, kActorLimit);
  // This compares the pointers, so two equal copies of the text would not pass.
  EXPECT_EQ(board.actors[3].program, board.actors[2].program) << "shared texts stay shared";
  EXPECT_EQ(*board.actors[4].program, *fixtures::program_for(1, 4, 200));
}

TEST_F(RescueTest, NeverReplacesAFileInAnyLetterCase) {
  write_bytes("RESCUE1.MYR", {1, 2, 3});
  // A name in small letters takes its number as well, so 1 and 2 are both gone and 3 is the first
  // one free.
  write_bytes("rescue2.myr", {4, 5});
  RescueResult result = rescue_world();
  EXPECT_TRUE(result.written);
  EXPECT_EQ(result.file_name, "RESCUE3.MYR");
  EXPECT_EQ(read_bytes("RESCUE1.MYR"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(read_bytes("rescue2.myr"), (std::vector<uint8_t>{4, 5}));
  EXPECT_EQ(rescue_world().file_name, "RESCUE4.MYR") << "each rescue takes a name of its own";
}

// An open text goes beside the world, under a number free for both, and the
// line told names both files; a text alone is told alone.
TEST_F(RescueTest, AnOpenTextIsWrittenBesideTheWorld) {
  write_bytes("rescue1.txt", {7});
  // Only the text name with number 1 is taken, yet the world moves on to 2 as well, so that the
  // pair keeps one number.
  RescueResult result = rescue_work(RescueWork{.world = true, .text = {"@Guard", "#end"}});
  EXPECT_EQ(result.file_name, "RESCUE2.MYR");
  EXPECT_EQ(result.text_file_name, "RESCUE2.TXT");
  EXPECT_EQ(result.message, "myr: the unsaved world was saved to RESCUE2.MYR and the open text was saved to RESCUE2.TXT");
  std::string text = "@Guard\r\n#end\r\n";
  EXPECT_EQ(read_bytes("RESCUE2.TXT"), std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(read_bytes("rescue1.txt"), std::vector<uint8_t>{7});

  // The first rescue used number 2 for both files, so the text alone gets 3, and no world file is
  // made beside it.
  RescueResult alone = rescue_work(RescueWork{.world = false, .text = {"notes"}});
  EXPECT_TRUE(alone.file_name.empty());
  EXPECT_EQ(alone.message, "myr: the open text was saved to RESCUE3.TXT");
  EXPECT_FALSE(std::filesystem::exists("RESCUE3.MYR"));
}

TEST_F(RescueTest, ARescueThatCannotBeWrittenSaysSoAndLeavesNoFile) {
  // Writes: the first block, then the size and bytes of each board.
  for (int before : {0, 1, 4, 6}) {
    SCOPED_TRACE(before);
    // Lets the given number of writes succeed and fails the next. Three boards make seven writes
    // in all: 0 fails the first block, 1 the size of board 0, 4 the bytes of board 1 and 6 the
    // last write, the bytes of board 2. RESCUE1.MYR is free again in each round because the failed
    // file is gone.
    files_fail_next_writes(1, before);
    RescueResult result = rescue_world();
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.error, kIoWriteFailed);
    EXPECT_EQ(result.message,
              "myr: the unsaved world could not be rescued: RESCUE1.MYR could not be written (Error # 101)");
    EXPECT_TRUE(directory_names().empty()) << "a part-written rescue is not left to be mistaken for a world";
    EXPECT_EQ(board.name.str(), "Open");
    EXPECT_EQ(io_result, 0) << "no failure is left to hold up what follows";
  }
}

// A world's folder that was deleted, or whose disk is full, cannot take the
// rescue: it goes to the home folder, else to the temporary folder, the
// text with it, and the line names where.
TEST_F(RescueTest, WhatTheWorldsFolderCannotTakeGoesHomeElseToTheTemporaryFolder) {
  struct Case {
    const char* fault;
    bool delete_folder;  // else the disk is full for the world's and the text's first write
    bool make_home;
    uint16_t error;      // told as the reason
  };
  const Case cases[] = {
      {"folder deleted, home there", true, true, kIoFileNotFound},
      {"disk full, home there", false, true, kIoWriteFailed},
      {"folder deleted, no home", true, false, kIoFileNotFound},
  };
  std::filesystem::path world_folder = directory.path() / "worlds";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    std::filesystem::remove_all(home);
    std::filesystem::remove_all(temporary);
    std::filesystem::create_directories(world_folder);
    std::filesystem::create_directory(temporary);
    if (c.make_home) std::filesystem::create_directory(home);
    std::filesystem::current_path(world_folder);
    if (c.delete_folder) {
      std::filesystem::remove_all(world_folder);
    } else {
      files_fail_next_writes(2);
    }
    RescueResult result = rescue_work(RescueWork{.world = true, .text = {"@Guard"}});
    files_fail_next_writes(0);
    // The program goes on in the world's folder (the editor may go on after it).
    if (!c.delete_folder) {
      EXPECT_EQ(std::filesystem::current_path(), world_folder);
    }
    std::filesystem::path went = c.make_home ? home : temporary;
    EXPECT_TRUE(result.written);
    EXPECT_TRUE(result.text_written);
    EXPECT_EQ(result.file_name, (went / "RESCUE1.MYR").string());
    EXPECT_EQ(result.text_file_name, (went / "RESCUE1.TXT").string());
    EXPECT_EQ(result.message, "myr: the unsaved world was saved to " + (went / "RESCUE1.MYR").string() +
                                  " and the open text was saved to " + (went / "RESCUE1.TXT").string() +
                                  " (the world's folder could not take it: Error # " + std::to_string(c.error) + ")");
    EXPECT_TRUE(std::filesystem::exists(went / "RESCUE1.MYR"));
    EXPECT_TRUE(std::filesystem::exists(went / "RESCUE1.TXT"));
    std::filesystem::current_path(went);
    load("RESCUE1.MYR");
    EXPECT_EQ(board.name.str(), "Open");
    if (!c.delete_folder) {
      EXPECT_TRUE(std::filesystem::is_empty(world_folder)) << "no part-written rescue is left";
    }
    std::filesystem::current_path(directory.path());
    std::filesystem::remove_all(world_folder);
  }
}

TEST_F(RescueTest, AReadOnlyDirectoryIsReported) {
  std::filesystem::permissions(".", std::filesystem::perms(0555));
  // Root writes into a read-only folder: the rescue is tried as an ordinary user.
  bool reported = run_unprivileged([] {
    RescueResult result = rescue_world();
    return !result.written && result.error == kIoAccessDenied &&
           result.message.find("could not be rescued") != std::string::npos;
  });
  std::filesystem::permissions(".", std::filesystem::perms::owner_all);
  EXPECT_TRUE(reported) << "the rescue that could not be written is reported, not claimed";
  EXPECT_TRUE(directory_names().empty());
}

TEST_F(RescueTest, ABoardTooLargeToStoreIsSavedAsLastStoredAndNamed) {
  change_board(1);  // board 1's stored copy is now its last good form
  board.name.assign("Swollen");
  // Board 1 is already full of actors. What counts here is that the helper gives actors 1 to 3 a
  // text of 30000 bytes each, whatever becomes of the actors it adds.
  make_open_board_too_large();
  RescueResult result = rescue_world();
  EXPECT_TRUE(result.written);
  EXPECT_EQ(result.partial_board, 1);
  EXPECT_EQ(result.message,
            "myr: the unsaved world was saved to RESCUE1.MYR; board 1 was too large to store and is saved as it "
            "was last stored");
  EXPECT_EQ(board.actors[1].program_length, 30000) << "the open board is left alone";

  load("RESCUE1.MYR");
  // The name Swollen was given after the board was last stored, so the file has the older name.
  EXPECT_EQ(board.name.str(), "Board 1");
  EXPECT_EQ(*board.actors[4].program, *fixtures::program_for(1, 4, 200));
  change_board(2);
  EXPECT_EQ(board.name.str(), "Open") << "every other board is saved whole";
}

TEST_F(RescueTest, ABoardAlreadyClosedIntoTheStoreKeepsItsPrograms) {
  change_board(1);
  pack_board();  // as while a failed save shows its error box
  // The open board has just been packed, so the rescue has to write the stored form and not pack
  // the board a second time.
  RescueResult result = rescue_world();
  EXPECT_TRUE(result.written);
  EXPECT_EQ(result.partial_board, -1);
  load("RESCUE1.MYR");
  EXPECT_EQ(*board.actors[4].program, *fixtures::program_for(1, 4, 200)) << "not the texts' zero padding";
}

TEST_F(RescueTest, TerminationHooksRescueOnlyAChangedWorld) {
  install_rescue_hooks([] { return world_changed; });
  run_termination_hooks(SIGTERM);
  EXPECT_TRUE(directory_names().empty()) << "nothing unsaved, nothing written";
  // Takes the first hook away before the next is installed, so only one rescue hook can run below.
  clear_termination_hooks();
  install_rescue_hooks([] { return world_changed; });
  // The mark is set after the hook is installed, and a file is still expected: the hook asks
  // whether the world has changed when it runs, not when it is installed.
  mark_world_changed();
  run_termination_hooks(SIGHUP);
  EXPECT_EQ(directory_names(), std::vector<std::string>{"RESCUE1.MYR"});
}

// ---- the run-time stop --------------------------------------------------------------

class RescueDeathTest : public RescueTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child keeps this directory
    // In this style the child is forked from the running test, so it also has the world built here
    // and in the test's own lines.
    RescueTest::SetUp();
  }
};

TEST_F(RescueDeathTest, TheStopForABoardTooLargeSavesEverythingElseFirst) {
  install_rescue_hooks([] { return world_changed; });
  mark_world_changed();
  change_board(0);
  board.name.assign("Title edited");
  // Leaving board 0 stores its new name, so that edit must be in the rescue even though board 2
  // cannot be stored.
  change_board(2);
  make_open_board_too_large();
  // Changing boards has to pack board 2 first, and that is what stops the program. This happens in
  // the child, so the parent's memory stays as it was, but the rescue file lands in the directory
  // they share. The pattern wants the rescue line before the error line, so the world is saved
  // before the program ends.
  EXPECT_EXIT(change_board(0), ::testing::ExitedWithCode(kRunTimeOutOfMemory),
              "myr: the unsaved world was saved to RESCUE1.MYR; board 2 was too large to store and is saved as it "
              "was last stored\nRuntime error 203 at board_store.cpp:[0-9]+\\.\n");
  ASSERT_EQ(directory_names(), std::vector<std::string>{"RESCUE1.MYR"});
  load("RESCUE1.MYR");
  change_board(0);
  EXPECT_EQ(board.name.str(), "Title edited");
  change_board(2);
  EXPECT_EQ(board.name.str(), "Open");
  EXPECT_EQ(board.actor_count, 0) << "the last stored form of the board that could not be stored";
}

TEST_F(RescueDeathTest, AStopWithNothingUnsavedWritesNoRescue) {
  install_rescue_hooks([] { return world_changed; });
  make_open_board_too_large();
  // The world is not marked as changed here. The pattern is anchored at its start, so a rescue
  // line printed before the error would fail the test.
  EXPECT_EXIT(pack_board(), ::testing::ExitedWithCode(kRunTimeOutOfMemory), "^Runtime error 203 at ");
  EXPECT_TRUE(directory_names().empty());
}

}  // namespace
