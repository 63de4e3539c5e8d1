/*
 * Checks how the program starts: reading its arguments, the help and version texts, the
 * configuration screen, and the way from there into the editor. The argument tests are tables
 * whose rows go through parsed() and are compared field by field. The screen tests queue keys in a
 * ScreenTest first, run the code on them, and then read the drawn cells and the shared video and
 * console state. The result of run tells code that returned by itself from code still waiting for
 * a key when the script ran out.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/video.h"
#include "startup/command_line.h"
#include "startup/parsed_arguments.h"
#include "startup/startup.h"
#include "support/harness.h"

namespace {


TEST(CommandLine, EachOptionAndTheWorldAreRead) {
  using enum StartAction;
  struct Case {
    std::vector<std::string> arguments;
    StartAction action;
    VideoChoice video;
    bool no_snow;
    std::string world;
  };
  const VideoChoice ask = VideoChoice::kAsk, colour = VideoChoice::kColour, mono = VideoChoice::kMono;
  // Rows that pin precedence: of -c and -m the later one wins, and help beats version in either
  // order. A lone slash word such as /fast or /NOSNOWX is dropped without complaint, yet
  // /home/author/worlds/HARBOR.MYR is a world. After -- even -odd.MYR is a world, and -h still
  // records TOWN.
  const std::vector<Case> cases = {
      {{}, kEdit, ask, false, ""},
      {{"-c"}, kEdit, colour, false, ""},
      {{"--colour"}, kEdit, colour, false, ""},
      {{"-m"}, kEdit, mono, false, ""},
      {{"--mono"}, kEdit, mono, false, ""},
      {{"-c", "-m"}, kEdit, mono, false, ""},
      {{"/NOSNOW"}, kEdit, ask, true, ""},
      {{"/nosnow"}, kEdit, ask, true, ""},
      {{"/NoSnOw"}, kEdit, ask, true, ""},
      {{"--nosnow"}, kEdit, ask, true, ""},
      {{"/NOSNOWX"}, kEdit, ask, false, ""},
      {{"/NOSNO", "/fast"}, kEdit, ask, false, ""},
      {{"HARBOR"}, kEdit, ask, false, "HARBOR"},
      {{"harbor.myr"}, kEdit, ask, false, "harbor.myr"},
      {{"HaRbOr.MyR"}, kEdit, ask, false, "HaRbOr.MyR"},
      {{"worlds/HARBOR.MYR"}, kEdit, ask, false, "worlds/HARBOR.MYR"},
      {{"/home/author/worlds/HARBOR.MYR"}, kEdit, ask, false, "/home/author/worlds/HARBOR.MYR"},
      {{"-m", "TOWN.MYR", "/fast", "/nosnow"}, kEdit, mono, true, "TOWN.MYR"},
      {{"--", "-odd.MYR"}, kEdit, ask, false, "-odd.MYR"},
      {{"--help"}, kHelp, ask, false, ""},
      {{"-h", "TOWN"}, kHelp, ask, false, "TOWN"},
      {{"--version"}, kVersion, ask, false, ""},
      {{"--version", "--help"}, kHelp, ask, false, ""},
      {{"--help", "--version"}, kHelp, ask, false, ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Several rows expect the same values, so a failure is told apart by its arguments, joined
    // with spaces.
    for (const std::string& argument : c.arguments) shown += argument + " ";
    CommandLine line = parsed(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.video_choice, c.video) << shown;
    EXPECT_EQ(line.no_snow, c.no_snow) << shown;
    EXPECT_EQ(line.world, c.world) << shown;
    EXPECT_EQ(line.refused, "") << shown;
  }
}

TEST(CommandLine, AnArgumentNotUnderstoodIsNamedWithTheHint) {
  struct Case {
    std::vector<std::string> arguments;
    std::string refused;
  };
  // A refusal holds even when --help follows it, as the fourth row shows. An empty argument is
  // refused too, unlike no argument at all, which starts the editor.
  const std::vector<Case> cases = {
      {{"--bogus"}, "unknown option '--bogus' (try 'myr --help')"},
      {{"-x", "TOWN"}, "unknown option '-x' (try 'myr --help')"},
      {{"--colour=yes"}, "unknown option '--colour=yes' (try 'myr --help')"},
      {{"-c", "TOWN", "--bogus", "--help"}, "unknown option '--bogus' (try 'myr --help')"},
      {{"TOWN", "CITY"}, "one world at a time: 'CITY' is one too many (try 'myr --help')"},
      {{""}, "the world's name is empty (try 'myr --help')"},
  };
  for (const Case& c : cases) {
    CommandLine line = parsed(c.arguments);
    EXPECT_EQ(line.action, StartAction::kRefuse) << c.refused;
    EXPECT_EQ(line.refused, c.refused);
  }
}

TEST(CommandLine, HelpNamesEveryOptionSettingAndDataFolder) {
  setenv("MYR_DATA", "/srv/myr-data", 1);
  std::string help = usage_text();
  // Must come before the second usage_text() below, which expects the folders used when the
  // variable is not set.
  unsetenv("MYR_DATA");
  // Searching backwards from position 0 can match only at the very start, so the usage line has to
  // come first.
  EXPECT_EQ(help.rfind("usage: myr [OPTIONS] [WORLD]\n", 0), 0u) << help;
  for (const char* word : {"-c, --colour", "-m, --mono", "--nosnow", "/NOSNOW", "--help", "--version", "MYR_COLOR",
                           "MYR_PRINTER", "MYR_DATA", "MYR_KEY_TRACE", "MYR_SOUND", "MYR_MOUSE", "MYR_PLAYER", "%f", "VISUAL, EDITOR",
                           "MYR_ANIMATION", "current folder",
                           "\n  /srv/myr-data\n"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word << " in\n" << help;
  }
  // Without MYR_DATA: beside the program (a build tree), then share/myr
  // beside the program's folder (an install wherever it was put).
  std::string beside = usage_text();
  EXPECT_NE(beside.find("\n  " MYR_BUILD_DATA_DIR "\n"), std::string::npos) << beside;
  // With a build folder of /x/build this gives /x/share/myr.
  std::string installed = std::filesystem::path(MYR_BUILD_DATA_DIR).parent_path().string() + "/share/myr";
  EXPECT_NE(beside.find("\n  " + installed + "\n"), std::string::npos) << beside;
  EXPECT_EQ(version_text(), "myr 4.17\n");
}

// Rows and columns here are 0-based screen positions: row 2 of the screen's
// own numbering is row 1 here.
TEST(ConfigurationScreen, DrawsItsTextsInTheirColours) {
  ScreenTest test;
  test.script.key('c');
  // Starts as the opposite of the expected answer, so a call that never sets it fails the test.
  bool chosen = false;
  EXPECT_EQ(test.run([&] { chosen = show_configuration_screen(); }), RunEnd::kReturned);
  EXPECT_TRUE(chosen);
  SCOPED_TRACE(screen_dump());
  struct Text {
    int x, y;
    std::string text;
    uint8_t attribute;
  };
  // The rules and the heading fill the row exactly: 29 + 20 + 31 = 80 columns, so the right rule
  // starts at column 49.
  const std::string rule_left(29, '='), rule_right(31, '=');
  const Text texts[] = {
      {30, 1, "<=-  Kestrelwyn  -=>", 0x0F},
      {34, 2, "Version 4.17", 0x0E},
      {23, 3, "A world editor for Linux terminals", 0x0E},
      {0, 6, rule_left, 0x01},
      {29, 6, " Game Configuration ", 0x0F},
      {49, 6, rule_right, 0x01},
      {0, 23, std::string(80, '='), 0x01},
      {0, 24, "myr world editor", 0x0F},
      {58, 24, " Press ", 0x0F},
      {65, 24, "ESC", 0x70},
      {68, 24, " to abort ", 0x0F},
      {0, 8, "  Video mode:  C)olor,  M)onochrome?  ", 0x0A},
  };
  for (const Text& t : texts) {
    EXPECT_EQ(screen_text(t.x, t.y, static_cast<int>(t.text.size())), t.text) << "row " << t.y;
    for (size_t i = 0; i < t.text.size(); ++i) {
      // Stops at the first wrong cell, where a check that goes on could report up to 80 failures
      // for one row.
      ASSERT_EQ(screen_attr(t.x + static_cast<int>(i), t.y), t.attribute) << "row " << t.y << " column " << t.x + i;
    }
  }
  // The mask keeps the three background bits of the attribute and ignores the text colour.
  EXPECT_EQ(screen_attr(0, 0) & 0x70, 0x00) << "black background";
  EXPECT_EQ(screen_text(79, 24, 1), " ") << "the bottom-right cell is never written";
  // Window rows count from 1, unlike the positions given to screen_text, so 1 to 25 is the full
  // height.
  EXPECT_EQ(console.window_top, 1) << "the whole screen is the output area again";
  EXPECT_EQ(console.window_bottom, 25);
}

TEST(ConfigurationScreen, EscapeAtTheVideoQuestionAborts) {
  ScreenTest test;
  test.script.key(27);
  bool chosen = true;
  test.run([&] { chosen = show_configuration_screen(); });
  EXPECT_FALSE(chosen);
  EXPECT_FALSE(video.monochrome);
}

TEST(RunProgram, EscapeOnTheConfigurationScreenEndsWithZeroAndNoEditor) {
  ScreenTest test;
  console = ConsoleState{};  // light grey on black, as at program start
  test.script.key(27);
  // A value the program is not expected to return, so the 0 below must come from run_program.
  int code = -1;
  // The editor would wait for a key after the script ran out.
  EXPECT_EQ(test.run([&] { code = run_program(parsed({"TOWN.MYR"})); }), RunEnd::kReturned);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(video.cursor_visible);
  // Row 1 held the program's title on the configuration screen, so blanks here show that it was
  // wiped.
  EXPECT_EQ(screen_text(0, 1, 80), std::string(80, ' ')) << "the screen is cleared";
  EXPECT_EQ(screen_attr(0, 1), 0x07);
}

TEST(RunProgram, MonochromeChoiceReachesTheEditor) {
  ScreenTest test;
  test.script.key('m');
  // The configuration screen takes the only key, so running out of script means that a later wait
  // was reached, and run_program does not return.
  EXPECT_EQ(test.run([&] { run_program(parsed({})); }), RunEnd::kScriptEnded) << "the editor waits for keys";
  EXPECT_TRUE(video.monochrome);
  EXPECT_FALSE(video.cursor_visible);
  // Expected for monochrome with no_snow left false, since no argument is given.
  EXPECT_EQ(video.writer, write_mono_waiting);
}

}  // namespace
