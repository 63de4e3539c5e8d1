// File lists and the world prompts, run on the headless screen over a
// temporary directory of real files.
#include "panels/file_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "editor/editor_state.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/video.h"
#include "support/harness.h"
#include "support/temp_directory.h"
#include "view/text_panel.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

// The unnamed stream closes at the end of the statement, so the bytes are on disk before the next
// line of a test runs. Binary mode writes them unchanged.
void write_file(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so a check for text inside it fails
// rather than throws.
std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FileListsTest : public testing::Test {
 protected:
  // The count of writes to fail outlives a test, so it is cleared here. Otherwise a failure armed
  // by one test and not used up could strike the next one.
  void SetUp() override { files_fail_next_writes(0); }
  ScreenTest test;
  TempDirectory directory;

  // Plays the keys the test has already queued on `test.script` against one list. `remembered`
  // goes in as the line to open on and comes back as the line chosen. The name starts as "unset",
  // so an empty result must have come from choose_file.
  std::string choose(int& remembered) {
    ChosenFile chosen{"unset", ""};
    EXPECT_EQ(test.run([&] { chosen = choose_file("MYR Worlds", ".MYR", remembered); }), RunEnd::kReturned)
        << screen_dump();
    return chosen.name;
  }
};

TEST_F(FileListsTest, FileExistsOnlyForReadableFiles) {
  write_file("THERE.TXT", "x");
  EXPECT_TRUE(file_exists("THERE.TXT"));
  // The file is stored in capitals, so this passes only when the lookup ignores case.
  EXPECT_TRUE(file_exists("there.txt"));
  EXPECT_FALSE(file_exists("GONE.TXT"));
  EXPECT_EQ(io_result, 0) << "the failed open leaves no error behind";
}

// The files are written out of order, and beside them stand a file with another extension and a
// directory with the right one. Only the two .MYR files may be listed, sorted and without their
// extension.
TEST_F(FileListsTest, ListShowsMatchingNamesInOrderThenExit) {
  write_file("HARBOR.MYR", "h");
  write_file("CITY.MYR", "c");
  write_file("NOTES.TXT", "n");
  std::filesystem::create_directory("CAVE.MYR");
  int remembered = 1;
  // The checks run inside the script because the list is on the screen only while it waits for a
  // key.
  test.script.then([] {
        // Line 1 on the middle row, the others below it.
        EXPECT_EQ(screen_text(9, 13, 4), "CITY");
        EXPECT_EQ(screen_text(9, 14, 6), "HARBOR");
        EXPECT_EQ(screen_text(9, 15, 4), "Exit");
        EXPECT_EQ(screen_text(7, 16, 45), row_end) << "nothing else is listed";
      })
      .key(KEY_DOWN)
      .key(KEY_ENTER);
  EXPECT_EQ(choose(remembered), "HARBOR");
  EXPECT_EQ(remembered, 2);
  EXPECT_FALSE(panel_cancelled);
}

// Needs a file system that keeps town.myr and TOWN.MYR apart. Capitals sort before small letters,
// so the lines are the F name, TOWN, town and Exit, and two Downs reach town. A listed L name
// would stand between F and TOWN and shift both.
TEST_F(FileListsTest, NamesDifferingInCaseAreEachTheirOwnFileAndLongNamesAreNotListed) {
  write_file("town.myr", "lower");
  write_file("TOWN.MYR", "upper");
  write_file(std::string(51, 'L') + ".MYR", "long");
  write_file(std::string(50, 'F') + ".MYR", "fits");
  int remembered = 1;
  std::string listed;
  // Takes 40 columns of the 50-letter name and six of each other name, which is why the expected
  // TOWN and town carry two spaces of padding.
  test.script.then([&] { listed = screen_text(9, 13, 40) + "|" + screen_text(9, 14, 6) + "|" + screen_text(9, 15, 6); })
      .key(KEY_DOWN)
      .key(KEY_DOWN)
      .key(KEY_ENTER);
  // Calls choose_file directly because choose() hands back only the name, and the extension is
  // checked here too.
  ChosenFile chosen;
  ASSERT_EQ(test.run([&] { chosen = choose_file("MYR Worlds", ".MYR", remembered); }), RunEnd::kReturned);
  EXPECT_EQ(listed, std::string(40, 'F') + "|TOWN  |town  ") << "the 51-letter name is left out";
  EXPECT_EQ(chosen.name, "town");
  EXPECT_EQ(chosen.extension, ".myr") << "the extension as stored";
}

// The list holds TOWN, town and Exit, so one Down picks the small-letter file. TOWN.MYR holds just
// the word "upper", which makes a save that lands in the wrong file easy to see.
TEST_F(FileListsTest, AWorldLoadedFromAListIsSavedBackToThatFile) {
  board.name.assign("Lower");
  ASSERT_TRUE(save_world("SOURCE", ".MYR"));
  // Renaming puts a real saved world behind the small-letter name and extension.
  std::filesystem::rename("SOURCE.MYR", "town.myr");
  write_file("TOWN.MYR", "upper");
  test.script.key(KEY_DOWN).key(KEY_ENTER);
  ASSERT_EQ(test.run([] { prompt_load_world(); }), RunEnd::kReturned) << screen_dump();
  EXPECT_EQ(board.name.str(), "Lower");
  board.name.assign("Changed");
  // Enter alone accepts the name already in the field, the one the load left in world_file_name.
  test.script.key(KEY_ENTER);
  bool saved = false;
  ASSERT_EQ(test.run([&] { saved = prompt_save_world("Save world:", world_file_name); }), RunEnd::kReturned);
  EXPECT_TRUE(saved);
  EXPECT_EQ(read_file("TOWN.MYR"), "upper");
  EXPECT_NE(read_file("town.myr").find("Changed"), std::string::npos);
}

TEST_F(FileListsTest, ExitAndEscReturnNothingAndKeepThePosition) {
  write_file("HARBOR.MYR", "h");
  int remembered = 1;
  test.script.key(KEY_DOWN).key(KEY_ENTER);
  EXPECT_EQ(choose(remembered), "");
  EXPECT_FALSE(panel_cancelled);
  EXPECT_EQ(remembered, 1);

  test.script.key(KEY_DOWN).key(KEY_ESCAPE);
  EXPECT_EQ(choose(remembered), "");
  EXPECT_TRUE(panel_cancelled);
  // The list uses up its Esc, so the code that opened it does not see the key again. The save
  // prompt differs and leaves KEY_ESCAPE in place.
  EXPECT_EQ(input.key, 0);
  EXPECT_EQ(remembered, 1);
}

TEST_F(FileListsTest, ListReopensOnTheRememberedLineOrOnExitWhenShorter) {
  for (const char* name : {"A.MYR", "B.MYR", "C.MYR", "D.MYR"}) write_file(name, "w");
  int remembered = 1;
  test.script.key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER);
  EXPECT_EQ(choose(remembered), "C");
  EXPECT_EQ(remembered, 3);

  test.script.key(KEY_ENTER);  // straight away: the third line again
  EXPECT_EQ(choose(remembered), "C");

  std::filesystem::remove("C.MYR");
  std::filesystem::remove("D.MYR");
  test.script.then([] { EXPECT_EQ(screen_text(9, 13, 4), "Exit"); }).key(KEY_ENTER);
  EXPECT_EQ(choose(remembered), "");
  // Leaving by Exit stores nothing, so the old 3 is still there.
  EXPECT_EQ(remembered, 3);
}

