// myrtool merge as git's merge driver, in a real repository: two branches
// that changed different boards merge with `git merge` into a sound world
// holding both; a clash leaves git's conflict state, with the clash listed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/harness.h"
#include "support/run_tool.h"
#include "support/temp_directory.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

// Runs a shell command in the test's folder; its status and both streams.
ToolOutcome shell(const std::string& command) { return run_command(command + " 2>&1"); }

const std::string kGit = "git -c user.name=test -c user.email=test@example.org -c init.defaultBranch=main ";

class MergeDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kToolPath)) GTEST_SKIP() << "myrtool is not built";
    if (shell("git --version").status != 0) GTEST_SKIP() << "git is not installed";
    board_store.last_board = 2;
    change_board(1);
    board.name.assign("Dock");
    change_board(2);
    board.name.assign("Cave");
    change_board(0);
    save_world("HARBOR", ".MYR");
    // The README's lines.
    write_bytes(".gitattributes", {'*', '.', 'M', 'Y', 'R', ' ', 'm', 'e', 'r', 'g', 'e', '=', 'm', 'y', 'r', '\n'});
    ASSERT_EQ(shell(kGit + "init -q . && " + kGit + "config merge.myr.name 'myr worlds' && " + kGit +
                    "config merge.myr.driver '" + kToolPath + " merge %O %A %B -o %A' && " + kGit +
                    "add . && " + kGit + "commit -q -m base")
                  .status,
              0);
  }
  // Commits the world after a change, on the branch named (made from main).
  void commit_on(const std::string& branch, void (*change)()) {
    ASSERT_EQ(shell(kGit + "checkout -q " + (branch == "main" ? "main" : "-b " + branch + " main")).status, 0);
    ASSERT_TRUE(load_world("HARBOR", ".MYR"));
    change();
    save_world("HARBOR", ".MYR");
    ASSERT_EQ(shell(kGit + "commit -q -am " + branch).status, 0);
  }
  TempDirectory directory;
  ScreenTest test;
};

TEST_F(MergeDriver, BranchesThatChangedDifferentBoardsMerge) {
  commit_on("cave", [] {
    change_board(2);
    board.cells[5][5] = Cell{21, 0x0F};
  });
  commit_on("main", [] {
    change_board(1);
    board.settings.time_limit = 90;
  });
  ToolOutcome merged = shell(kGit + "merge -q --no-edit cave");
  ASSERT_EQ(merged.status, 0) << merged.output;
  ToolOutcome checked = run_tool("check HARBOR.MYR");
  EXPECT_EQ(checked.status, 0) << checked.output;
  ASSERT_TRUE(load_world("HARBOR", ".MYR"));
  change_board(1);
  EXPECT_EQ(board.settings.time_limit, 90);
  change_board(2);
  EXPECT_EQ(board.cells[5][5], (Cell{21, 0x0F}));
}

TEST_F(MergeDriver, AClashLeavesGitsConflictStateAndListsIt) {
  commit_on("hard", [] { world_header.health = 50; });
  commit_on("main", [] { world_header.health = 80; });
  ToolOutcome merged = shell(kGit + "merge --no-edit hard");
  EXPECT_NE(merged.status, 0);
  EXPECT_NE(merged.output.find("myrtool: clash: world: \"health\": ours 80, theirs 50\n"), std::string::npos)
      << merged.output;
  EXPECT_NE(shell(kGit + "ls-files -u HARBOR.MYR").output, "") << "git holds the file as unmerged";
  ToolOutcome checked = run_tool("check HARBOR.MYR");
  EXPECT_EQ(checked.status, 0) << "ours, as a sound world, in the tree: " << checked.output;
  ASSERT_TRUE(load_world("HARBOR", ".MYR"));
  EXPECT_EQ(world_header.health, 80);
}

}  // namespace

// A world cut short is read by the loader with its lost boards mended to
// blanks; a merge taking that for one side's change would empty every
// board. Whichever of the three it is, the merge writes nothing and says
// which file is damaged, so that git keeps ours in its conflict state.
TEST(MergeCommand, RefusesAWorldCutShort) {
  TempDirectory directory;
  ScreenTest test;
  board_store.last_board = 2;
  change_board(2);
  board.name.assign("Cave");
  change_board(1);
  board.name.assign("Dock");
  board.cells[5][5] = Cell{21, 0x0F};
  change_board(0);
  save_world("HARBOR", ".MYR");
  std::vector<uint8_t> whole = read_bytes("HARBOR.MYR");
  write_bytes("CUT.MYR", std::vector<uint8_t>(whole.begin(), whole.begin() + 700));
  const char* sides[][3] = {{"CUT.MYR", "HARBOR.MYR", "HARBOR.MYR"},
                            {"HARBOR.MYR", "CUT.MYR", "HARBOR.MYR"},
                            {"HARBOR.MYR", "HARBOR.MYR", "CUT.MYR"}};
  for (const auto& side : sides) {
    SCOPED_TRACE(std::string(side[0]) + " " + side[1] + " " + side[2]);
    ToolOutcome merged = run_tool(std::string("merge ") + side[0] + " " + side[1] + " " + side[2] + " -o OUT.MYR");
    EXPECT_EQ(merged.status, 2) << merged.output;
    EXPECT_EQ(line_count(merged.output), 1) << merged.output;
    EXPECT_EQ(merged.output.rfind("myrtool: CUT.MYR: offset ", 0), 0u) << merged.output;
    EXPECT_FALSE(std::filesystem::exists("OUT.MYR"));
  }
}
