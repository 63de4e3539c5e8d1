// Find across the world and replace: on a hand-made world of a few boards,
// through the F key as an author uses it and through the search itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_world_fixture.h"
#include "editor/copy_slots.h"
#include "editor/editor_sidebar.h"
#include "editor/find.h"
#include "editor/history.h"
#include "editor_fixture.h"
#include "platform/input.h"
#include "view/text_panel.h"
#include "world/actors.h"
#include "world/board_store.h"
#include "world/world.h"

namespace {

// Adds to the open board. The program's bytes and program_length are set together, since the
// length is a field of its own; with an empty program the default actor's values stay. The cycle
// is the element's usual one.
void place_actor(int col, int row, uint8_t element, uint8_t colour, const std::string& program = "",
                 uint8_t param1 = 0) {
  Actor templ = kDefaultActor;
  templ.param1 = param1;
  if (!program.empty()) {
    templ.program = make_program(std::vector<uint8_t>(program.begin(), program.end()));
    templ.program_length = static_cast<int16_t>(program.size());
  }
  add_actor(static_cast<int16_t>(col), static_cast<int16_t>(row), element, colour, element_spec(element).cycle, templ);
}

// Board 0 is the title screen; 1 "Dock", 2 "Cave", 3 "Hall". Left open on
// board `open`, so both the open board and stored ones are searched.
void make_find_world(int open) {
  // Each added board becomes the open one, so what is placed next lands on it, and the order of
  // the calls gives the boards their numbers. The contents are chosen in near-matching pairs, such
  // as "@Guard" and "@guardian", for the searches to find or tell apart.
  add_titled_board("Dock");
  place_actor(5, 5, kLion, 0x0C, "", 3);
  place_actor(10, 6, kLion, 0x0C, "", 5);
  place_actor(14, 7, kObject, 0x0F, "@Guard\r#end\r'The key is mine\r", 'G');
  place_passage(20, 3, 2);
  // Cells are indexed column first. This is the one normal wall that is not part of a frame, and
  // it has a colour of its own.
  board.cells[8][9] = Cell{kNormal, 0x1F};
  add_titled_board("Cave");
  place_actor(3, 3, kLion, 0x0C, "", 1);
  // The two leading spaces on the second line are there to show that the list line drops them.
  place_actor(7, 8, kScroll, 0x0F, "Welcome\r  You found THE KEY!\r");
  add_titled_board("Hall");
  place_actor(30, 20, kObject, 0x0E, "@guardian\r#end\r", 'H');
  place_passage(40, 10, 2);
  // Leads to board 1, so a search for passages to 2 must leave it out while a search for all
  // passages lists it.
  place_passage(41, 10, 1);
  change_board(static_cast<int16_t>(open));
}

// Runs the whole path from typed text to list lines: parse, search, format. A query that fails to
// parse is reported but the search still runs, so use it only for text that asks for something.
std::vector<std::string> lines_of(const std::string& typed) {
  FindQuery query;
  EXPECT_TRUE(parse_find_query(typed, query)) << typed;
  std::vector<std::string> lines;
  for (const FindMatch& match : find_in_world(query)) lines.push_back(find_line(match));
  return lines;
}

// A cleared board's frame: rows 1 and 25 and columns 1 and 60 of yellow
// normal walls.
constexpr int kFrameSquares = 2 * 60 + 2 * 23;

TEST(FindInWorld, EachKindOfSearchListsItsMatchesBoardByBoard) {
  // The same lists must come out whichever board is open: Dock's matches are read from the open
  // board in the first round and from the store in the second, and Cave's the other way round.
  for (int open : {1, 2}) {
    EditorUnit unit;
    make_find_world(open);
    // Board 3 is open in neither round, so its stored bytes must be exactly the same after all the
    // searches.
    std::vector<uint8_t> stored_before = stored_board(3);
    EXPECT_EQ(lines_of("lion"), (std::vector<std::string>{"Board 1 \"Dock\" 5,5 Lion", "Board 1 \"Dock\" 10,6 Lion",
                                                           "Board 2 \"Cave\" 3,3 Lion"}))
        << "open " << open;
    EXPECT_EQ(lines_of("PASSAGE"), (std::vector<std::string>{"Board 1 \"Dock\" 20,3 Passage",
                                                              "Board 3 \"Hall\" 40,10 Passage",
                                                              "Board 3 \"Hall\" 41,10 Passage"}));
    EXPECT_EQ(lines_of("@guard"), (std::vector<std::string>{"Board 1 \"Dock\" 14,7 Object @Guard",
                                                             "Board 3 \"Hall\" 30,20 Object @guardian"}));
    // The list shows the whole program line that holds the match, in its own letter case and
    // without leading spaces, not the words that were typed.
    EXPECT_EQ(lines_of("\"the key"), (std::vector<std::string>{"Board 1 \"Dock\" 14,7 Object \"'The key is mine",
                                                                "Board 2 \"Cave\" 7,8 Scroll \"You found THE KEY!"}));
    EXPECT_EQ(lines_of("to 2"), (std::vector<std::string>{"Board 1 \"Dock\" 20,3 Passage to 2",
                                                           "Board 3 \"Hall\" 40,10 Passage to 2"}));
    // A frame is 2 * 60 + 2 * 23 = 166 squares and the title screen has one too, so four boards
    // give 664, plus the single wall on Dock makes 665.
    EXPECT_EQ(lines_of("normal").size(), static_cast<size_t>(4 * kFrameSquares + 1)) << "every frame and one wall";
    EXPECT_TRUE(lines_of("zebra").empty());
    // Searching changed nothing: the open board and the stored ones.
    EXPECT_EQ(stored_board(3), stored_before);
    EXPECT_EQ(world_header.current_board, open);
    // Looks for a lion that stands only on the open board, 5,5 on Dock or 3,3 on Cave, so a search
    // that left another board loaded would fail even with the right board number.
    EXPECT_EQ(cell_at(open == 1 ? 5 : 3, open == 1 ? 5 : 3).element, kLion);
    EXPECT_FALSE(world_changed);
  }
}

TEST(FindInWorld, WhatIsTypedTellsWhatIsLookedFor) {
  struct Case {
    const char* typed;
    bool asks;
    FindKind kind;
    const char* text;
    int destination;
  };
  // Spaces around the text are dropped, and so is the leading @ or quote that picks the kind. "to"
  // makes a passage search only with a usable board number after it, in any letter case and with
  // any gap, which is why "torch" stays an element name.
  const Case cases[] = {
      {"  lion ", true, FindKind::kElement, "lion", 0},
      {"@Guard", true, FindKind::kObjectName, "Guard", 0},
      {"\"the key", true, FindKind::kProgramText, "the key", 0},
      {"to 7", true, FindKind::kPassage, "", 7},
      {"TO  12", true, FindKind::kPassage, "", 12},
      {"to 300", true, FindKind::kElement, "to 300", 0},  // no such board: a name
      {"torch", true, FindKind::kElement, "torch", 0},
      {"\"", false, FindKind::kProgramText, "", 0},
      {"   ", false, FindKind::kElement, "", 0},
  };
  for (const Case& c : cases) {
    FindQuery query;
    ASSERT_EQ(parse_find_query(c.typed, query), c.asks) << c.typed;
    // When nothing is asked for, only the return value counts; the other columns of such a row are
    // not compared.
    if (!c.asks) continue;
    EXPECT_EQ(query.kind, c.kind) << c.typed;
    EXPECT_EQ(query.text, c.text) << c.typed;
    EXPECT_EQ(query.destination, c.destination) << c.typed;
    EXPECT_EQ(query.colours, 0) << c.typed;
  }
}

// Turns a colour number from 0 to 15 into its bit in a query's colour mask. Yellow, 14, gives
// 0x4000, and blue in both shades gives bits 1 and 9, 0x0202. A mask of 0 means that no colour was
// asked for.
constexpr uint16_t bit(int colour) { return static_cast<uint16_t>(1u << colour); }

TEST(FindInWorld, AColourBeforeAnElementNamesTheColoursSought) {
  EditorUnit unit;  // the catalog, whose names tell a colour word from an element's
  struct Case {
    const char* typed;
    const char* text;
    uint16_t colours;
  };
  // The light shade of a hue is its dark number plus 8, so "red" alone stands for 4 and 12. A
  // colour counts only if it is clear and an element's name follows it.
  const Case cases[] = {
      {"yellow normal", "normal", bit(14)},
      {"YEL  Sol", "Sol", bit(14)},                    // the sidebar's short name, any case
      {"yell normal", "normal", bit(14)},              // three letters or more of the full name
      {"blue lion", "lion", bit(1) | bit(9)},          // a hue alone: both its shades
      {"dark blue lion", "lion", bit(1)},
      {"Lig Gre solid", "solid", 0},                   // "gre": green or grey, so no colour
      {"light grey solid", "solid", bit(7)},
      {"lbl solid", "solid", bit(9)},
      {"DGr solid", "solid", bit(8)},
      {"red lion", "lion", bit(4) | bit(12)},
      {"ye solid", "ye solid", 0},                     // two letters are not a colour
      {"gre solid", "gre solid", 0},
      {"yellow", "yellow", 0},                         // a colour alone names no element
      {"yellow zebra", "yellow zebra", 0},             // nor one followed by no element's name
      {"blink", "blink", 0},
      {"light solid", "light solid", 0},
  };
  for (const Case& c : cases) {
    FindQuery query;
    ASSERT_TRUE(parse_find_query(c.typed, query)) << c.typed;
    EXPECT_EQ(query.kind, FindKind::kElement) << c.typed;
    // Without a recognised colour the whole typed text must survive as the name, colour word
    // included. With one, only the element part is left, in the letter case it was typed in.
    EXPECT_EQ(query.text, c.colours == 0 ? c.typed : c.text) << c.typed;
    EXPECT_EQ(query.colours, c.colours) << c.typed;
  }
}

// Walls of two colours over three boards, a yellow door and a light red
// lion: 1 "Dock", 2 "Cave", 3 "Hall".
void make_colour_world(int open) {
  // The solid walls differ in colour only, so a search that ignored the colour would list too
  // many. Board numbers again follow the order in which the boards are added.
  add_titled_board("Dock");
  board.cells[5][5] = Cell{kSolid, 0x0E};
  board.cells[6][5] = Cell{kSolid, 0x0E};
  board.cells[7][5] = Cell{kSolid, 0x09};
  board.cells[10][10] = Cell{kDoor, 0x6F};  // as yellow paint makes it
  place_actor(20, 20, kLion, 0x0C);
  add_titled_board("Cave");
  board.cells[3][3] = Cell{kSolid, 0x0E};
  board.cells[4][3] = Cell{kSolid, 0x01};
  board.cells[5][3] = Cell{kSolid, 0x1E};  // yellow on blue: yellow
  add_titled_board("Hall");
  board.cells[8][8] = Cell{kSolid, 0x0F};
  change_board(static_cast<int16_t>(open));
}

TEST(FindInWorld, AColourWordFindsOnlyTheSquaresOfThatColour) {
  struct Case {
    const char* typed;
    std::vector<std::string> lines;
  };
  // A colour is compared with the foreground, so the yellow wall on blue at 5,3 is no match for
  // "blue solid". Doors go by the background: 0x6F has background 6, which answers to both yellow
  // and brown. The lines name the exact shade found, and name none when the query had no colour.
  const std::vector<Case> cases = {
      {"yellow solid", {"Board 1 \"Dock\" 5,5 Yellow Solid", "Board 1 \"Dock\" 6,5 Yellow Solid",
                        "Board 2 \"Cave\" 3,3 Yellow Solid", "Board 2 \"Cave\" 5,3 Yellow Solid"}},
      {"blue solid", {"Board 1 \"Dock\" 7,5 Light Blue Solid", "Board 2 \"Cave\" 4,3 Dark Blue Solid"}},
      {"dbl sol", {"Board 2 \"Cave\" 4,3 Dark Blue Solid"}},
      {"white solid", {"Board 3 \"Hall\" 8,8 White Solid"}},
      {"solid", {"Board 1 \"Dock\" 5,5 Solid", "Board 1 \"Dock\" 6,5 Solid", "Board 1 \"Dock\" 7,5 Solid",
                 "Board 2 \"Cave\" 3,3 Solid", "Board 2 \"Cave\" 4,3 Solid", "Board 2 \"Cave\" 5,3 Solid",
                 "Board 3 \"Hall\" 8,8 Solid"}},
      // A door is white on the paint colour: its background names it.
      {"yellow door", {"Board 1 \"Dock\" 10,10 Yellow Door"}},
      {"brown door", {"Board 1 \"Dock\" 10,10 Yellow Door"}},
      {"blue door", {}},
      {"lre lion", {"Board 1 \"Dock\" 20,20 Light Red Lion"}},
      {"dark red lion", {}},
      {"green solid", {}},
  };
  // Dock and Hall are each open once and stored once, while Cave is always read from the store.
  for (int open : {1, 3}) {
    EditorUnit unit;
    make_colour_world(open);
    for (const Case& c : cases) EXPECT_EQ(lines_of(c.typed), c.lines) << c.typed << ", open " << open;
    // The frames are yellow normal walls; no other normal wall is there.
    EXPECT_EQ(lines_of("yellow normal").size(), static_cast<size_t>(4 * kFrameSquares));
    // The title screen is board 0 and is searched as well, so its top left corner comes first.
    EXPECT_EQ(lines_of("yellow normal")[0], "Board 0 \"Title screen\" 1,1 Yellow Normal");
    EXPECT_TRUE(lines_of("blue normal").empty());
    EXPECT_FALSE(world_changed);
  }
}

TEST(FindInWorld, ALongTitleGivesWayToTheSquareAndWhatMatched) {
  EditorUnit unit;
  add_titled_board("A board with a title far too long to show in a list line");
  place_actor(14, 7, kLion, 0x0C);
  std::vector<std::string> lines = lines_of("lion");
  ASSERT_EQ(lines.size(), 1u);
  // The line is cut to 42 characters by shortening the title alone. Everything around the title
  // takes 20 here, which leaves it 22.
  EXPECT_EQ(lines[0], "Board 1 \"A board with a title f\" 14,7 Lion");
  EXPECT_LE(lines[0].size(), 42u);
  // A colour's full name that would not fit even so gives way to the
  // sidebar's short name; one that fits stays.
  board.cells[60][25] = Cell{kTransporter, 0x0D};
  board.cells[2][2] = Cell{kGem, 0x09};
  // With "LMa" the title keeps 10 characters. The full "Light Magenta" is 10 longer and would
  // leave it none, so the short name is used; the gem's line below keeps its full colour name
  // because 13 title characters still fit.
  EXPECT_EQ(lines_of("light magenta trans"),
            std::vector<std::string>{"Board 1 \"A board wi\" 60,25 LMa Transporter"});
  EXPECT_EQ(lines_of("light blue gem"), std::vector<std::string>{"Board 1 \"A board with \" 2,2 Light Blue Gem"});
}

// ---- the F key -----------------------------------------------------------------

void start_on_find_world(ScreenTest& test, int open) {
  // The world is built inside a script step because the editor has to be running first. The step
  // runs after this function has returned, so it holds its own copy of open.
  test.script.then([=] {
    start_blank_world();
    make_find_world(open);
    // Clears the changed flag and the undo history left by building the world, so that later
    // checks of the history see only what the keys did.
    world_changed = false;
    history_reset();
    refresh_editor_screen();
  });
}

void find(Script& script, const std::string& typed) { script.key('F').type(typed).key(KEY_ENTER); }

TEST(FindCommand, TheListShowsEveryMatchWithTheCountAndEnterGoesToTheSquare) {
  ScreenTest test;
  title_first_board(test.script);
  start_on_find_world(test, 3);
  test.script.key('F').then([] { EXPECT_EQ(screen_text(63, 3, 5), "Find:"); });
  test.script.type("lion").key(KEY_ENTER).then([] {
    EXPECT_EQ(screen_text(26, 4, 7), "3 found") << screen_dump();
    // The current line on the middle row, the others below it.
    EXPECT_EQ(screen_text(9, 13, 23), "Board 1 \"Dock\" 5,5 Lion");
    EXPECT_EQ(screen_text(9, 14, 24), "Board 1 \"Dock\" 10,6 Lion");
    EXPECT_EQ(screen_text(9, 15, 23), "Board 2 \"Cave\" 3,3 Lion");
    EXPECT_EQ(screen_text(63, 4, 15), "Enter: go there");
    EXPECT_EQ(screen_text(63, 5, 14), "R: replace all");
  });
  // The list starts on its first match, so two Downs reach the third, on board 2. Board 3 was
  // open, so Enter has to change the board as well as move the cursor.
  test.script.key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER).then([] {
    EXPECT_EQ(world_header.current_board, 2);
    EXPECT_EQ(editor.cursor_col, 3);
    EXPECT_EQ(editor.cursor_row, 3);
    EXPECT_EQ(screen_text(27, 0, 6), " Cave ") << screen_dump();
    EXPECT_EQ(screen_text(64, 4, 5), " Load") << "the legend is back";
    EXPECT_TRUE(history_step_names().empty()) << "going to a match is no change";
  });
  // F and Enter on the empty prompt list the last search again where it
  // was left: Down from there goes to the next match.
  test.script.key('F').key(KEY_ENTER).then([] {
    EXPECT_EQ(screen_text(9, 13, 23), "Board 2 \"Cave\" 3,3 Lion") << screen_dump();
  });
  // Up from the third match gives the second, which shows that the list moves from the remembered
  // line and does not start over.
  test.script.key(KEY_UP).key(KEY_ENTER).then([] {
    EXPECT_EQ(world_header.current_board, 1);
    EXPECT_EQ(editor.cursor_col, 10);
    EXPECT_EQ(editor.cursor_row, 6);
  });
  // The checks inside the steps run only while the script plays. Ending for any other reason could
  // leave some of them unreached, so the reason is checked too.
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

TEST(FindCommand, NothingFoundSaysSoAndEscapeLeavesTheListWhereItWas) {
  ScreenTest test;
  title_first_board(test.script);
  start_on_find_world(test, 2);
  find(test.script, "zebra");
  test.script.then([] {
    EXPECT_EQ(screen_text(63, 4, 14), "Nothing found:") << screen_dump();
    EXPECT_EQ(screen_text(63, 5, 5), "zebra");
  });
  find(test.script, "@guard");
  // In a list of elements this row offers R to replace; a search by object name has no such offer,
  // so the Escape hint moves up into its place.
  test.script.then([] { EXPECT_EQ(screen_text(63, 5, 10), "Esc: close"); });
  test.script.key(KEY_ESCAPE).then([] {
    EXPECT_EQ(world_header.current_board, 2);
    // Escape closes the list only. The same key must not go on to ask the editor itself to close.
    EXPECT_FALSE(editor.leave_requested);
  });
  // R does nothing in a list that is not of elements.
  find(test.script, "to 2");
  // The list must still be showing after R, with no question asked and no step added to the
  // history.
  test.script.key('R').then([] {
    EXPECT_EQ(screen_text(26, 4, 7), "2 found") << screen_dump();
    EXPECT_TRUE(history_step_names().empty());
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

// A stray quote or spaces ask for nothing: the sidebar says so, and the
// search before is still the one F and Enter walk.
TEST(FindCommand, AQueryThatAsksForNothingSaysSoAndKeepsTheLastSearch) {
  for (const char* typed : {"\"", "   ", " \" "}) {
    // Each text gets a fresh editor, so the remembered search can only be the one for lions made
    // below.
    ScreenTest test;
    title_first_board(test.script);
    start_on_find_world(test, 3);
    find(test.script, "lion");
    // Leaves the list on its second match, on board 1. Both the board and that line are what the
    // empty query must not disturb.
    test.script.key(KEY_DOWN).key(KEY_ENTER);
    find(test.script, typed);
    test.script.then([typed] {
      EXPECT_EQ(screen_text(63, 4, 17), "Nothing to find  ") << "[" << typed << "]\n" << screen_dump();
      EXPECT_EQ(world_header.current_board, 1);
    });
    test.script.key('F').key(KEY_ENTER).then([typed] {
      EXPECT_EQ(screen_text(26, 4, 7), "3 found") << "[" << typed << "]\n" << screen_dump();
      EXPECT_EQ(screen_text(9, 13, 24), "Board 1 \"Dock\" 10,6 Lion") << "where the list was left";
    });
    test.script.key(KEY_ESCAPE);
    ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  }
}

// ---- replace ----------------------------------------------------------------------

TEST(FindCommand, ReplaceAfterAColourSearchChangesOnlyTheSquaresOfThatColour) {
  ScreenTest test;
  title_first_board(test.script);
  // Filled and compared inside script steps that capture it by reference, so it has to live until
  // run_editor returns.
  std::vector<std::vector<uint8_t>> before(4);
  test.script.then([&] {
    start_blank_world();
    make_colour_world(2);
    world_changed = false;
    history_reset();
    refresh_editor_screen();
    // The open board is worked on apart from its stored copy, so it is written back first;
    // otherwise the snapshot of board 2 could be out of date.
    store_open_board();
    for (int n = 0; n <= 3; ++n) before[static_cast<size_t>(n)] = stored_board(n);
    editor.pattern_index = 1;    // solid wall
    editor.paint_colour = 0x0A;  // light green
  });
  find(test.script, "Yel solid");
  test.script.then([] {
    EXPECT_EQ(screen_text(26, 4, 7), "4 found") << screen_dump();
    EXPECT_EQ(screen_text(9, 13, 37), "Board 1 \"Dock\" 5,5 Yellow Solid      ");
    EXPECT_EQ(screen_text(9, 16, 37), "Board 2 \"Cave\" 5,3 Yellow Solid      ");
    // The list starts on row 13, so four matches end on row 16 and row 17 must not hold a fifth.
    EXPECT_NE(screen_text(9, 17, 5), "Board") << "four lines, no more";
  });
  test.script.key('R').key('y').then([] {
    // Both boards are changed in one history step, which is what lets a single undo restore them
    // all.
    EXPECT_EQ(history_step_names(), std::vector<std::string>{"Replace 4 squares on 2 boards"});
    EXPECT_EQ(world_header.current_board, 2);
    EXPECT_EQ(cell_at(3, 3), (Cell{kSolid, 0x0A}));
    EXPECT_EQ(cell_at(5, 3), (Cell{kSolid, 0x0A}));
    EXPECT_EQ(cell_at(4, 3), (Cell{kSolid, 0x01})) << "the dark blue wall stays";
    EXPECT_EQ(cell_at(1, 1), (Cell{kNormal, 0x0E})) << "a yellow wall of another element stays";
    // Opens Dock to look at its cells, then goes back to board 2 below so that the undo starts
    // from the board the replace ended on.
    change_board(1);
    EXPECT_EQ(cell_at(5, 5), (Cell{kSolid, 0x0A}));
    EXPECT_EQ(cell_at(6, 5), (Cell{kSolid, 0x0A}));
    EXPECT_EQ(cell_at(7, 5), (Cell{kSolid, 0x09}));
    EXPECT_EQ(cell_at(10, 10), (Cell{kDoor, 0x6F}));
    change_board(2);
  });
  test.script.key(ctrl_key('Z')).then([&] {
    store_open_board();
    for (int n = 0; n <= 3; ++n) EXPECT_EQ(stored_board(n), before[static_cast<size_t>(n)]) << "board " << n;
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

TEST(FindCommand, ReplaceGivesEveryListedSquareThePatternAsOneStepThatUndoTakesBack) {
  ScreenTest test;
  title_first_board(test.script);
  start_on_find_world(test, 1);
  std::vector<std::vector<uint8_t>> before(4);
  // Queued after the step that builds the world, so the snapshot is taken of the finished boards
  // and before anything is replaced.
  test.script.then([&] {
    store_open_board();
    for (int n = 0; n <= 3; ++n) before[static_cast<size_t>(n)] = stored_board(n);
    editor.pattern_index = 1;      // solid wall
    editor.paint_colour = 0x1B;    // light cyan on blue
  });
  find(test.script, "normal");
  // The count in the question is the full list: four frames of 166 squares and one wall. R is
  // taken in either letter case.
  test.script.key('r').then([] {
    EXPECT_EQ(screen_text(19, 4, 22), "Replace 665 squares? _") << screen_dump();
  });
  // No goes back to the list; yes replaces.
  test.script.key('n').then([] { EXPECT_EQ(screen_text(25, 4, 9), "665 found"); });
  test.script.key('R').key('y').then([] {
    EXPECT_EQ(history_step_names(), std::vector<std::string>{"Replace 665 squares on 4 boards"});
    EXPECT_EQ(world_header.current_board, 1);
    EXPECT_EQ(cell_at(1, 1), (Cell{kSolid, 0x1B}));
    EXPECT_EQ(cell_at(8, 9), (Cell{kSolid, 0x1B}));
    EXPECT_EQ(screen_text(63, 3, 12), "Replaced 665") << screen_dump();
    EXPECT_EQ(screen_text(63, 4, 11), "on 4 boards");
    change_board(3);
    // The bottom right corner of a board that was not open shows that stored boards are changed
    // right up to their last square.
    EXPECT_EQ(cell_at(60, 25), (Cell{kSolid, 0x1B}));
    EXPECT_EQ(cell_at(40, 10).element, kPassage) << "only the squares found";
    change_board(1);
  });
  // Every board is compared byte for byte with its snapshot, after the open one is written back,
  // so a square, colour or actor that was not restored would show.
  test.script.key(ctrl_key('Z')).then([&] {
    store_open_board();
    for (int n = 0; n <= 3; ++n) EXPECT_EQ(stored_board(n), before[static_cast<size_t>(n)]) << "board " << n;
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

// A copy slot holding a tiger, picked up as Enter picks a square up.
void select_tiger_slot() {
  // The parameters differ from those of every lion in the find world (1, 3 and 5), so a test can
  // tell whether a value came from the slot or was kept.
  Actor tiger = kDefaultActor;
  tiger.cycle = 2;
  tiger.param1 = 8;
  tiger.param2 = 0x84;
  select_actor_slot(kTiger, 0x0B, 227, tiger);
}

TEST(ReplaceMatches, ActorsTakeOnlyActorsAndKeepTheParametersBothElementsHave) {
  EditorUnit unit;
  make_find_world(2);
  FindQuery query;
  ASSERT_TRUE(parse_find_query("lion", query));
  // One list serves both replacements below. That works because the first leaves every square as
  // it was, so the matches still point at lions.
  std::vector<FindMatch> matches = find_in_world(query);
  // A built-in pattern cannot take an actor's square: all are left.
  editor.pattern_index = 1;
  ReplaceTally plain = replace_matches(matches);
  EXPECT_EQ(plain.replaced, 0);
  EXPECT_EQ(plain.left_out, 3);
  EXPECT_EQ(cell_at(3, 3).element, kLion);
  // A tiger keeps each lion's intelligence (both ask for it) and takes the
  // slot's firing rate and bullet (a lion has neither).
  select_tiger_slot();
  ReplaceTally tally = replace_matches(matches);
  EXPECT_EQ(tally.replaced, 3);
  EXPECT_EQ(tally.boards, 2);
  EXPECT_EQ(tally.left_out, 0);
  EXPECT_EQ(world_header.current_board, 2) << "back on the board open before";
  int16_t index = find_actor_at(3, 3);
  // Stops before board.actors is read with an index that is not that of a placed actor.
  ASSERT_GT(index, 0);
  EXPECT_EQ(cell_at(3, 3), (Cell{kTiger, 0x0B}));
  // The lion's own 1 is kept where the slot holds 8, while param2 below comes from the slot.
  EXPECT_EQ(board.actors[index].param1, 1);
  EXPECT_EQ(board.actors[index].param2, 0x84);
  change_board(1);
  index = find_actor_at(10, 6);
  ASSERT_GT(index, 0);
  EXPECT_EQ(board.actors[index].param1, 5);
  EXPECT_EQ(cell_at(10, 6).element, kTiger);
  EXPECT_TRUE(world_changed);
}

TEST(ReplaceMatches, ObjectsMadeAnotherObjectKeepTheirOwnCharacterAndProgram) {
  EditorUnit unit;
  make_find_world(1);
  // A different character, colour and program in the slot make it plain which of them reach the
  // replaced objects: only the colour does, along with the cycle.
  Actor other = kDefaultActor;
  other.cycle = 1;
  other.param1 = 'Z';
  const std::string text = "@Other\r";
  other.program = make_program(std::vector<uint8_t>(text.begin(), text.end()));
  other.program_length = static_cast<int16_t>(text.size());
  select_actor_slot(kObject, 0x1D, 'Z', other);
  FindQuery query;
  ASSERT_TRUE(parse_find_query("object", query));
  ReplaceTally tally = replace_matches(find_in_world(query));
  EXPECT_EQ(tally.replaced, 2);
  EXPECT_EQ(tally.boards, 2);
  int16_t index = find_actor_at(14, 7);
  ASSERT_GT(index, 0);
  const Actor& guard = board.actors[index];
  EXPECT_EQ(cell_at(14, 7), (Cell{kObject, 0x1D})) << "the colour is the slot's";
  EXPECT_EQ(guard.param1, 'G');
  EXPECT_EQ(guard.cycle, 1) << "the speed, which no prompt asks for, is the slot's";
  // Checked before it is dereferenced below; a replacement that lost the program would otherwise
  // crash the test.
  ASSERT_TRUE(guard.program);
  EXPECT_EQ(std::string(guard.program->begin(), guard.program->end()), "@Guard\r#end\r'The key is mine\r");
}

TEST(ReplaceMatches, PlainSquaresTakeASlotsActorUpToTheActorLimit) {
  EditorUnit unit;
  make_find_world(2);
  for (int col = 10; col <= 12; ++col) board.cells[col][20] = Cell{kGem, 0x0B};
  // Fills the board to one below the limit, which leaves room for a single new actor. The bears
  // stand in columns 2 to 51 from row 21 down, 50 to a row, clear of the gems on row 20: number 57
  // goes to column 9, row 22.
  for (int i = board.actor_count; i < kActorLimit - 1; ++i) {
    add_actor(static_cast<int16_t>(2 + i % 50), static_cast<int16_t>(21 + i / 50), kBear, 0x06, 3, kDefaultActor);
  }
  select_tiger_slot();
  FindQuery query;
  ASSERT_TRUE(parse_find_query("gem", query));
  ReplaceTally tally = replace_matches(find_in_world(query));
  // Three gems compete for one free place. The first in the list gets the tiger, and the other two
  // are counted as left out and stay gems.
  EXPECT_EQ(tally.replaced, 1);
  EXPECT_EQ(tally.left_out, 2);
  EXPECT_EQ(board.actor_count, kActorLimit);
  EXPECT_EQ(cell_at(10, 20).element, kTiger);
  EXPECT_EQ(cell_at(11, 20).element, kGem);
}

}  // namespace
