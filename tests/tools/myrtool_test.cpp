// Runs the built myrtool on files made here and reads what it says.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "robustness/world_fixtures.h"
#include "support/harness.h"
#include "support/linked_world.h"
#include "support/run_tool.h"
#include "support/temp_directory.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

using Outcome = ToolOutcome;

// Every test here starts in its own temporary folder with HARBOR.MYR, a small sound world, already
// saved, and `whole` holding its bytes. Tests that need a broken file copy `whole`, change or cut
// a few bytes and write the result under another name, so the reference bytes stay as saved. The
// in-memory world is left with board 1 open, which some tests go on editing.
class MyrtoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no body ever sees `whole`
    // unfilled.
    if (!std::filesystem::exists(kToolPath)) GTEST_SKIP() << "myrtool is not built";
    // Two boards: the title screen and a dock with two objects.
    world_header.world_name.assign("HARBOR");
    set_flag("DOOR");
    set_flag("KEY");
    // Boards are numbered from 0, so a last board of 1 makes two boards.
    board_store.last_board = 1;
    change_board(1);
    board.name.assign("Dock");
    for (int i = 1; i <= 2; ++i) {
      board.actors[i] = kDefaultActor;
      board.actors[i].x = static_cast<uint8_t>(10 + i);
      board.actors[i].y = 3;
    }
    // The count leaves out the player, who is actor 0. That is why a count of 2 is listed by info
    // as "3 actors" and the untouched title board as "1 actor".
    board.actor_count = 2;
    save_world("HARBOR", ".MYR");
    whole = read_bytes("HARBOR.MYR");
  }
  TempDirectory directory;
  ScreenTest test;
  std::vector<uint8_t> whole;
};

TEST_F(MyrtoolTest, InfoListsNameBoardsSizesActorsAndFlags) {
  Outcome out = run_tool("info HARBOR.MYR");
  EXPECT_EQ(out.status, 0) << out.output;
  // The sizes come from the board store instead of being written out, so a change in packing
  // doesn't break the test. The text also pins the singular "1 actor" against the plural "3
  // actors".
  std::string expected = "world: \"HARBOR\"\nboards: 2\n" "board 0: \"Title screen\", " +
                         std::to_string(board_store.sizes[0]) + " bytes, 1 actor\n" "board 1: \"Dock\", " +
                         std::to_string(board_store.sizes[1]) + " bytes, 3 actors\n" "flags: DOOR, KEY\n";
  EXPECT_EQ(out.output, expected);
}

TEST_F(MyrtoolTest, CopyReproducesWorldAndBoardFiles) {
  // The folder has to exist first: copy fails when the output's folder is missing.
  std::filesystem::create_directory("out");
  Outcome out = run_tool("copy HARBOR.MYR out/COPY.MYR");
  EXPECT_EQ(out.status, 0) << out.output;
  EXPECT_EQ(read_bytes("out/COPY.MYR"), whole);

  // A world is a 512-byte header followed by its boards, each a 2-byte length and then that many
  // packed bytes. Skipping the header and board 0 with its length leaves board 1, length included,
  // which is just what a board file holds.
  std::vector<uint8_t> entry(whole.begin() + 512 + 2 + board_store.sizes[0], whole.end());
  write_bytes("DOCK.BRD", entry);
  // The lower-case extension on the output must be taken as the same kind as .BRD.
  out = run_tool("copy DOCK.BRD out/dock2.brd");
  EXPECT_EQ(out.status, 0) << out.output;
  EXPECT_EQ(read_bytes("out/dock2.brd"), entry);
}

// A world whose title board fills 65500 bytes in runs of 256 cells is
// copied byte for byte, as a world and as a board file.
TEST_F(MyrtoolTest, CopyKeepsABoardOfRunsOf256AtTheSizeLimit) {
  std::vector<uint8_t> world = fixtures::long_run_world_bytes();
  write_bytes("LONG.MYR", world);
  // The slice keeps the 2-byte length in front of the packed bytes, since a board file starts with
  // it.
  std::vector<uint8_t> entry(world.begin() + 512, world.begin() + 512 + 2 + kMaxPackedBoardSize);
  write_bytes("LONG.BRD", entry);
  for (const char* name : {"LONG.MYR", "LONG.BRD"}) {
    SCOPED_TRACE(name);
    // Skipping the four letters of "LONG" keeps the extension, so LONG.BRD becomes COPY.BRD. Copy
    // refuses an output of another kind.
    std::string copy = std::string("COPY") + (name + 4);
    Outcome out = run_tool(std::string("copy ") + name + " " + copy);
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_EQ(read_bytes(copy), read_bytes(name));
  }
}