// The typed name is turned to capitals, and that form goes to the caller's field, the world header
// and the file. The extension is added by the prompt.
TEST_F(FileListsTest, SavingAsForestNamesTheWorldAndWritesTheFile) {
  TextField<50> file_name;
  bool saved = false;
  test.script.type("forest").key(KEY_ENTER);
  ASSERT_EQ(test.run([&] { saved = prompt_save_world("Save world:", file_name); }), RunEnd::kReturned);
  EXPECT_TRUE(saved);
  EXPECT_EQ(file_name.str(), "FOREST");
  EXPECT_EQ(world_header.world_name.str(), "FOREST");
  EXPECT_TRUE(file_exists("FOREST.MYR"));
}

// `saved` starts true so that the false must come from the prompt. The typed letters reach the
// field only on Enter, so after Esc it still holds HARBOR and no file exists under either name.
TEST_F(FileListsTest, EscAtTheSavePromptSavesNothing) {
  TextField<50> file_name;
  file_name.assign("HARBOR");
  bool saved = true;
  test.script.type("forest").key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { saved = prompt_save_world("Save world:", file_name); }), RunEnd::kReturned);
  EXPECT_FALSE(saved);
  EXPECT_EQ(input.key, KEY_ESCAPE);
  EXPECT_EQ(file_name.str(), "HARBOR");
  EXPECT_FALSE(file_exists("FOREST.MYR"));
  EXPECT_FALSE(file_exists("HARBOR.MYR"));
}

TEST_F(FileListsTest, FailedSaveShowsTheErrorBoxAndSaysSo) {
  TextField<50> file_name;
  bool saved = true;
  // Arms a single failure, which the save uses up. The last Enter in the script answers the error
  // box, without which the prompt would not return.
  files_fail_next_writes(1);
  test.script.type("forest").key(KEY_ENTER)
      .then([] { EXPECT_NE(screen_dump().find("DOS Error"), std::string::npos) << screen_dump(); })
      .key(KEY_ENTER);
  ASSERT_EQ(test.run([&] { saved = prompt_save_world("Save world:", file_name); }), RunEnd::kReturned);
  EXPECT_FALSE(saved);
  EXPECT_FALSE(file_exists("FOREST.MYR"));
}

