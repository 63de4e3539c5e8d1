// Faults met between the file list and the file: a world that vanishes after
// it was listed, and one stored in another letter case. (A full disk and a
// read-only directory at every write of a save are tried with the world
// files, and at every write of a rescue with the rescue.)
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "panels/file_lists.h"
#include "platform/files.h"
#include "platform/input.h"
#include "support/harness.h"
#include "support/temp_directory.h"
#include "world/board_store.h"
#include "world/consistency.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

class FileFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    board.name.assign("Harbor title");
    ASSERT_TRUE(save_world("HARBOR", ".MYR"));
    new_world();
  }
  TempDirectory directory;
  ScreenTest test;
};

TEST_F(FileFaultsTest, AWorldThatVanishesAfterListingShowsTheErrorBoxAndABlankWorld) {
  bool loaded = true;
  std::string title;
  test.script.then([] { std::remove("HARBOR.MYR"); })
      .key(KEY_ENTER)
      .then([&] { title = screen_text(5, 4, 50); })
      .key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { loaded = prompt_load_world(); }), RunEnd::kReturned) << screen_dump();
  EXPECT_FALSE(loaded);
  EXPECT_NE(title.find("Error # 2"), std::string::npos) << "the file-not-found error box: " << title;
  EXPECT_EQ(board.name.str(), "Title screen") << "the load is followed by a blank world";
  EXPECT_EQ(io_result, 0);
  EXPECT_EQ(world_consistency_problem(), nullptr);
}

TEST_F(FileFaultsTest, AWorldStoredInAnotherLetterCaseIsListedAndLoaded) {
  ASSERT_EQ(std::rename("HARBOR.MYR", "harbor.myr"), 0);
  bool loaded = false;
  std::string listed;
  test.script.then([&] { listed = screen_dump(); }).key(KEY_ENTER);
  ASSERT_EQ(test.run([&] { loaded = prompt_load_world(); }), RunEnd::kReturned) << screen_dump();
  EXPECT_NE(listed.find("harbor"), std::string::npos) << listed;
  EXPECT_TRUE(loaded);
  EXPECT_EQ(board.name.str(), "Harbor title");
}

}  // namespace