TEST_F(MyrtoolTest, LinksNamingNoActorAreCopiedAsStoredAndCheckWarnsOfThem) {
  // Board 1 is still the open one from SetUp and has actors 0 to 2, so 9 is past the end of the
  // table and -7 lies below it. Both must survive as stored.
  board.actors[1].link_a = 9;
  board.actors[2].link_b = -7;
  save_world("LINKS", ".MYR");
  std::vector<uint8_t> stored = read_bytes("LINKS.MYR");
  Outcome out = run_tool("copy LINKS.MYR COPY.MYR");
  EXPECT_EQ(out.status, 0) << out.output;
  EXPECT_EQ(out.output, "");
  EXPECT_EQ(read_bytes("COPY.MYR"), stored) << "the links are not rewritten";
  out = run_tool("check LINKS.MYR");
  EXPECT_EQ(out.status, 0) << out.output;
  EXPECT_EQ(out.output,
            "LINKS.MYR: warning: board 1: actor 1 has a link to 9, which names no actor (kept as stored)\n"
            "LINKS.MYR: warning: board 1: actor 2 has a link to -7, which names no actor (kept as stored)\n"
            "LINKS.MYR: ok\n");
}

// Board 0 of the file is damaged (board 1 is the one the world opens): the
// copy holds it mended, passes the check, and standard error says so.
TEST_F(MyrtoolTest, CopyMendsEveryDamagedBoardAndSaysWhich) {
  std::vector<uint8_t> damaged = whole;
  // An actor record takes 33 bytes, and the player's is the last thing in board 0, so it starts 33
  // bytes before that board's end.
  size_t player = 512 + 2 + board_store.sizes[0] - 33;  // board 0 holds only its player
  // Together the two bytes are 0xFFFB in little-endian order, or -5 as a signed 16-bit number. The
  // tool reads this as a program shared with another actor, and the player, being actor 0, has no
  // earlier actor to share with.
  damaged[player + 23] = 0xFB;
  damaged[player + 24] = 0xFF;
  write_bytes("DAMAGED.MYR", damaged);
  Outcome out = run_tool("copy DAMAGED.MYR COPY.MYR");
  EXPECT_EQ(out.status, 0) << out.output;
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // The rest of the message is left open.
  EXPECT_EQ(out.output.rfind("myrtool: DAMAGED.MYR: board 0 mended: a shared program names no earlier actor", 0), 0u)
      << out.output;
  EXPECT_EQ(line_count(out.output), 1) << out.output;
  // Comparing the whole output shows that the mended copy draws no warning either.
  EXPECT_EQ(run_tool("check COPY.MYR").output, "COPY.MYR: ok\n");
}

// The arguments cover a world copied to a board file's name, missing inputs of both kinds, and an
// extension that is neither kind. Each must fail with one line and leave no output behind.
TEST_F(MyrtoolTest, CopyRefusesMixedKindsAndMissingFiles) {
  for (const char* arguments : {"copy HARBOR.MYR X.BRD", "copy NOWHERE.MYR X.MYR", "info NOWHERE.MYR",
                                "info NOTES.TXT", "check NOWHERE.BRD"}) {
    SCOPED_TRACE(arguments);
    Outcome out = run_tool(arguments);
    EXPECT_NE(out.status, 0);
    EXPECT_EQ(line_count(out.output), 1) << out.output;
  }
  EXPECT_FALSE(std::filesystem::exists("X.MYR"));
  EXPECT_FALSE(std::filesystem::exists("X.BRD"));
}