TEST_F(FileListsTest, LoadingAChosenWorldOpensIt) {
  board.name.assign("Saved title");
  ASSERT_TRUE(save_world("HARBOR", ".MYR"));
  // Wipes the title from memory, so finding it again proves it was read from the file.
  new_world();
  bool loaded = false;
  test.script.key(KEY_ENTER);
  ASSERT_EQ(test.run([&] { loaded = prompt_load_world(); }), RunEnd::kReturned);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(board.name.str(), "Saved title");
  EXPECT_EQ(world_file_name.str(), "HARBOR");
  EXPECT_EQ(worlds_list_position, 1);
  EXPECT_NE(io_buffer.data, nullptr) << "the scratch buffer is back";
  EXPECT_EQ(screen_text(0, 0, 1), "\xDB");
  EXPECT_EQ(screen_attr(59, 24), 0x44) << "the board area is filled";
}

TEST_F(FileListsTest, FailedLoadLeavesABlankWorld) {
  // A first number below -1 is a newer format: refused after the old world
  // is already gone.
  write_file("NEWER.MYR", std::string("\xFE\xFF", 2) + std::string(510, '\0'));
  // This title must be gone afterwards. A refused file does not bring the old world back but
  // leaves a new one with board 0 alone.
  board.name.assign("Old title");
  bool loaded = true;
  test.script.key(KEY_ENTER);
  ASSERT_EQ(test.run([&] { loaded = prompt_load_world(); }), RunEnd::kReturned);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(board.name.str(), "Title screen");
  EXPECT_EQ(board_store.last_board, 0);
  EXPECT_EQ(screen_attr(30, 12), 0x44);
}

// The intact round guards against a notice that appears on every load, the damaged one against a
// notice that never does.
TEST_F(FileListsTest, DamagedWorldOpensMendedAndSaysSo) {
  struct DamageCase {
    const char* what;
    bool damaged;
  };
  for (DamageCase c : {DamageCase{"intact", false}, DamageCase{"damaged", true}}) {
    new_world();
    ASSERT_TRUE(save_world("CASTLE", ".MYR"));
    if (c.damaged) {
      // The player's record ends the file: make its program a share of an
      // actor that does not exist.
      std::string bytes = read_file("CASTLE.MYR");
      // The player's record is the last 33 bytes. Its bytes 23 and 24 become FB FF, which is -5 as
      // a signed 16-bit number with the low byte first. Mending must turn that length into 0.
      bytes[bytes.size() - 33 + 23] = static_cast<char>(0xFB);
      bytes[bytes.size() - 33 + 24] = static_cast<char>(0xFF);
      write_file("CASTLE.MYR", bytes);
    }
    // Clears what the round before drew, so a notice found below belongs to this load.
    screen_clear(0x07);
    bool loaded = false;
    test.script.key(KEY_ENTER);
    ASSERT_EQ(test.run([&] { loaded = prompt_load_world(); }), RunEnd::kReturned) << c.what;
    EXPECT_TRUE(loaded) << c.what;
    EXPECT_EQ(screen_text(63, 4, 14) == "Damaged boards", c.damaged) << c.what << "\n" << screen_dump();
    EXPECT_EQ(board.actors[0].program_length, 0) << c.what;
  }
}

// Board 1 is damaged and board 0 opens: the board that is not opened is
// mended too, so saving writes what the notice says.
TEST_F(FileListsTest, EveryDamagedBoardIsSavedMended) {
  // Raises the highest board number first, so that board 1 exists before it is opened and named.
  board_store.last_board = 1;
  change_board(1);
  board.name.assign("Cellar");
  // Going back to board 0 before saving makes it the board that opens on loading, which leaves
  // board 1 packed in the store.
  change_board(0);
  ASSERT_TRUE(save_world("CASTLE", ".MYR"));
  // Board 1 ends the file with its player's record: its program becomes a
  // share of an actor that does not exist.
  std::string bytes = read_file("CASTLE.MYR");
  bytes[bytes.size() - 33 + 23] = static_cast<char>(0xFB);
  bytes[bytes.size() - 33 + 24] = static_cast<char>(0xFF);
  write_file("CASTLE.MYR", bytes);
  new_world();
  test.script.key(KEY_ENTER);
  ASSERT_EQ(test.run([] { prompt_load_world(); }), RunEnd::kReturned);
  EXPECT_EQ(screen_text(63, 4, 14), "Damaged boards") << screen_dump();
  EXPECT_EQ(world_header.current_board, 0);
  ASSERT_TRUE(save_world("BACK", ".MYR"));
  ASSERT_TRUE(load_world("BACK", ".MYR"));
  // Copies board 1 out of the store and unpacks it directly, before change_board touches it. The
  // check therefore sees the bytes as they were saved.
  std::vector<uint8_t> stored(board_store.sizes[1]);
  block_load(board_store.blocks[1], stored.data(), board_store.sizes[1]);
  EXPECT_TRUE(unpack_board_bytes(stored.data(), static_cast<uint32_t>(stored.size())).ok())
      << "board 1 was saved as it was read";
  change_board(1);
  EXPECT_EQ(board.name.str(), "Cellar");
  EXPECT_EQ(board.actors[0].program_length, 0);
}

