/*
 * Drives the debug command prompt with scripted keys and checks what each command does to the
 * world, the speed, the sound queue and the screen. The two parsing helpers are called directly
 * with plain strings, while the other command tests type the text and Enter and let debug_command
 * run until it returns or the script gives out. Results are read back from globals such as
 * world_header, board, game_speed and world_changed. The fixture sets a starting state once per
 * test, so loops that try several commands reset for themselves what the previous case altered.
 * The last tests cover zapping, both through the command and through zap_cell alone.
 */
#include "panels/debug_command.h"

#include <gtest/gtest.h>

#include "editor/editor_state.h"
#include "panels/help_test_support.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/video.h"
#include "support/harness.h"
#include "world/actors.h"
#include "world/records.h"
#include "world/world.h"

namespace {

using namespace help_test;

// A cleared panel row as read from column 60: the 0xB3 border character, then 19 spaces, 20
// characters in all.
const std::string kClearedRow = "\xB3                   ";

class DebugCommandTest : public ::testing::Test {
 protected:
  DebugCommandTest() {
    start_help();
    // Speed 4 differs from the 3 and 7 that the speed tests expect, so a command that did nothing
    // is noticed.
    game_speed = 4;
    debug_mode = false;
    editor = EditorState{};
  }
  // Types the command and Enter at the prompt and runs it to its end.
  RunEnd run_command(std::string_view command) {
    // An empty command sends Enter alone. The result tells whether debug_command returned by
    // itself; callers that only look at the globals ignore it.
    test.script.type(command).key(KEY_ENTER);
    return test.run(debug_command);
  }
  // Members are built in this order and before the constructor's body, so the directory is in
  // place when start_help runs, and it outlives the screen on the way out.
  WorkingDirectory directory;
  ScreenTest test;
};

TEST(AmountAfter, SkipsOneSeparatorAndReadsTheRestAsAWholeNumber) {
  struct Case {
    std::string_view command;
    int keyword_length;
    int16_t expected;
  };
  // The default passed below is 50 for each case, so an expected 50 means no amount was given,
  // while 0 means there was text that did not read as a number.
  const Case cases[] = {
      {"HEALTH", 6, 50},        // too short: the default
      {"HEALTH ", 6, 50},       // the separator alone is still too short
      {"HEALTH 20", 6, 20},
      {"HEALTH20", 6, 0},       // the 2 is the skipped separator, "0" is read
      {"HEALTH:7", 6, 7},       // any character separates
      {"HEALTH   9", 6, 9},     // leading spaces are skipped
      {"HEALTH -12", 6, -12},
      {"HEALTH +12", 6, 12},
      {"HEALTH $1F", 6, 31},
      {"HEALTH $FFFF", 6, -1},  // hexadecimal fills 16 bits
      {"HEALTH 20X", 6, 0},     // not a number as a whole
      {"HEALTH 20 ", 6, 0},
      {"HEALTH $", 6, 0},
      {"HEALTH -", 6, 0},
      {"HEALTH 40000", 6, 0},   // out of the 16-bit range
      {"HEALTH -32768", 6, -32768},
      {"SPEED 3", 5, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(amount_after(c.command, c.keyword_length, 50), c.expected) << c.command;
  }
}

TEST(KeyColourIndex, NamesTheSevenKeysAfterTheSeparator) {
  struct Case {
    std::string_view command;
    int expected;
  };
  // The index counts from 1, and -1 stands for no match. In KEYSRED the R takes the separator's
  // place, so the colour name is not whole.
  const Case cases[] = {
      {"KEYS BLUE", 1}, {"KEYS RED", 4}, {"KEYS WHITE", 7}, {"KEYS red", 4},
      {"KEYS PINK", -1}, {"KEYS", -1}, {"KEYS ", -1}, {"KEYSRED", -1}, {"KEYS REDS", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(key_colour_index(c.command, 4), c.expected) << c.command;
}

TEST_F(DebugCommandTest, CountersChangeByTheAmountOrTheirDefault) {
  struct Case {
    std::string_view command;
    int16_t WorldHeader::*counter;
    int change;
  };
  // TIME runs opposite to the other counters: the plain form lowers board_time and NOTIME raises
  // it, by 30 when no amount is given. HEALTH20 changes nothing because its amount reads as 0.
  const Case cases[] = {
      {"HEALTH", &WorldHeader::health, 50},    {"health 20", &WorldHeader::health, 20},
      {"NOHEALTH 20", &WorldHeader::health, -20}, {"HEALTH20", &WorldHeader::health, 0},
      {"AMMO", &WorldHeader::ammo, 5},         {"noammo 2", &WorldHeader::ammo, -2},
      {"TORCHES", &WorldHeader::torches, 3},   {"GEMS 100", &WorldHeader::gems, 100},
      {"TIME 60", &WorldHeader::board_time, -60}, {"NOTIME", &WorldHeader::board_time, 30},
  };
  for (const Case& c : cases) {
    new_world();
    WorldHeader before = world_header;
    run_command(c.command);
    EXPECT_EQ(world_header.*c.counter - before.*c.counter, c.change) << c.command;
  }
}

TEST_F(DebugCommandTest, CountersWrapWithoutARangeCheck) {
  // 32767 is the largest int16_t, so adding 1 comes round to -32768 instead of stopping at the
  // top.
  world_header.health = 32767;
  run_command("HEALTH 1");
  EXPECT_EQ(world_header.health, -32768);
}

TEST_F(DebugCommandTest, KeysByColourOrAll) {
  run_command("KEYS RED");
  // Red is colour 4 counting from 1, hence element 3 of the array.
  EXPECT_EQ(world_header.keys, (std::array<uint8_t, 7>{0, 0, 0, 1, 0, 0, 0}));

  run_command("NOKEYS");
  EXPECT_EQ(world_header.keys, (std::array<uint8_t, 7>{}));

  // An unknown colour counts as no colour and gives all seven keys. NOKEYS has just emptied the
  // array, so each 1 comes from this command.
  run_command("KEYS PINK");
  EXPECT_EQ(world_header.keys, (std::array<uint8_t, 7>{1, 1, 1, 1, 1, 1, 1}));
}

TEST_F(DebugCommandTest, FlagsAreSetAndClearedUpperCased) {
  run_command("+secret");
  // find_flag gives -1 for a flag that is not set. The two commands differ in case, so both must
  // be folded to the same name for the second to clear the first.
  EXPECT_GE(find_flag("SECRET"), 1);
  run_command("-Secret");
  EXPECT_EQ(find_flag("SECRET"), -1);
}

TEST_F(DebugCommandTest, SwitchesForDarknessBlinkAndDebugMode) {
  run_command("DARK");
  EXPECT_EQ(board.settings.is_dark, 1);
  run_command("NODARK");
  run_command("DEBUG");
  run_command("NOBLINK");
  EXPECT_EQ(board.settings.is_dark, 0);
  EXPECT_TRUE(debug_mode);
  EXPECT_FALSE(video.blink_enabled);
}

TEST_F(DebugCommandTest, ViewingANameOutsideTheFolderShowsTheErrorBox) {
  for (const char* command : {"?../CHEAT", "?SUB/NOTES.TXT"}) {
    SCOPED_TRACE(command);
    test.script.type(command).key(KEY_ENTER).then([] {
      EXPECT_EQ(screen_text(25, 4, 9), "Error # 3") << screen_dump();
    });
    // This Enter closes the error box; without it the script would run out there and the run would
    // not end as kReturned.
    test.script.key(KEY_ENTER);
    EXPECT_EQ(test.run(debug_command), RunEnd::kReturned) << screen_dump();
  }
}

TEST_F(DebugCommandTest, EqualsRulesNeedTheWholeWord) {
  // DARKNESS begins with DARK but must not trigger it, whereas HEALTH is recognised with an amount
  // behind it.
  run_command("DARKNESS");
  EXPECT_EQ(board.settings.is_dark, 0);
}

TEST_F(DebugCommandTest, SpeedWithANumberSetsItWithoutTheSlider) {
  // A slider would take the keys after Enter and end on the second one.
  test.script.type("SPEED 3").key(KEY_ENTER).type("8").key(KEY_ENTER);
  EXPECT_EQ(test.run(debug_command), RunEnd::kReturned);
  EXPECT_EQ(game_speed, 3);
  EXPECT_FALSE(test.headless.script_empty());
}

TEST_F(DebugCommandTest, SpeedAloneOrOutOfRangeOpensTheSlider) {
  for (std::string_view command : {"SPEED", "SPEED 9"}) {
    std::string label;
    // The label is read while the slider waits for a key, since the row is blank again by the time
    // the command returns. Key 8 stores speed 7: the slider's digits are one above the stored
    // value, while SPEED 3 stores 3 as typed.
    test.script.type(command).key(KEY_ENTER).then([&] { label = screen_text(63, 3, 11); }).type("8").key(KEY_ENTER);
    test.run(debug_command);
    EXPECT_EQ(label, "Game speed:") << command;
    EXPECT_EQ(game_speed, 7) << command;
    EXPECT_EQ(screen_text(60, 3, 20), kClearedRow) << command;
    EXPECT_EQ(input.key, 0) << command;
    // Back to 4, so that the next case's 7 can only come from its own slider.
    game_speed = 4;
  }
}

TEST_F(DebugCommandTest, NoBeforeSpeedOrZapDoesNothing) {
  // ZAP would empty this square above the player, so the wall still standing shows that NOZAP did
  // not run it.
  board.cells[board.actors[0].x][board.actors[0].y - 1].element = kNormal;
  run_command("NOSPEED 3");
  EXPECT_EQ(game_speed, 4);
  run_command("NOZAP");
  EXPECT_EQ(board.cells[board.actors[0].x][board.actors[0].y - 1].element, kNormal);
}

TEST_F(DebugCommandTest, EveryCommandEndsWithTheClosingToneAndBlankRows) {
  for (std::string_view command : {"", "NONSENSE", "HEALTH"}) {
    // The row is filled and the sound stopped first, so blanks and tones found afterwards are this
    // command's own.
    screen_write(60, 4, 0x1F, "xxxxxxxxxxxxxxxxxxxx");
    sound_stop();
    EXPECT_EQ(run_command(command), RunEnd::kReturned);
    EXPECT_EQ(sound_state.priority, 10) << command;
    EXPECT_EQ(sound_state.queue, (ToneSequence{'\x27', '\x04'})) << command;
    EXPECT_EQ(screen_text(60, 4, 20), kClearedRow) << command;
    EXPECT_EQ(screen_text(60, 5, 20), kClearedRow) << command;
  }
}

TEST_F(DebugCommandTest, WorldChangesLeaveTheWorldToBeSaved) {
  struct Case {
    std::string_view command;
    bool changes_world;
  };
  const Case cases[] = {{"HEALTH", true}, {"+FLAG", true}, {"KEYS", true}, {"SPEED 2", false},
                        {"DEBUG", false}, {"", false}, {"NONSENSE", false}};
  for (const Case& c : cases) {
    world_changed = false;
    run_command(c.command);
    EXPECT_EQ(world_changed, c.changes_world) << c.command;
  }
}

TEST_F(DebugCommandTest, QuestionMarkShowsCheatHelpOrTheNamedFile) {
  struct Case {
    std::string_view command;
    std::string_view file;
    std::string_view first_line;
  };
  // A bare question mark opens CHEAT.HLP, a name without an extension gets .HLP, and one with an
  // extension keeps it. Names are upper-cased, so the files are written in capitals.
  const Case cases[] = {{"?", "CHEAT.HLP", "cheat sheet"},
                        {"?about", "ABOUT.HLP", "about text"},
                        {"?notes.txt", "NOTES.TXT", "my notes"}};
  for (const Case& c : cases) {
    write_bytes(c.file, std::string(c.first_line) + "\r\n");
    std::string title, middle;
    test.script.type(c.command).key(KEY_ENTER).then([&] {
      title = screen_text(25, 4, 9);
      middle = screen_text(9, 13, static_cast<int>(c.first_line.size()));
    }).key(KEY_ESCAPE);
    EXPECT_EQ(test.run(debug_command), RunEnd::kReturned) << c.command;
    EXPECT_EQ(title, "View file") << c.command;
    EXPECT_EQ(middle, c.first_line) << c.command;
  }
}

// The player with walls above and below, an object standing on forest to
// the right and nothing to the left.
class ZapTest : public DebugCommandTest {
 protected:
  // Moves actor 0 and its square together, so that the actor's coordinates and the cells agree.
  // The old square is blanked and whatever stood on the new one is overwritten.
  void place_player(int x, int y) {
    Actor& player = board.actors[0];
    board.cells[player.x][player.y] = Cell{};
    player.x = static_cast<uint8_t>(x);
    player.y = static_cast<uint8_t>(y);
    board.cells[x][y] = Cell{kPlayer, 0x1F};
  }
};

TEST_F(ZapTest, EmptiesTheFourNeighboursAndRemovesTheirActors) {
  place_player(30, 12);
  board.cells[30][11] = Cell{kNormal, 0x0E};
  board.cells[30][13] = Cell{kSolid, 0x0C};
  board.cells[31][12] = Cell{kForest, 0x02};
  add_actor(31, 12, kObject, 0x0F, 3, kDefaultActor);
  // Without the object in place, the later checks for an empty square and a missing actor would
  // prove little.
  ASSERT_EQ(board.cells[31][12].element, kObject);
  int16_t actors_before = board.actor_count;

  run_command("zap");

  EXPECT_EQ(board.cells[30][11], (Cell{kEmpty, 0x0E}));  // colour bytes stay
  EXPECT_EQ(board.cells[30][13], (Cell{kEmpty, 0x0C}));
  EXPECT_EQ(board.cells[31][12].element, kEmpty);         // not the forest under it
  EXPECT_EQ(board.cells[29][12].element, kEmpty);
  EXPECT_EQ(board.actor_count, actors_before - 1);
  EXPECT_EQ(find_actor_at(31, 12), -1);
  EXPECT_EQ(board.cells[30][12].element, kPlayer);
  // Board squares count from 1 and screen cells from 0, so square (30, 11) is drawn at (29, 10).
  EXPECT_EQ(screen_text(29, 10, 1), " ");  // the wall's screen cell redrawn empty
}

TEST_F(ZapTest, APlayerInACornerLeavesTheBorderRingAlone) {
  // At (1, 1) the neighbours to the left and above, (0, 1) and (1, 0), belong to the border ring;
  // only the other two may be emptied.
  place_player(1, 1);
  board.cells[2][1] = Cell{kNormal, 0x0E};
  board.cells[1][2] = Cell{kNormal, 0x0E};
  run_command("ZAP");
  EXPECT_EQ(board.cells[0][1].element, 1);  // the board edge
  EXPECT_EQ(board.cells[1][0].element, 1);
  EXPECT_EQ(board.cells[2][1].element, kEmpty);
  EXPECT_EQ(board.cells[1][2].element, kEmpty);
}

TEST_F(ZapTest, ZappingAnActorSoundsByItsElement) {
  struct Case {
    uint8_t element;
    ToneSequence sound;
  };
  const Case cases[] = {
      {kBullet, ToneSequence{'\x20', '\x01'}},
      {kObject, ToneSequence{}},
      {kLion, ToneSequence{'\x40', '\x01', '\x10', '\x01', '\x50', '\x01', '\x30', '\x01'}},
  };
  for (const Case& c : cases) {
    sound_stop();
    add_actor(40, 5, c.element, 0x0F, 1, kDefaultActor);
    // Calling zap_cell directly keeps the command's closing tone out of the queue, so the queue
    // shows the zap's sound alone, or nothing for an object. The actor is gone afterwards, which
    // frees the square for the next case.
    zap_cell(40, 5);
    EXPECT_EQ(find_actor_at(40, 5), -1) << int(c.element);
    EXPECT_EQ(sound_state.queue, c.sound) << int(c.element);
    if (!c.sound.empty()) {
      EXPECT_EQ(sound_state.priority, 3) << int(c.element);
    }
  }
}

TEST_F(ZapTest, ZappingACellWithoutAnActorEmptiesIt) {
  board.cells[40][5] = Cell{kBreakable, 0x0A};
  zap_cell(40, 5);
  // Only the element changes; the colour byte 0x0A stays.
  EXPECT_EQ(board.cells[40][5], (Cell{kEmpty, 0x0A}));
}

}  // namespace