TEST_F(MyrtoolTest, CheckSaysWhatIsWrongAndWhere) {
  EXPECT_EQ(run_tool("check HARBOR.MYR").output, "HARBOR.MYR: ok\n");
  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;
    std::vector<std::string> says;  // one line of output each, in this order
  };
  std::vector<uint8_t> newer = whole, many = whole, cut = whole, extra = whole, twice = whole;
  // The marker is a 16-bit little-endian number whose high byte is already 0xFF, so this low byte
  // makes it 0xFFFE, or -2.
  newer[0] = 0xFE;
  // The last board's number is stored low byte first at offset 2: 0x2C and 0x01 give 0x012C, or
  // 300.
  many[2] = 0x2C;  // last board 300
  many[3] = 0x01;
  cut.resize(whole.size() - 10);
  extra.push_back(0);
  // The header's current board is at offset 17, the offset the report must name. With the extra
  // byte at the end this file has two faults, which shows that check goes on after the first one
  // it finds.
  twice[4 + 13] = 9;  // the header's current board, not in the world
  twice.push_back(0);
  const std::string end = std::to_string(whole.size());
  Case cases[] = {
      {"short", std::vector<uint8_t>(whole.begin(), whole.begin() + 100), {"offset 100: "}},
      {"newer", newer, {"offset 0: format marker -2: a newer format"}},
      {"many", many, {"offset 2: "}},
      // A board cut short inside its actors: where the file ends, then what that cut off.
      {"cut",
       cut,
       {"offset " + std::to_string(whole.size() - 10) + ": board 1: the file ends inside the board",
        ": board 1: the actor table ends early"}},
      {"extra", extra, {"offset " + end + ": 1 bytes follow the last board"}},
      {"two faults", twice, {"offset 17: current board 9", "offset " + end + ": 1 bytes follow the last board"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_bytes("BAD.MYR", c.bytes);
    Outcome out = run_tool("check BAD.MYR");
    EXPECT_EQ(out.status, 1);
    // This stops the test at once on a wrong count, because the loop below pairs each expected
    // text with one line and would run past the output if lines were missing.
    ASSERT_EQ(line_count(out.output), static_cast<int>(c.says.size())) << out.output;
    size_t line_start = 0;
    for (const std::string& says : c.says) {
      size_t line_end = out.output.find('\n', line_start);
      std::string line = out.output.substr(line_start, line_end - line_start);
      // The start of the line is checked apart from the expected text, so a case may leave the
      // offset open, as the second line of "cut" does.
      EXPECT_EQ(line.rfind("myrtool: BAD.MYR: offset ", 0), 0u) << line;
      EXPECT_NE(line.find(says), std::string::npos) << line;
      line_start = line_end + 1;
    }
  }
}

TEST_F(MyrtoolTest, AFileThatIsNoWorldSaysSo) {
  std::vector<uint8_t> picture = {0xFF, 0xD8, 0xFF, 0xE0, 'J', 'F', 'I', 'F'};  // a photograph
  std::vector<uint8_t> packed = {0x1F, 0x8B, 0x08, 0x00};                         // a compressed file
  std::vector<uint8_t> text = {0xEF, 0xBB, 0xBF, 'H', 'e', 'l', 'l', 'o'};       // text with a byte-order mark
  std::vector<uint8_t> program = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0};               // a program
  for (std::vector<uint8_t>* bytes : {&picture, &packed, &text, &program}) {
    // Padding to 2000 bytes makes each file longer than the 512-byte header, so it can't be
    // refused merely for being short. The first bytes have to give it away.
    bytes->resize(2000, 0x20);
    write_bytes("ODD.MYR", *bytes);
    for (const char* command : {"check", "info"}) {
      SCOPED_TRACE(std::string(command) + " " + std::to_string((*bytes)[0]));
      Outcome out = run_tool(std::string(command) + " ODD.MYR");
      EXPECT_EQ(out.status, 1);
      EXPECT_EQ(out.output, "myrtool: ODD.MYR: offset 0: not a world file\n");
    }
  }
}

