// A world named on the command line, opened by the whole program on the
// headless screen over a temporary folder of real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/video.h"
#include "startup/command_line.h"
#include "startup/parsed_arguments.h"
#include "startup/startup.h"
#include "support/harness.h"
#include "support/temp_directory.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

namespace fs = std::filesystem;

class StartWorldTest : public testing::Test {
 protected:
  // HARBOR.MYR: a titled title board and a second board, "Dock", left open
  // as the world's current board; ONE.MYR: a world of its title board only.
  void SetUp() override {
    board.name.assign("Harbor gate");
    board_store.last_board = 1;
    change_board(1);
    board.name.assign("Dock");
    ASSERT_TRUE(save_world("HARBOR", ".MYR"));
    new_world();
    board.name.assign("Lonely");
    ASSERT_TRUE(save_world("ONE", ".MYR"));
    new_world();
  }
  // The program run as `myr ARGUMENTS`: true when it reached the editor,
  // which then waits for keys the script does not hold.
  bool run(const std::vector<std::string>& arguments) {
    return test.run([&] { run_program(parsed(arguments)); }) == RunEnd::kScriptEnded;
  }
  TempDirectory directory;
  ScreenTest test;
};

// The board's title as the top row shows it, centred in reverse video.
std::string top_title(const std::string& title) {
  return screen_text((59 - static_cast<int>(title.size())) / 2, 0, static_cast<int>(title.size()) + 2);
}

