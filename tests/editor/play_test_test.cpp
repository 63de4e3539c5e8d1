/*
 * Checks how the editor hands a world to an external player: first the command built from a
 * setting's percent fields, then editor sessions in which F9 starts the player. In the sessions a
 * program_runner callback stands in for the launch, records the command and returns a chosen
 * ProgramEnd. Keys and checks queued on test.script run in order inside run_editor, so the locals
 * they capture by reference must outlive that call. The setting comes from the process
 * environment, so each test sets MYR_PLAYER before the run and unsets it at the end.
 */
#include "editor/play_test.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/history.h"
#include "editor_fixture.h"
#include "platform/input.h"
#include "support/temp_directory.h"
#include "world/records.h"
#include "world/world.h"

namespace {

TEST(PlayerCommand, FillsInEachFieldQuotedForTheShell) {
  struct CommandCase {
    const char* setting;
    PlayTestFiles files;
    const char* expected;
  };
  // A setting without %f gets the world's path appended as a last word. An empty own path still
  // becomes '', which keeps the argument's place. %% gives one percent sign, while an unknown %x
  // and a lone % pass through unchanged. A quote inside a path closes the quoting, adds an escaped
  // quote and reopens it; $(x) and backticks stay literal between single quotes.
  const CommandCase cases[] = {
      {"player %f", {"/t/A.MYR", 3, "/w/a.myr"}, "player '/t/A.MYR'"},
      {"player", {"/t/A.MYR", 0, ""}, "player '/t/A.MYR'"},
      {"play -b %b -o %w %f", {"/t/A.MYR", 12, "/w/a.myr"}, "play -b '12' -o '/w/a.myr' '/t/A.MYR'"},
      {"p %w", {"/t/A.MYR", 1, ""}, "p '' '/t/A.MYR'"},
      {"echo 100%% %x %", {"/t/A.MYR", 1, ""}, "echo 100% %x % '/t/A.MYR'"},
      {"p %f", {"/t/it's $(x) `y`.MYR", 1, ""}, "p '/t/it'\\''s $(x) `y`.MYR'"},
  };
  for (const CommandCase& c : cases) {
    EXPECT_EQ(player_command(c.setting, c.files), c.expected) << c.setting;
  }
}

// The path the player was given: the last quoted word of the command.
std::string world_in(const std::string& command) {
  // Searches backwards for the closing quote, then for the opening one before it. In "p ''
  // '/t/A.MYR'" these are at 14 and 5, so 8 characters from 6 are returned. It needs the path to
  // come last and to hold no quote itself.
  size_t end = command.rfind('\'');
  size_t start = command.rfind('\'', end - 1);
  return command.substr(start + 1, end - start - 1);
}

// Filled in while the runner is being called, because the file and its folder are gone once the
// player has ended.
struct PlayerSeen {
  std::string command;
  std::string world;
  std::vector<uint8_t> bytes;
  mode_t folder_mode = 0;
};

// F9 after a plot on the title board: the player gets the world as S would
// write it with that board current, in a private folder removed after; the
// author's file is as saved, the world still unsaved, the plot still to undo.
TEST(PlayTest, ThePlayerGetsTheWorldAsItStandsAndNothingOfTheAuthorsChanges) {
  TempDirectory directory;
  std::filesystem::create_directory("tmp");
  // An own TMPDIR inside the test's directory lets the check for leftovers be a plain is_empty.
  setenv("TMPDIR", (directory.path() / "tmp").c_str(), 1);
  setenv("MYR_PLAYER", "player --board %b --own %w %f", 1);
  ScreenTest test;
  PlayerSeen seen;
  test.headless.program_runner = [&seen](const std::string& command) {
    seen.command = command;
    seen.world = world_in(command);
    seen.bytes = read_bytes(seen.world);
    struct stat info {};
    stat(std::filesystem::path(seen.world).parent_path().c_str(), &info);
    // The mask drops the file type bits and leaves the permissions to compare with 0700.
    seen.folder_mode = info.st_mode & 0777;
    return ProgramEnd{ProgramEndKind::kExited, 0};
  };
  std::vector<uint8_t> saved;
  title_first_board(test.script);
  test.script.key('S').type("harbor").key(KEY_ENTER).then([&] { saved = read_bytes("HARBOR.MYR"); });
  // Right moves the cursor off the player's square to column 31, where Space plots the solid
  // checked below.
  test.script.key(KEY_PAGE_UP).key(KEY_RIGHT).key(' ').key(KEY_F9).then([&] {
    std::string own = (directory.path() / "HARBOR.MYR").string();
    EXPECT_EQ(seen.command, "player --board '0' --own '" + own + "' '" + seen.world + "'");
    EXPECT_EQ(std::filesystem::path(seen.world).filename(), "HARBOR.MYR");
    EXPECT_EQ(std::filesystem::path(seen.world).parent_path().parent_path(), directory.path() / "tmp");
    EXPECT_EQ(seen.folder_mode, 0700u);
    EXPECT_TRUE(std::filesystem::is_empty(directory.path() / "tmp")) << "the folder is removed";
    ASSERT_GT(seen.bytes.size(), 19u);
    // The current board is a 16-bit number, low byte first; the size check above keeps both reads
    // in range.
    EXPECT_EQ(seen.bytes[17] | seen.bytes[18] << 8, 0) << "the board being edited is current";
    EXPECT_NE(seen.bytes, saved) << "the plot is in the copy";
    EXPECT_EQ(read_bytes("HARBOR.MYR"), saved) << "the author's file is untouched";
    EXPECT_TRUE(world_changed);
    EXPECT_EQ(screen_text(61, 4, 3), " L ") << "a clean end shows no notice\n" << screen_dump();
    EXPECT_EQ(cell_at(31, 12).element, kSolid);
  });
  // The plot is still the step to undo, and the world S writes now is the
  // one the player got.
  test.script.key(ctrl_key('Z')).then([] { EXPECT_EQ(cell_at(31, 12).element, kEmpty); });
  // Redo puts the plot back before S writes, so the two files can match byte for byte.
  test.script.key(ctrl_key('Y')).key('S').key(KEY_ENTER).then([&] { EXPECT_EQ(read_bytes("HARBOR.MYR"), seen.bytes); });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_EQ(test.headless.handed_over.size(), 1u);
  unsetenv("MYR_PLAYER");
  unsetenv("TMPDIR");
}

TEST(PlayTest, AWorldNeverSavedIsPlayedAsPlaytestWithNoPathOfItsOwn) {
  TempDirectory directory;
  setenv("MYR_PLAYER", "p %w", 1);
  ScreenTest test;
  std::string command;
  test.headless.program_runner = [&command](const std::string& given) {
    command = given;
    return ProgramEnd{ProgramEndKind::kExited, 0};
  };
  title_first_board(test.script);
  test.script.key(KEY_F9).then([&] {
    EXPECT_EQ(std::filesystem::path(world_in(command)).filename(), "PLAYTEST.MYR");
    // The six characters are the setting's "p ", the empty own path as '', a space and the quote
    // that opens the played path.
    EXPECT_EQ(command.substr(0, 6), "p '' '");
    EXPECT_EQ(world_file_name.length, 0);
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  unsetenv("MYR_PLAYER");
}

// How the player ended is told until the next key, with the error beep.
TEST(PlayTest, ThePlayersEndIsToldInTheSidebar) {
  struct EndCase {
    const char* setting;  // MYR_PLAYER, or nullptr for unset
    ProgramEnd end;
    const char* first;    // row 4, or nullptr for no notice
    const char* second;
  };
  // Status 127 is what a shell returns for a command it can't find, so it gets its own notice. In
  // the last two rows the end is left empty because no player is started: a blank setting counts
  // as unset.
  const EndCase cases[] = {
      {"player", {ProgramEndKind::kExited, 0}, nullptr, nullptr},
      {"player", {ProgramEndKind::kExited, 3}, "Player ended", "with status 3"},
      {"player", {ProgramEndKind::kKilled, 9}, "Player killed", "by signal 9"},
      {"nosuchplayer", {ProgramEndKind::kExited, 127}, "Player not found", "See MYR_PLAYER"},
      {nullptr, {}, "No player set", "See MYR_PLAYER"},
      {"  ", {}, "No player set", "See MYR_PLAYER"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.setting == nullptr ? "unset" : c.setting);
    TempDirectory directory;
    if (c.setting != nullptr) {
      setenv("MYR_PLAYER", c.setting, 1);
    } else {
      unsetenv("MYR_PLAYER");
    }
    ScreenTest test;
    test.headless.program_runner = [&c](const std::string&) { return c.end; };
    title_first_board(test.script);
    test.script.key(KEY_F9).then([&] {
      if (c.first == nullptr) {
        EXPECT_EQ(screen_text(61, 4, 3), " L ") << screen_dump();
        EXPECT_EQ(test.headless.alerts(), 0);
        return;
      }
      // The text is padded with spaces to the width read, so remains of a longer label would fail:
      // "Player ended" is 12 characters and gets 5 spaces.
      EXPECT_EQ(screen_text(63, 4, 17), std::string(c.first).append(17 - std::string(c.first).size(), ' '))
          << screen_dump();
      EXPECT_EQ(screen_text(63, 5, 16), std::string(c.second).append(16 - std::string(c.second).size(), ' '));
      EXPECT_EQ(test.headless.alerts(), 1) << "the error beep";
    });
    test.script.key(KEY_RIGHT).then([] { EXPECT_EQ(screen_text(61, 4, 3), " L ") << screen_dump(); });
    ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
    // Nothing is handed over when the setting is unset or starts with a space, which in this table
    // marks the blank one.
    EXPECT_EQ(test.headless.handed_over.size(), c.setting == nullptr || c.setting[0] == ' ' ? 0u : 1u);
  }
  unsetenv("MYR_PLAYER");
}

}  // namespace