// The old title survives because the list is answered before the current world is given up. A
// refused file, in contrast, costs the old world.
TEST_F(FileListsTest, NothingChosenLeavesTheWorld) {
  board.name.assign("Old title");
  bool loaded = true;
  test.script.key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { loaded = prompt_load_world(); }), RunEnd::kReturned);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(board.name.str(), "Old title");
}

// ---- the editor's L, S and "Save first? " ---------------------------------------------

bool asks_save_first() { return screen_text(63, 5, 12) == "Save first? "; }

// Plots one square beside the player, so the world has a change to save.
void change_the_world(Script& script) { script.key(KEY_RIGHT).key(' '); }

// The script holds no quit key, so the editor is still waiting when the keys run out and the run
// ends as kScriptEnded.
TEST_F(FileListsTest, FailedLoadFromTheEditorShowsTheBlankWorldItLeaves) {
  write_file("NEWER.MYR", std::string("\xFE\xFF", 2) + std::string(510, '\0'));
  title_first_board(test.script);
  test.script.type("l").key(KEY_ENTER).then([] {
    EXPECT_EQ(screen_text(29, 11, 1), "\x02") << "the new world's player, not the dissolve";
    EXPECT_NE(screen_attr(10, 10), 0x44) << screen_dump();
    EXPECT_TRUE(editing_catalog);
  });
  EXPECT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

// Nothing follows the q in the script. If the editor asked about saving, it would wait for a key
// that never comes and the run would end as kScriptEnded instead of kReturned.
TEST_F(FileListsTest, SavingWithSClearsTheChangeSoQuitAsksNothing) {
  title_first_board(test.script);
  change_the_world(test.script);
  test.script.type("s").type("forest").key(KEY_ENTER).key('q');
  ASSERT_EQ(run_editor(test), RunEnd::kReturned) << screen_dump();
  EXPECT_TRUE(file_exists("FOREST.MYR"));
  EXPECT_EQ(world_header.world_name.str(), "FOREST");
}

TEST_F(FileListsTest, FailedSaveWithSKeepsTheChangeAndQuitStillAsks) {
  title_first_board(test.script);
  change_the_world(test.script);
  // Armed from inside the script, so a write made by the steps before it cannot use up the
  // failure.
  test.script.then([] { files_fail_next_writes(1); })
      .type("s")
      .type("forest")
      .key(KEY_ENTER)
      .then([] { EXPECT_NE(screen_dump().find("DOS Error"), std::string::npos) << screen_dump(); })
      .key(KEY_ENTER)  // closes the error box
      .then([] { EXPECT_TRUE(world_changed) << "nothing was saved"; })
      .key('q')
      .then([] { EXPECT_TRUE(asks_save_first()) << screen_dump(); })
      .key('n');
  ASSERT_EQ(run_editor(test), RunEnd::kReturned);
  EXPECT_FALSE(file_exists("FOREST.MYR"));
}

// After y the name is typed as for S. The first Enter submits it and the second answers the error
// box.
TEST_F(FileListsTest, YesToSaveFirstWithAFailingSaveKeepsTheEditorRunning) {
  title_first_board(test.script);
  change_the_world(test.script);
  test.script.then([] { files_fail_next_writes(1); })
      .key('q')
      .key('y')
      .type("forest")
      .key(KEY_ENTER)
      .key(KEY_ENTER);  // closes the error box
  // The quit is cancelled: the editor goes on waiting for keys.
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded) << screen_dump();
  EXPECT_TRUE(world_changed);
  // The request to leave must be withdrawn along with the failed save, or the editor would stop at
  // its next check.
  EXPECT_FALSE(editor.leave_requested);
}

TEST_F(FileListsTest, LoadKeyOpensTheChosenWorld) {
  board.name.assign("Harbor title");
  ASSERT_TRUE(save_world("HARBOR", ".MYR"));
  new_world();
  title_first_board(test.script);
  test.script.type("l").key(KEY_ENTER);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_EQ(board.name.str(), "Harbor title");
  EXPECT_EQ(world_file_name.str(), "HARBOR");
  // The loaded world matches its file, so it counts as unchanged.
  EXPECT_FALSE(world_changed);
}

}  // namespace