TEST_F(StartWorldTest, TheWorldNamedInAnyLetterCaseOpensOnItsCurrentBoard) {
  struct Case {
    std::string stored;  // the file's name on disk
    std::string given;   // the argument
    std::string file_name;
  };
  const std::vector<Case> cases = {
      {"HARBOR.MYR", "HARBOR", "HARBOR"},
      {"HARBOR.MYR", "harbor", "HARBOR"},
      {"HARBOR.MYR", "HARBOR.MYR", "HARBOR"},
      {"HARBOR.MYR", "HaRbOr.MyR", "HARBOR"},
      {"harbor.myr", "HARBOR.MYR", "harbor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given + " with " + c.stored + " on disk");
    for (const auto& entry : fs::directory_iterator(".")) {
      if (entry.path().filename() != "ONE.MYR") fs::rename(entry.path(), c.stored);
    }
    new_world();
    world_changed = true;
    ASSERT_TRUE(run({"-c", c.given})) << screen_dump();
    EXPECT_EQ(board_store.last_board, 1);
    EXPECT_EQ(world_header.current_board, 1);
    EXPECT_EQ(top_title("Dock"), " Dock ") << screen_dump();
    EXPECT_EQ(screen_attr((59 - 4) / 2, 0), 0x70) << "in reverse video";
    EXPECT_EQ(world_file_name.str(), c.file_name);
    EXPECT_FALSE(world_changed);
    EXPECT_EQ(screen_text(25, 12, 13).find("Room's Title:"), std::string::npos) << "no new board is asked for";
  }
}

// Beside HARBOR.MYR a harbor.myr of another world: the name given exactly
// opens that very file, and S writes back to it; a name matching neither
// exactly takes the first in byte order, as a typed name does.
TEST_F(StartWorldTest, TheExactNameWinsOverOneInAnotherLetterCase) {
  fs::copy_file("ONE.MYR", "harbor.myr");
  struct Case {
    std::string given;
    std::string title;  // of the board that opens
    std::string file;   // the file S writes back to
  };
  const std::vector<Case> cases = {
      {"harbor.myr", "Lonely", "harbor.myr"},
      {"HARBOR.MYR", "Dock", "HARBOR.MYR"},
      {"HARBOR", "Dock", "HARBOR.MYR"},
      {"Harbor.Myr", "Dock", "HARBOR.MYR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    std::vector<uint8_t> upper = read_bytes("HARBOR.MYR");
    std::vector<uint8_t> lower = read_bytes("harbor.myr");
    test.headless.clear_script();
    std::string shown;
    // S and Enter save under the name the world was opened as.
    test.script.then([&] { shown = screen_dump(); }).key(KEY_RIGHT).key(' ').type("s").key(KEY_ENTER);
    ASSERT_TRUE(run({"-c", c.given})) << screen_dump();
    EXPECT_NE(shown.find(" " + c.title + " "), std::string::npos) << shown;
    const bool saved_lower = c.file == "harbor.myr";
    EXPECT_EQ(read_bytes("HARBOR.MYR") == upper, saved_lower) << "HARBOR.MYR written only when it was opened";
    EXPECT_EQ(read_bytes("harbor.myr") == lower, !saved_lower) << "harbor.myr written only when it was opened";
    EXPECT_TRUE(fs::exists("HARBOR.MYR") && fs::exists("harbor.myr"));
  }
}

TEST_F(StartWorldTest, AWorldOfOneBoardOpensWithoutAskingForANewBoard) {
  ASSERT_TRUE(run({"-c", "ONE"})) << screen_dump();
  EXPECT_EQ(board_store.last_board, 0);
  EXPECT_EQ(top_title("Lonely"), " Lonely ") << screen_dump();
  EXPECT_EQ(screen_dump().find("Room's Title:"), std::string::npos) << screen_dump();
}

TEST_F(StartWorldTest, AWorldInAnotherFolderIsOpenedFromWithinIt) {
  fs::create_directory("worlds");
  fs::rename("HARBOR.MYR", "worlds/HARBOR.MYR");
  fs::path expected = fs::current_path() / "worlds";
  ASSERT_TRUE(run({"-c", "worlds/harbor.myr"})) << screen_dump();
  EXPECT_EQ(fs::current_path(), expected) << "board and text files are then found beside the world";
  EXPECT_EQ(top_title("Dock"), " Dock ") << screen_dump();
  EXPECT_EQ(world_file_name.str(), "HARBOR");
}

// What a world chosen with L gives when it cannot be opened: the error box
// naming the failure, then a blank world, whose first board the author
// titles as at every start without a world.
TEST_F(StartWorldTest, AWorldThatCannotBeOpenedGivesTheErrorBoxThenTheBlankWorld) {
  struct Case {
    std::string given;
    std::string box_title;
    std::string file_line;  // the box's line naming the file
  };
  const std::vector<Case> cases = {
      {"GONE", "Error # 2", "File: GONE.MYR"},
      {"gone.myr", "Error # 2", "File: gone.myr"},
      {"nowhere/HARBOR.MYR", "Error # 3", "File: nowhere/HARBOR.MYR"},
      {"HARBOR.MYR/HARBOR.MYR", "Error # 3", "File: HARBOR.MYR/HARBOR.MYR"},
      {"worlds/", "Error # 2", "File: worlds/"},
      {"a/long/way/down/to/the/worlds/of/HARBOR", "Error # 3", "File: .../down/to/the/worlds/of/HARBOR.MYR"},
  };
  fs::create_directory("worlds");
  fs::path start = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    fs::current_path(start);
    test.headless.clear_script();
    std::string box;
    test.script.then([&] { box = screen_dump(); }).key(KEY_ESCAPE);
    ASSERT_TRUE(run({"-c", c.given})) << screen_dump();
    EXPECT_NE(box.find(c.box_title), std::string::npos) << box;
    EXPECT_NE(box.find(c.file_line + " "), std::string::npos) << box;
    EXPECT_NE(screen_dump().find("Room's Title:"), std::string::npos) << screen_dump();
    EXPECT_EQ(world_header.world_name.str(), "");
    EXPECT_EQ(fs::current_path(), start);
  }
}

// Once the editor has ended, the shell keeps a line saying which world did
// not open and why, since the error box went with the screen.
TEST_F(StartWorldTest, AWorldThatCannotBeOpenedIsNamedOnStandardErrorAfterTheEnd) {
  struct Case {
    std::string given;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"GONE", "myr: GONE.MYR: No such file or directory (Error # 2)\n"},
      {"nowhere/HARBOR.MYR", "myr: nowhere/HARBOR.MYR: No such file or directory (Error # 3)\n"},
      {"worlds/", "myr: worlds/: a folder, not a world file (Error # 2)\n"},
      {"HARBOR", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    test.headless.clear_script();
    // Past the error box and the new board's title, then quit.
    if (!c.line.empty()) test.script.key(KEY_ESCAPE).type("Yard").key(KEY_ENTER);
    test.script.key('q').type("n");
    testing::internal::CaptureStderr();
    RunEnd end = test.run([&] { run_program(parsed({"-c", c.given})); });
    std::string told = testing::internal::GetCapturedStderr();
    ASSERT_EQ(end, RunEnd::kReturned) << told << screen_dump();
    EXPECT_EQ(told, c.line);
  }
}

// With the video mode given and no controller to ask about, the
// configuration screen is not shown; without it, the question is asked.
TEST_F(StartWorldTest, AVideoModeGivenAheadSkipsTheConfigurationScreen) {
  struct Case {
    std::string option;
    bool monochrome;
  };
  for (const Case& c : {Case{"-c", false}, Case{"--colour", false}, Case{"-m", true}, Case{"--mono", true}}) {
    SCOPED_TRACE(c.option);
    std::string first_screen;
    test.headless.clear_script();
    test.script.then([&] { first_screen = screen_dump(); });
    ASSERT_TRUE(run({c.option})) << screen_dump();
    EXPECT_EQ(first_screen.find("Game Configuration"), std::string::npos) << first_screen;
    EXPECT_NE(first_screen.find("Room's Title:"), std::string::npos) << first_screen;
    EXPECT_EQ(video.monochrome, c.monochrome);
  }
}

}  // namespace
