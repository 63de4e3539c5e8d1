/*
 * Checks that the editor's element menus show the right entries and put the right cell, and where
 * needed an actor, under the cursor. Most tests build an EditorUnit, set the cursor and paint
 * colour, queue keys and then call element_menu, advanced_menu or put_element inside run. The
 * result tells how the call ended: kReturned when it finished, kScriptEnded when it was still
 * waiting for a key, which leaves the menu on screen to be read. The last tests go through the
 * whole editor loop instead. Board squares count from 1 and screen cells from 0, so square (5, 6)
 * is drawn at (4, 5).
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/element_menus.h"
#include "editor_fixture.h"
#include "platform/input.h"
#include "world/actors.h"
#include "world/world.h"

namespace {

// Where the player stands when a test begins. The cursor starts there too in the full editor, so
// one KEY_RIGHT brings it to the free square (31, 12).
constexpr int kPlayerCol = 30;
constexpr int kPlayerRow = 12;

// Sets the fields directly, with no key press and no redraw. Call it after building the
// EditorUnit, which starts the editor state afresh.
void put_cursor(int col, int row) {
  editor.cursor_col = static_cast<int16_t>(col);
  editor.cursor_row = static_cast<int16_t>(row);
}

// The cast keeps codes above 127, such as 197 or 240, from turning negative where char is signed.
uint8_t screen_char(int x, int y) { return static_cast<uint8_t>(screen_text(x, y, 1)[0]); }

// One line of a menu: a heading (key 0) or a key with its name and box colour.
struct MenuLine {
  int row;
  char key;
  const char* text;
  // Not looked at for headings, which give 0 here.
  uint8_t box_colour;
};

// Works in two passes: the listed lines are compared and their rows noted, then the rows that were
// not noted must be blank. The second pass catches entries the table does not know and legend text
// that the menu failed to clear.
void expect_menu_lines(const std::vector<MenuLine>& lines, const std::string& menu) {
  std::vector<bool> used(25, false);
  for (const MenuLine& line : lines) {
    used[line.row] = true;
    const std::string text = line.text;
    SCOPED_TRACE(menu + " row " + std::to_string(line.row) + " " + text);
    if (line.key == 0) {
      EXPECT_EQ(screen_text(65, line.row, static_cast<int>(text.size())), text);
      EXPECT_EQ(screen_attr(65, line.row), 0x1E);
      // A heading has no key box, so the three columns where one would stand must be blank.
      EXPECT_EQ(screen_text(61, line.row, 3), "   ");
      continue;
    }
    // Built from single characters, so 'Z' gives " Z ". The colour is then read under the letter,
    // at column 62.
    const std::string key_box = {' ', line.key, ' '};
    EXPECT_EQ(screen_text(61, line.row, 3), key_box);
    EXPECT_EQ(screen_attr(62, line.row), line.box_colour);
    EXPECT_EQ(screen_text(65, line.row, static_cast<int>(text.size())), text);
    EXPECT_EQ(screen_attr(65, line.row), 0x1F);
  }
  // Nineteen columns reach from 61 to 79, so a stray character in the glyph column 78 is caught as
  // well.
  for (int row = 3; row <= 20; ++row) {
    if (!used[row]) {
      EXPECT_EQ(screen_text(61, row, 19), std::string(19, ' ')) << menu << " row " << row;
    }
  }
}

// Opens a menu with no key to follow, so that it stays on screen.
void show_element_menu(EditorUnit& unit, int category) {
  // kScriptEnded is the proof that the menu was still open and waiting. With a key queued it would
  // close and the legend would be drawn over it.
  ASSERT_EQ(unit.test.run([category] { element_menu(category); }), RunEnd::kScriptEnded);
}

// In these tables key boxes on odd rows are 0x70 and those on even rows 0x30, headings and gaps
// included in the count. An entry moved by one row therefore needs the other colour too.
TEST(ElementMenu, ItemsCreaturesAndTerrainRowsFollowTheCatalog) {
  const std::vector<MenuLine> items = {
      {4, 0, "Items:", 0},         {5, 'Z', "Player", 0x70},     {6, 'A', "Ammo", 0x30},
      {7, 'T', "Torch", 0x70},     {8, 'G', "Gem", 0x30},        {9, 'K', "Key", 0x70},
      {10, 'D', "Door", 0x30},     {11, 'S', "Scroll", 0x70},    {12, 'P', "Passage", 0x30},
      {13, 'U', "Duplicator", 0x70}, {14, 'B', "Bomb", 0x30},    {15, 'E', "Energizer", 0x70},
      {17, 0, "Conveyors:", 0},    {18, '1', "Clockwise", 0x30}, {19, '2', "Counter", 0x70},
  };
  const std::vector<MenuLine> creatures = {
      {4, 0, "Creatures:", 0},     {5, 'B', "Bear", 0x70},       {6, 'R', "Ruffian", 0x30},
      {7, 'O', "Object", 0x70},    {8, 'V', "Slime", 0x30},      {9, 'Y', "Shark", 0x70},
      {10, 'G', "Spinning gun", 0x30}, {11, 'P', "Pusher", 0x70}, {13, 0, "Beasts:", 0},
      {14, 'L', "Lion", 0x30},     {15, 'T', "Tiger", 0x70},     {17, 0, "Centipedes:", 0},
      {18, 'H', "Head", 0x30},     {19, 'S', "Segment", 0x70},
  };
  const std::vector<MenuLine> terrain = {
      {4, 0, "Terrains:", 0},      {5, 'W', "Water", 0x70},      {6, 'F', "Forest", 0x30},
      {8, 0, "Walls:", 0},         {9, 'S', "Solid", 0x70},      {10, 'N', "Normal", 0x30},
      {11, 'B', "Breakable", 0x70}, {12, 'O', "Boulder", 0x30},  {13, '1', "Slider (NS)", 0x70},
      {14, '2', "Slider (EW)", 0x30}, {15, 'A', "Fake", 0x70},   {16, 'I', "Invisible", 0x30},
      {17, 'L', "Blink wall", 0x70}, {18, 'T', "Transporter", 0x30}, {19, 'R', "Ricochet", 0x70},
  };
  struct MenuCase {
    int category;
    const std::vector<MenuLine>* lines;
    const char* name;
  };
  const MenuCase menus[] = {{1, &items, "F1"}, {2, &creatures, "F2"}, {3, &terrain, "F3"}};
  for (const MenuCase& menu : menus) {
    // A fresh unit for each menu, so that nothing drawn for the previous one can satisfy or spoil
    // the checks.
    EditorUnit unit;
    show_element_menu(unit, menu.category);
    expect_menu_lines(*menu.lines, menu.name);
  }
}

TEST(ElementMenu, CharactersShowTheColourTheyArePlacedIn) {
  struct GlyphCase {
    int category;
    int row;
    uint8_t glyph;
    uint8_t colour;
  };
  const GlyphCase cases[] = {
      {1, 5, 2, 0x1F},     // the player keeps its own colour
      {1, 8, 4, 0x4C},     // a gem follows the paint colour
      {1, 12, 240, 0x4F},  // a passage is white on the paint's foreground bits
      {2, 14, 234, 0x0C},  // a lion's fixed colour
      {3, 16, 176, 0x4C},  // the invisible wall made visible for editing
  };
  for (const GlyphCase& c : cases) {
    EditorUnit unit;
    // The passage colour comes from the low three bits of the foreground: 0xC & 7 is 4, and 4 * 16
    // + 15 is 0x4F.
    editor.paint_colour = 0x4C;
    show_element_menu(unit, c.category);
    EXPECT_EQ(screen_char(78, c.row), c.glyph) << c.category << " row " << c.row;
    EXPECT_EQ(screen_attr(78, c.row), c.colour) << c.category << " row " << c.row;
  }
}

TEST(ElementMenu, MarksTheCursorWhileOpen) {
  EditorUnit unit;
  put_cursor(5, 6);
  show_element_menu(unit, 3);
  // Square (5, 6) is screen cell (4, 5), as the board counts from 1 and the screen from 0.
  EXPECT_EQ(screen_char(4, 5), 197);
  EXPECT_EQ(screen_attr(4, 5), 0x0F);
}

TEST(ElementMenu, PlainElementsTakeTheirPlacementColourAndAnyCase) {
  struct PlainCase {
    int category;
    uint8_t key;
    bool override_colours;
    Cell expected;
  };
  const PlainCase cases[] = {
      {3, 'n', false, Cell{kNormal, 0x4C}},   // lower case picks the same entry
      {1, 'D', false, Cell{kDoor, 0x4F}},
      {1, 'D', true, Cell{kDoor, 0x4C}},      // override gives the paint colour itself
      {3, 'W', false, Cell{kWater, 0xF9}},
  };
  for (const PlainCase& c : cases) {
    EditorUnit unit;
    editor.paint_colour = 0x4C;
    editor.override_colours = c.override_colours;
    put_cursor(10, 10);
    // Keys have to be queued before run, which plays them while the menu waits.
    unit.test.script.key(c.key);
    ASSERT_EQ(unit.test.run([&] { element_menu(c.category); }), RunEnd::kReturned);
    EXPECT_EQ(cell_at(10, 10), c.expected) << c.key;
    // The count leaves out the player, who is always actors[0]. Zero therefore means that the
    // element was written as a bare cell.
    EXPECT_EQ(board.actor_count, 0);
    EXPECT_TRUE(world_changed);
    EXPECT_EQ(screen_text(64, 4, 5), " Load") << "the legend is back";
  }
}

TEST(ElementMenu, KeyOutsideTheMenuPlacesNothing) {
  EditorUnit unit;
  put_cursor(10, 10);
  // A solid square with a colour of its own, so that clearing it or painting over it would show.
  board.cells[10][10] = Cell{kSolid, 0x0E};
  unit.test.script.key('Q');
  // kReturned shows that a key with no entry closes the menu; it does not wait for a better one.
  ASSERT_EQ(unit.test.run([] { element_menu(1); }), RunEnd::kReturned);
  EXPECT_EQ(cell_at(10, 10), (Cell{kSolid, 0x0E}));
  EXPECT_FALSE(world_changed);
  EXPECT_EQ(screen_text(64, 4, 5), " Load") << "the legend is back";
}

TEST(ElementMenu, PlayerMovesToTheCursorAndLeavesWhatLayUnder) {
  EditorUnit unit;
  // Gives the player something to stand on that differs from an empty square, so the check on the
  // old square can tell restoring from mere clearing.
  board.actors[0].under_element = kForest;
  board.actors[0].under_colour = 0x20;
  put_cursor(12, 7);
  unit.test.script.key('z');
  ASSERT_EQ(unit.test.run([] { element_menu(1); }), RunEnd::kReturned);
  EXPECT_EQ(board.actors[0].x, 12);
  EXPECT_EQ(board.actors[0].y, 7);
  EXPECT_EQ(cell_at(12, 7).element, kPlayer);
  EXPECT_EQ(cell_at(kPlayerCol, kPlayerRow), (Cell{kForest, 0x20}));
  EXPECT_EQ(board.actor_count, 0) << "the player is moved, never copied";
}

TEST(ElementMenu, PlayerChosenOnItsOwnSquareChangesNothing) {
  EditorUnit unit;
  // The cursor is on the player already, so the move has nowhere to go and must not mark the world
  // as changed.
  put_cursor(kPlayerCol, kPlayerRow);
  unit.test.script.key('Z');
  ASSERT_EQ(unit.test.run([] { element_menu(1); }), RunEnd::kReturned);
  EXPECT_EQ(board.actors[0].x, kPlayerCol);
  EXPECT_EQ(cell_at(kPlayerCol, kPlayerRow).element, kPlayer);
  EXPECT_FALSE(world_changed);
}

// The advanced menu's lines, checked against what F5 must show.
TEST(AdvancedMenu, ShowsItsFixedLinesInThePaintColour) {
  EditorUnit unit;
  // 0x2B is neither a box colour nor the text colour, so a glyph shown in it must have taken it
  // from the paint.
  editor.paint_colour = 0x2B;
  ASSERT_EQ(unit.test.run([] { advanced_menu(); }), RunEnd::kScriptEnded);
  expect_menu_lines({{4, 0, "Advanced:", 0},
                     {5, 'E', "Board edge", 0x70},
                     {6, 'H', "Hori. blink", 0x30},
                     {7, 'V', "Vert. blink", 0x70},
                     {8, 'C', "Player clone", 0x30},
                     {9, 'F', "Fake player", 0x70},
                     {11, 0, "Projectiles:", 0},
                     {12, 'U', "Bullet", 0x30},
                     {13, 'A', "Star", 0x70}},
                    "F5");
  struct GlyphCase {
    int row;
    uint8_t glyph;
    uint8_t colour;
  };
  // The clone on row 8 and the fake player on row 9 share glyph 2. Colour alone tells them apart:
  // the clone keeps 0x1F and the fake follows the paint.
  const GlyphCase glyphs[] = {{5, 'E', 0x2B}, {6, 205, 0x2B}, {7, 186, 0x2B}, {8, 2, 0x1F},
                              {9, 2, 0x2B},   {12, 248, 0x2B}, {13, '/', 0x2B}};
  for (const GlyphCase& g : glyphs) {
    EXPECT_EQ(screen_char(78, g.row), g.glyph) << "row " << g.row;
    EXPECT_EQ(screen_attr(78, g.row), g.colour) << "row " << g.row;
  }
}

TEST(AdvancedMenu, PlainSquaresAndTheFakePlayer) {
  struct AdvancedCase {
    uint8_t key;
    uint8_t element;
  };
  // The fake player is a kPlayer cell with no actor behind it, unlike the clone that C places.
  const AdvancedCase cases[] = {{'e', kBoardEdge}, {'H', kBlinkRayHorizontal}, {'V', kBlinkRayVertical}, {'F', kPlayer}};
  for (const AdvancedCase& c : cases) {
    EditorUnit unit;
    editor.paint_colour = 0x2B;
    put_cursor(8, 3);
    unit.test.script.key(c.key);
    ASSERT_EQ(unit.test.run([] { advanced_menu(); }), RunEnd::kReturned);
    EXPECT_EQ(cell_at(8, 3), (Cell{c.element, 0x2B})) << c.key;
    EXPECT_EQ(board.actor_count, 0) << c.key << ": placed without an actor";
  }
}

TEST(AdvancedMenu, PlayerCloneIsASecondActorInWhiteOnBlue) {
  EditorUnit unit;
  put_cursor(8, 3);
  unit.test.script.key('C');
  ASSERT_EQ(unit.test.run([] { advanced_menu(); }), RunEnd::kReturned);
  ASSERT_EQ(board.actor_count, 1);
  // Index 0 is the player, so the first actor placed gets index 1.
  const Actor& clone = board.actors[1];
  EXPECT_EQ(clone.x, 8);
  EXPECT_EQ(clone.y, 3);
  EXPECT_EQ(clone.cycle, element_spec(kPlayer).cycle);
  EXPECT_EQ(cell_at(8, 3), (Cell{kPlayer, 0x1F}));
  EXPECT_EQ(board.actors[0].x, kPlayerCol) << "the player itself stays";
}

TEST(AdvancedMenu, StarGetsFullSpeedAndNoPrompts) {
  EditorUnit unit;
  put_cursor(8, 3);
  unit.test.script.key('A');
  // The script holds just the one key. A prompt for the star would use the script up and give
  // kScriptEnded, so kReturned means that nothing was asked.
  ASSERT_EQ(unit.test.run([] { advanced_menu(); }), RunEnd::kReturned);
  ASSERT_EQ(board.actor_count, 1);
  EXPECT_EQ(board.actors[1].param2, 100);
  EXPECT_EQ(cell_at(8, 3).element, kStar);
}

TEST(AdvancedMenu, OtherKeysPlaceNothing) {
  EditorUnit unit;
  put_cursor(8, 3);
  // Z picks the player in the F1 menu but has no entry here, so keys must not leak from one menu
  // to the other.
  unit.test.script.key('Z');
  ASSERT_EQ(unit.test.run([] { advanced_menu(); }), RunEnd::kReturned);
  EXPECT_EQ(cell_at(8, 3).element, kEmpty);
  EXPECT_EQ(board.actor_count, 0);
}

TEST(PutElement, NewActorIsSeededOnlyWithThePromptedRememberedValues) {
  EditorUnit unit;
  remembered_params[kRuffian].param1 = 7;
  remembered_params[kRuffian].param2 = 2;
  remembered_params[kBomb].param1 = 6;  // a bomb asks for nothing: never copied
  put_cursor(8, 3);
  // Each Enter accepts a slider as it stands, so the values read below are the ones the actor was
  // seeded with.
  unit.test.script.key(KEY_ENTER).key(KEY_ENTER);  // the ruffian's two sliders
  ASSERT_EQ(unit.test.run([] { put_element(kRuffian, 0x0D); }), RunEnd::kReturned);
  put_cursor(9, 3);
  // No key is left for this call, so it returns only if the bomb opens no prompt.
  ASSERT_EQ(unit.test.run([] { put_element(kBomb, 0x0E); }), RunEnd::kReturned);
  ASSERT_EQ(board.actor_count, 2);
  const Actor& ruffian = board.actors[1];
  EXPECT_EQ(ruffian.param1, 7);
  EXPECT_EQ(ruffian.param2, 2);
  EXPECT_EQ(ruffian.cycle, 1);
  EXPECT_EQ(ruffian.link_a, -1);
  EXPECT_EQ(ruffian.link_b, -1);
  EXPECT_EQ(cell_at(8, 3), (Cell{kRuffian, 0x0D}));
  // Still 0 although 6 is remembered for bombs: a value is copied only for a parameter the author
  // is asked about.
  EXPECT_EQ(board.actors[2].param1, 0);
  EXPECT_EQ(board.actors[2].cycle, 6);
}

TEST(PutElement, EscapeOnTheNewActorsScreenTakesItAway) {
  EditorUnit unit;
  put_cursor(8, 3);
  // The square is cleared before the actor's screen opens, and Escape does not bring the old cell
  // back. Starting from a solid one makes that visible below.
  board.cells[8][3] = Cell{kSolid, 0x0E};
  editor.pattern_index = kFirstSlotPattern;  // slot 1 selected: nothing may be captured
  unit.test.script.key(KEY_ESCAPE);
  ASSERT_EQ(unit.test.run([] { put_element(kBear, 0x06); }), RunEnd::kReturned);
  EXPECT_EQ(board.actor_count, 0);
  EXPECT_EQ(cell_at(8, 3).element, kEmpty) << "the square stays as it was cleared";
  EXPECT_FALSE(slot_record(1).holds_actor);
  EXPECT_EQ(slot_record(1).element, 0);
}

TEST(PutElement, NothingWhenTheTableIsFullOrThePlayerStandsThere) {
  EditorUnit unit;
  // Walks the rows from the top: col 1 gives square (2, 1), 59 gives (60, 1) and 60 gives (1, 2).
  // The actor count ends the loop, not col.
  for (int col = 1; board.actor_count < kActorLimit; ++col) {
    add_actor(static_cast<int16_t>(col % 60 + 1), static_cast<int16_t>(col / 60 + 1), kBomb, 0x0E, 6, kDefaultActor);
  }
  put_cursor(20, 20);
  board.cells[20][20] = Cell{kSolid, 0x0E};
  ASSERT_EQ(unit.test.run([] { put_element(kBear, 0x06); }), RunEnd::kReturned);
  EXPECT_EQ(board.actor_count, kActorLimit);
  EXPECT_EQ(cell_at(20, 20), (Cell{kSolid, 0x0E})) << "a full table leaves the square alone";

  // Building another unit starts the shared board again, so the count below is 0 and not the full
  // table from the first half.
  EditorUnit second;
  put_cursor(kPlayerCol, kPlayerRow);
  ASSERT_EQ(second.test.run([] { put_element(kBear, 0x06); }), RunEnd::kReturned);
  EXPECT_EQ(board.actor_count, 0);
  EXPECT_EQ(cell_at(kPlayerCol, kPlayerRow).element, kPlayer);
}

// The whole way an author places an object: F2, "O", its character, then
// its program in the text editor, through the real editor loop.
TEST(PlacingInTheEditor, ObjectAsksForItsCharacterThenOpensItsProgram) {
  ScreenTest test;
  title_first_board(test.script);
  // The callback runs while the character prompt is still open, so it sees the half-finished
  // placement. F2 and O are what lead there.
  test.script.key(KEY_RIGHT).key(KEY_F2).key('O').then([] {
    EXPECT_EQ(screen_text(64, 6, 10), "Creatures:");
    EXPECT_EQ(screen_text(64, 7, 6), "Object");
    EXPECT_EQ(screen_text(63, 9, 10), "Character?");
    EXPECT_EQ(screen_attr(63, 9), 0x1F) << "the prompt being edited";
    EXPECT_EQ(screen_char(68, 11), 1) << "a new world remembers character 1 for objects";
    // Board square (31, 12) is screen cell (30, 11), which is why the player's column number
    // appears here unchanged.
    EXPECT_EQ(screen_char(kPlayerCol, kPlayerRow - 1), 1) << "the square shows it";
  });
  test.script.key(KEY_ENTER).then([] {
    EXPECT_NE(screen_dump().find("Edit Program"), std::string::npos) << screen_dump();
  });
  // Enter ends the first line and Escape closes the text editor, which keeps the text. Each line
  // is stored with a carriage return, the last one too: 7 bytes and 5 bytes make 12.
  test.script.type("@Guard").key(KEY_ENTER).type("#end").key(KEY_ESCAPE);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  ASSERT_EQ(board.actor_count, 1);
  const Actor& object = board.actors[1];
  EXPECT_EQ(cell_at(kPlayerCol + 1, kPlayerRow).element, kObject);
  EXPECT_EQ(object.param1, 1);
  ASSERT_TRUE(object.program);
  const std::string program(object.program->begin(), object.program->end());
  EXPECT_EQ(program, "@Guard\r#end\r");
  EXPECT_EQ(object.program_length, static_cast<int16_t>(program.size()));
  EXPECT_TRUE(world_changed);
  EXPECT_EQ(screen_text(64, 4, 5), " Load") << "back on the legend";
}

TEST(PlacingInTheEditor, PassageAsksForItsDestinationBoard) {
  ScreenTest test;
  title_first_board(test.script, "Cellar");
  test.script.key(KEY_RIGHT).key(KEY_F1).key('P').then([] {
    EXPECT_NE(screen_dump().find("Room thru passage?"), std::string::npos) << screen_dump();
    EXPECT_NE(screen_dump().find("Add new board"), std::string::npos);
  });
  // The list starts on board 0, the destination remembered after a new world.
  test.script.key(KEY_DOWN).key(KEY_ENTER);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  ASSERT_EQ(board.actor_count, 1);
  // The fresh editor paints yellow on black, 0x0E. The low three bits of 0xE are 6, and 6 * 16 +
  // 15 is 0x6F.
  EXPECT_EQ(cell_at(kPlayerCol + 1, kPlayerRow), (Cell{kPassage, 0x6F})) << "white on the paint's foreground";
  EXPECT_EQ(board.actors[1].param3, 1);
  // The choice is stored for the element as well as for the actor, so the next passage can start
  // from it.
  EXPECT_EQ(remembered_params[kPassage].param3, 1);
}

TEST(PlacingInTheEditor, PassageListCancelledTakesThePassageAway) {
  ScreenTest test;
  title_first_board(test.script);
  // Escape leaves the passage without a destination, so both the cell and its actor have to go.
  test.script.key(KEY_RIGHT).key(KEY_F1).key('P').key(KEY_ESCAPE);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_EQ(board.actor_count, 0);
  EXPECT_EQ(cell_at(kPlayerCol + 1, kPlayerRow).element, kEmpty);
}

}  // namespace
