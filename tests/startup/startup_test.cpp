#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/video.h"
#include "startup/startup.h"
#include "support/harness.h"

namespace {

TEST(CommandLine, OnlyTheNoSnowSwitchInAnyCaseCounts) {
  struct Case {
    std::vector<std::string> arguments;
    bool no_snow;
  };
  const std::vector<Case> cases = {
      {{}, false},
      {{"/NOSNOW"}, true},
      {{"/nosnow"}, true},
      {{"/NoSnOw"}, true},
      {{"/NOSNOWX"}, false},
      {{"NOSNOW"}, false},
      {{"/NOSNO"}, false},
      {{"TOWN.MYR", "/fast", "/nosnow"}, true},
      {{"TOWN.MYR", "/fast"}, false},
  };
  for (const Case& c : cases) {
    video = VideoState{};
    std::vector<char*> argv = {const_cast<char*>("myr")};
    for (const std::string& argument : c.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    read_command_line(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(video.no_snow, c.no_snow) << (c.arguments.empty() ? "" : c.arguments.back());
  }
}

// Rows and columns here are 0-based screen positions: row 2 of the screen's
// own numbering is row 1 here.
TEST(ConfigurationScreen, DrawsItsTextsInTheirColours) {
  ScreenTest test;
  test.script.key('c');
  bool chosen = false;
  EXPECT_EQ(test.run([&] { chosen = show_configuration_screen(); }), RunEnd::kReturned);
  EXPECT_TRUE(chosen);
  SCOPED_TRACE(screen_dump());
  struct Text {
    int x, y;
    std::string text;
    uint8_t attribute;
  };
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
      ASSERT_EQ(screen_attr(t.x + static_cast<int>(i), t.y), t.attribute) << "row " << t.y << " column " << t.x + i;
    }
  }
  EXPECT_EQ(screen_attr(0, 0) & 0x70, 0x00) << "black background";
  EXPECT_EQ(screen_text(79, 24, 1), " ") << "the bottom-right cell is never written";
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
  int code = -1;
  char name[] = "myr";
  char world[] = "TOWN.MYR";
  char* argv[] = {name, world};
  // The editor would wait for a key after the script ran out.
  EXPECT_EQ(test.run([&] { code = run_program(2, argv); }), RunEnd::kReturned);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(video.cursor_visible);
  EXPECT_EQ(screen_text(0, 1, 80), std::string(80, ' ')) << "the screen is cleared";
  EXPECT_EQ(screen_attr(0, 1), 0x07);
}

TEST(RunProgram, MonochromeChoiceReachesTheEditor) {
  ScreenTest test;
  test.script.key('m');
  char name[] = "myr";
  char* argv[] = {name};
  EXPECT_EQ(test.run([&] { run_program(1, argv); }), RunEnd::kScriptEnded) << "the editor waits for keys";
  EXPECT_TRUE(video.monochrome);
  EXPECT_FALSE(video.cursor_visible);
  EXPECT_EQ(video.writer, write_mono_waiting);
}

}  // namespace