TEST_F(MyrtoolTest, FileErrorsAreInTheSystemsWords) {
  std::filesystem::create_directory("locked");
  write_bytes("locked/SHUT.MYR", whole);
  // Only the file loses its permissions. Its folder can still be searched, so the error is
  // "Permission denied" and not a missing file.
  std::filesystem::permissions("locked/SHUT.MYR", std::filesystem::perms::none);
  // A privileged user can read the file whatever its permission bits say. The locked case can't
  // fail for such a user and is passed over below.
  bool root = std::filesystem::exists("locked/SHUT.MYR") && ::access("locked/SHUT.MYR", R_OK) == 0;
  struct Case {
    const char* arguments;
    const char* says;
  };
  const Case cases[] = {
      {"info NOWHERE.MYR", "myrtool: cannot open NOWHERE.MYR: No such file or directory\n"},
      {"check NOWHERE.BRD", "myrtool: cannot open NOWHERE.BRD: No such file or directory\n"},
      {"copy NOWHERE.MYR X.MYR", "myrtool: cannot open NOWHERE.MYR: No such file or directory\n"},
      {"info locked/SHUT.MYR", "myrtool: cannot open locked/SHUT.MYR: Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    if (root && std::string(c.arguments).find("locked") != std::string::npos) continue;
    Outcome out = run_tool(c.arguments);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.output, c.says);
  }
}

// A world that cannot be loaded at all is refused by the commands that load
// it in the very words check uses for it, though they look at its first
// block alone.
TEST_F(MyrtoolTest, AWorldThatCannotLoadIsRefusedAsCheckWordsIt) {
  std::vector<uint8_t> newer = whole, many = whole, picture = whole;
  newer[0] = 0xFE;  // a marker below -1
  many[2] = 0x2C;   // last board 300
  many[3] = 0x01;
  picture[0] = 0xFF;  // a photograph's first bytes
  picture[1] = 0xD8;
  // Neither of these reaches the end of the 512-byte header; the empty one has no marker at all.
  std::vector<uint8_t> short_head(whole.begin(), whole.begin() + 300), empty;
  for (const std::vector<uint8_t>* bytes : {&newer, &many, &picture, &short_head, &empty}) {
    write_bytes("BAD.MYR", *bytes);
    Outcome check = run_tool("check BAD.MYR");
    SCOPED_TRACE(check.output);
    // The check's output is the expected text for the other commands, so it must first be a real
    // refusal.
    ASSERT_EQ(check.status, 1);
    for (const char* command : {"copy BAD.MYR OUT.MYR", "info BAD.MYR", "export BAD.MYR -o OUT.JSON"}) {
      SCOPED_TRACE(command);
      Outcome out = run_tool(command);
      EXPECT_EQ(out.status, 1);
      // All the commands are given the same file name, so the messages can be compared whole, name
      // included.
      EXPECT_EQ(out.output, check.output);
    }
  }
  EXPECT_FALSE(std::filesystem::exists("OUT.MYR"));
}

TEST_F(MyrtoolTest, InfoOfAFileTheEditorRefusesFailsInOneLine) {
  std::vector<uint8_t> newer = whole;
  newer[0] = 0xFE;
  write_bytes("NEWER.MYR", newer);
  Outcome out = run_tool("info NEWER.MYR");
  EXPECT_NE(out.status, 0);
  EXPECT_EQ(line_count(out.output), 1) << out.output;
}

TEST_F(MyrtoolTest, ExitStatusSaysWhetherTheFileCouldBeUsed) {
  std::vector<uint8_t> newer = whole, many = whole;
  newer[0] = 0xFE;
  many[2] = 0x2C;  // last board 300
  many[3] = 0x01;
  std::vector<uint8_t> cut(whole.begin(), whole.end() - 10);
  std::vector<uint8_t> short_head(whole.begin(), whole.begin() + 100);
  std::vector<uint8_t> entry(whole.begin() + 512 + 2 + board_store.sizes[0], whole.end());
  // The length in front still promises the full board, but ten bytes of it are gone.
  std::vector<uint8_t> cut_entry(entry.begin(), entry.end() - 10);
  // The length reads 0xFFFF, or 65535, while only three bytes follow it.
  std::vector<uint8_t> large_entry = {0xFF, 0xFF, 1, 2, 3};
  struct Case {
    const char* arguments;
    const char* file;
    const std::vector<uint8_t>* bytes;
    int status;  // 0 done, 1 the file could not be used, 2 usage
    // The default suits the refusals that take one line. Checking the cut world needs 2: one line
    // for where the file ends and one for the actor table that this cuts off.
    int lines = 1;  // of what it says, when the status is 1
  } cases[] = {
      {"info MISSING.MYR", nullptr, nullptr, 1},
      {"copy MISSING.BRD OUT.BRD", nullptr, nullptr, 1},
      {"info NEWER.MYR", "NEWER.MYR", &newer, 1},
      {"info MANY.MYR", "MANY.MYR", &many, 1},
      {"info SHORT.MYR", "SHORT.MYR", &short_head, 1},
      // A world whose last board is cut short opens with what is there, as
      // in the editor; the check still says what is wrong.
      {"info CUT.MYR", "CUT.MYR", &cut, 0},
      {"check CUT.MYR", "CUT.MYR", &cut, 1, 2},
      // A board file is taken whole or not at all, as the editor's import does.
      {"info CUT.BRD", "CUT.BRD", &cut_entry, 1},
      {"copy LARGE.BRD OUT.BRD", "LARGE.BRD", &large_entry, 1},
      {"copy HARBOR.MYR nowhere/OUT.MYR", nullptr, nullptr, 1},
      {"copy HARBOR.MYR", nullptr, nullptr, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Cases without bytes rely on a file that is missing or on HARBOR.MYR from SetUp.
    if (c.bytes) write_bytes(c.file, *c.bytes);
    Outcome out = run_tool(c.arguments);
    EXPECT_EQ(out.status, c.status) << out.output;
    if (c.status == 1) {
      EXPECT_EQ(line_count(out.output), c.lines) << out.output;
    }
  }
  // Both copies to OUT.BRD failed, one for a missing input and one for an oversized length, and
  // neither may leave a file.
  EXPECT_FALSE(std::filesystem::exists("OUT.BRD"));
}

TEST_F(MyrtoolTest, APipeIsRefusedWithAMessageInsteadOfWaiting) {
  // Opening a pipe normally blocks until something opens its other end, and nothing here does. A
  // tool that simply opened it would hang the test.
  ASSERT_EQ(mkfifo("PIPE.MYR", 0644), 0);
  ASSERT_EQ(mkfifo("PIPE.HLP", 0644), 0);
  // The pipe stands as input to four commands and once as the output of a copy, since writing to
  // one would wait just as reading does.
  for (const char* arguments : {"info PIPE.MYR", "check PIPE.MYR", "copy PIPE.MYR OUT.MYR", "copy HARBOR.MYR PIPE.MYR",
                                "dat OUT.DAT PIPE.HLP"}) {
    SCOPED_TRACE(arguments);
    Outcome out = run_tool(arguments);
    EXPECT_EQ(out.status, 1) << out.output;
    EXPECT_NE(out.output.find("PIPE."), std::string::npos) << out.output;
    EXPECT_NE(out.output.find("not a regular file"), std::string::npos) << out.output;
  }
  EXPECT_FALSE(std::filesystem::exists("OUT.MYR"));
}

}  // namespace

namespace {

// What myrtool answers about itself, on which stream and with which status,
// before any file is looked at.
TEST(MyrtoolHelp, UsageHelpAndVersionAnswerOnTheirStreams) {
  if (!std::filesystem::exists(kToolPath)) GTEST_SKIP() << "myrtool is not built";
  const char* const commands[] = {"info", "copy", "check", "dat", "render", "export", "import", "diff"};
  struct Case {
    std::string arguments;
    int status;
    std::string output_starts;  // standard output, or "" when it must stay empty
    std::string error_starts;   // standard error, or "" when it must stay empty
  };
  std::vector<Case> cases = {
      {"", 2, "", "usage: myrtool COMMAND"},
      {"--help", 0, "usage: myrtool COMMAND", ""},
      {"-h", 0, "usage: myrtool COMMAND", ""},
      {"--version", 0, "myrtool 4.17\n", ""},
      {"bogus", 2, "", "myrtool: unknown command 'bogus' (try 'myrtool --help')\n"},
      {"info", 2, "", "myrtool info: wants FILE (try 'myrtool info --help')\n"},
      {"copy ONE.MYR", 2, "", "myrtool copy: wants IN OUT"},
      {"check A.MYR B.MYR", 2, "", "myrtool check: wants FILE"},
      {"copy A.MYR --help", 0, "usage: myrtool copy IN OUT\n", ""},
  };
  // The space after the command's name makes sure the usage goes on to its arguments and that the
  // name is matched whole.
  for (const char* command : commands) cases.push_back({std::string(command) + " --help", 0, "usage: myrtool " + std::string(command) + " ", ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // A fresh folder for each case lets the last check show that this very call wrote nothing.
    TempDirectory directory;
    ToolOutcome output = run_tool(c.arguments, "2>/dev/null");
    ToolOutcome both = run_tool(c.arguments);
    EXPECT_EQ(output.status, c.status);
    // With standard error discarded in the first run and joined in the second, cutting off the
    // first run's length leaves standard error. This works because each case expects one stream to
    // be empty: for "bogus" nothing is cut, for "--help" everything is.
    std::string error = both.output.substr(output.output.size());
    EXPECT_EQ(output.output.rfind(c.output_starts, 0), 0u) << output.output;
    // An empty expected start matches any text, so whether the stream is empty has to be compared
    // separately.
    EXPECT_EQ(output.output.empty(), c.output_starts.empty()) << output.output;
    EXPECT_EQ(error.rfind(c.error_starts, 0), 0u) << error;
    EXPECT_EQ(error.empty(), c.error_starts.empty()) << error;
    // A call without arguments prints the full usage, which runs over several lines, so it is
    // exempt from the one-line rule.
    if (c.status == 2 && !c.arguments.empty()) {
      EXPECT_EQ(line_count(error), 1) << error;
    }
    EXPECT_TRUE(directory_names().empty()) << "nothing is written";
  }
  // The usage lists every command, and so does --help.
  std::string usage = run_tool("--help").output;
  // The line break and two spaces in front find the command at the start of its own entry, not
  // where the text happens to mention it.
  for (const char* command : commands) EXPECT_NE(usage.find(std::string("\n  ") + command + " "), std::string::npos) << command;
}

}  // namespace

namespace {

// The connections are warned of one line each, naming the boards, and the
// world is still sound; a world whose exits pair up gets no warning.
TEST(MyrtoolCheckLinksTest, WarnsOfHowTheBoardsConnect) {
  if (!std::filesystem::exists(kToolPath)) GTEST_SKIP() << "myrtool is not built";
  TempDirectory directory;
  ScreenTest test;
  make_linked_world();
  save_world("ROOMS", ".MYR");
  Outcome out = run_tool("check ROOMS.MYR");
  // Warnings alone don't change the exit status.
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.output,
            "ROOMS.MYR: warning: board 2: the exit north to board 5 is one-way: the exit south of board 5 leads "
            "nowhere\n"
            "ROOMS.MYR: warning: board 3: a passage leads to board 9, which does not exist\n"
            "ROOMS.MYR: warning: board 6: the exit east leads to board 12, which does not exist\n"
            "ROOMS.MYR: warning: board 7 is unreachable: no exit or passage leads to it from the title board or the "
            "starting board (board 1)\n"
            "ROOMS.MYR: ok\n");

  // Clearing the settings takes away these boards' exits, among them the one from board 6 to the
  // missing board 12.
  for (int n : {5, 6, 7}) {
    change_board(static_cast<int16_t>(n));
    board.settings = BoardSettings{};
  }
  change_board(5);
  // This answers board 2's exit north to board 5, so the pair leads both ways.
  board.settings.exit_south = 2;
  change_board(3);
  // The count is read once, before removals shrink it, and the loop stops at 1 so that the player,
  // actor 0, stays.
  for (int index = board.actor_count; index >= 1; --index) remove_actor(static_cast<int16_t>(index));
  board.cells[10][5] = board.cells[20][5] = Cell{};
  // The new passages replace the one to the missing board 9. The second gives board 7 a way in,
  // and the first does so for board 6, whose own exits are now gone.
  place_passage(10, 5, 6);
  place_passage(20, 5, 7);
  // The world opens on the board that is current when it is saved, so board 1 is made the starting
  // board again. Leaving board 3 also puts its changes into the store.
  change_board(1);
  save_world("PAIRED", ".MYR");
  EXPECT_EQ(run_tool("check PAIRED.MYR").output, "PAIRED.MYR: ok\n");
}

}  // namespace
