/*
 * Checks the global element_catalog against literal expectations for menus, prompts, flags, glyphs
 * and colours. The table is shared state that the use_ functions and build_catalog fill in place,
 * so every test calls one of them before reading it and none depends on the order in which the
 * tests run. Two helpers walk the table in ascending element order, one gathering the rows of a
 * menu and the other the rows a predicate accepts. Comparing such whole lists makes an unexpected
 * extra row fail just as a missing one does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/catalog.h"
#include "elements/glyphs.h"
#include "world/records.h"

namespace {

// One menu entry as the author sees it: key, name and the heading above it.
struct MenuEntry {
  int element;
  char key;
  std::string name;
  std::string heading;
  // Memberwise equality lets EXPECT_EQ compare whole vectors of entries, and a field added later
  // joins the comparison by itself.
  bool operator==(const MenuEntry&) const = default;
};

// The order of the result is the order of the table, never that of the keys. Category 0 is the
// default of rows that belong to no menu, so passing 0 would gather those.
std::vector<MenuEntry> menu_entries(int category) {
  std::vector<MenuEntry> entries;
  for (int e = 0; e < kElementCount; ++e) {
    const ElementSpec& spec = element_catalog[e];
    if (spec.menu_category != category) continue;
    // Braced initialisation rejects an implicit narrowing conversion, hence the explicit cast of
    // the key.
    entries.push_back({e, static_cast<char>(spec.menu_key), spec.name.str(), spec.heading.str()});
  }
  return entries;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MenuEntry. Without it a failed comparison would print the raw bytes of each entry.
void PrintTo(const MenuEntry& entry, std::ostream* out) {
  *out << entry.element << " '" << entry.key << "' " << entry.name << " [" << entry.heading << "]";
}

// The elements whose row satisfies the test, in catalog order.
template <typename Test>
std::vector<int> elements_where(Test test) {
  std::vector<int> found;
  for (int e = 0; e < kElementCount; ++e) {
    if (test(element_catalog[e])) found.push_back(e);
  }
  return found;
}

}  // namespace

// A heading stands only on the first row of its group, and an empty one means the row continues
// the group above: 16 opens "Conveyors:" and 17 follows under it. Keys are unique within a menu
// but may repeat between menus, as 'B' does for Bomb, Bear and Breakable. Element 15 is absent
// from the items, so the list steps from 14 to 16.
TEST(Catalog, EachMenuListsItsRowsInCatalogOrder) {
  use_plain_catalog();
  struct MenuCase {
    int category;
    std::vector<MenuEntry> entries;
  };
  const MenuCase menus[] = {
      {kMenuItems,
       {{4, 'Z', "Player", "Items:"}, {5, 'A', "Ammo", ""}, {6, 'T', "Torch", ""},
        {7, 'G', "Gem", ""}, {8, 'K', "Key", ""}, {9, 'D', "Door", ""},
        {10, 'S', "Scroll", ""}, {11, 'P', "Passage", ""}, {12, 'U', "Duplicator", ""},
        {13, 'B', "Bomb", ""}, {14, 'E', "Energizer", ""}, {16, '1', "Clockwise", "Conveyors:"},
        {17, '2', "Counter", ""}}},
      {kMenuCreatures,
       {{34, 'B', "Bear", "Creatures:"}, {35, 'R', "Ruffian", ""}, {36, 'O', "Object", ""},
        {37, 'V', "Slime", ""}, {38, 'Y', "Shark", ""}, {39, 'G', "Spinning gun", ""},
        {40, 'P', "Pusher", ""}, {41, 'L', "Lion", "Beasts:"}, {42, 'T', "Tiger", ""},
        {44, 'H', "Head", "Centipedes"}, {45, 'S', "Segment", ""}}},
      {kMenuTerrain,
       {{19, 'W', "Water", "Terrains:"}, {20, 'F', "Forest", ""}, {21, 'S', "Solid", "Walls:"},
        {22, 'N', "Normal", ""}, {23, 'B', "Breakable", ""}, {24, 'O', "Boulder", ""},
        {25, '1', "Slider (NS)", ""}, {26, '2', "Slider (EW)", ""}, {27, 'A', "Fake", ""},
        {28, 'I', "Invisible", ""}, {29, 'L', "Blink wall", ""}, {30, 'T', "Transporter", ""},
        {32, 'R', "Ricochet", ""}}},
  };
  for (const MenuCase& menu : menus) {
    EXPECT_EQ(menu_entries(menu.category), menu.entries) << "menu " << menu.category;
  }
}

TEST(Catalog, ParameterPromptsNameTheirRows) {
  use_plain_catalog();
  // An empty column asserts that the row has no such prompt, so rows 18 and 45 check that all six
  // are absent. Endings such as ";SF" are part of the stored text and must match too.
  struct PromptCase {
    int element;
    const char* param1;
    const char* param2;
    const char* bullet;
    const char* board;
    const char* direction;
    const char* program;
  };
  const PromptCase cases[] = {
      {10, "", "", "", "", "", "Edit text of scroll"},
      {11, "", "", "", "Room thru passage?", "", ""},
      {12, "", "Duplication rate?;SF", "", "", "Source direction?", ""},
      {18, "", "", "", "", "", ""},
      {29, "Starting time", "Period", "", "", "Wall direction", ""},
      {30, "", "", "", "", "Direction?", ""},
      {34, "Sensitivity?", "", "", "", "", ""},
      {35, "Intelligence?", "Resting time?", "", "", "", ""},
      {36, "Character?", "", "", "", "", "Edit Program"},
      {37, "", "Movement speed?;FS", "", "", "", ""},
      {38, "Intelligence?", "", "", "", "", ""},
      {39, "Intelligence?", "Firing rate?", "Firing type?", "", "", ""},
      {40, "", "", "", "", "Push direction?", ""},
      {41, "Intelligence?", "", "", "", "", ""},
      {42, "Intelligence?", "Firing rate?", "Firing type?", "", "", ""},
      {44, "Intelligence?", "Deviance?", "", "", "", ""},
      {45, "", "", "", "", "", ""},
  };
  for (const PromptCase& c : cases) {
    const ElementSpec& spec = element_catalog[c.element];
    // The six expectations below do not name the row, so the trace adds the element number to
    // whichever of them fails.
    SCOPED_TRACE("element " + std::to_string(c.element));
    EXPECT_EQ(spec.prompt_param1.str(), c.param1);
    EXPECT_EQ(spec.prompt_param2.str(), c.param2);
    EXPECT_EQ(spec.prompt_bullet.str(), c.bullet);
    EXPECT_EQ(spec.prompt_board.str(), c.board);
    EXPECT_EQ(spec.prompt_direction.str(), c.direction);
    EXPECT_EQ(spec.prompt_program.str(), c.program);
  }
}

TEST(Catalog, ModelFlagsAndCyclesBelongToTheirRows) {
  use_plain_catalog();
  // The extra parentheses around the expected vector are needed because the preprocessor would
  // otherwise split the macro's arguments at the commas inside the braces.
  EXPECT_EQ(elements_where([](const ElementSpec& s) { return s.dark_visible; }),
            (std::vector<int>{kPlayer, kTorch, kPassage}));
  EXPECT_EQ(elements_where([](const ElementSpec& s) { return s.floor; }),
            (std::vector<int>{kWater, kFake}));
  // The test is for 0 or more, since -1 is the value of a row without a cycle. Comparing with > 0
  // would drop the passage, element 11, whose cycle is 0.
  EXPECT_EQ(elements_where([](const ElementSpec& s) { return s.cycle >= 0; }),
            (std::vector<int>{3, 4, 10, 11, 12, 13, 15, 16, 17, 18, 29, 30, 34, 35, 36, 37, 38, 39,
                              40, 41, 42, 44, 45}));
  EXPECT_EQ(element_catalog[kPassage].cycle, 0) << "a passage is placed with an actor";
  EXPECT_EQ(element_catalog[kBomb].cycle, 6);
  EXPECT_EQ(element_catalog[kPusher].cycle, 4);
  EXPECT_EQ(element_catalog[kLine].cycle, -1) << "a line wall is a plain cell";
}

TEST(Catalog, GlyphProceduresSitInTheirRows) {
  use_plain_catalog();
  const std::pair<int, GlyphProc> expected[] = {
      {kDuplicator, glyph_duplicator}, {kBomb, glyph_bomb},
      {kStar, glyph_star},             {kClockwise, glyph_clockwise},
      {kCounter, glyph_counter_clockwise}, {kBlinkWall, glyph_blink_wall},
      {kTransporter, glyph_transporter}, {kLine, glyph_line},
      {kObject, glyph_object},         {kSpinningGun, glyph_spinning_gun},
      {kPusher, glyph_pusher},
  };
  // Eleven flagged rows in total, together with the eleven distinct rows checked below, prove that
  // no other row carries the flag.
  EXPECT_EQ(elements_where([](const ElementSpec& s) { return s.has_glyph_proc; }).size(), 11u);
  for (const auto& [element, proc] : expected) {
    EXPECT_TRUE(element_catalog[element].has_glyph_proc) << element;
    EXPECT_EQ(element_catalog[element].glyph_proc, proc) << element;
  }
  // Flag and pointer must agree in every row. A flag without a procedure or a procedure without a
  // flag puts the element number in this list, so the failure says which row is at fault.
  EXPECT_EQ(elements_where([](const ElementSpec& s) { return (s.glyph_proc != nullptr) != s.has_glyph_proc; }),
            std::vector<int>{});
}

TEST(Catalog, AppearanceOfSampleRows) {
  use_plain_catalog();
  struct Look { int element; int glyph; int colour; };
  const Look cases[] = {
      {0, 32, 0x70},   {3, 32, 0x07},   {4, 2, 0x1F},    {5, 132, 0x03},  {6, 157, 0x06},
      {9, 10, 0xFE},   {11, 240, 0xFE}, {14, 127, 0x05}, {18, 248, 0x0F}, {19, 176, 0xF9},
      {20, 176, 0x20}, {21, 219, 0xFF}, {27, 178, 0xFF}, {32, 42, 0x0A},  {33, 205, 0xFF},
      {34, 153, 0x06}, {35, 5, 0x0D},   {38, 94, 0x07},  {41, 234, 0x0C}, {42, 227, 0x0B},
      {43, 186, 0xFF}, {44, 233, 0xFF}, {45, 79, 0xFF},
  };
  // Both messages carry the element number because the compared values alone would not tell which
  // row differs.
  for (const Look& c : cases) {
    EXPECT_EQ(element_catalog[c.element].glyph, c.glyph) << c.element;
    EXPECT_EQ(element_catalog[c.element].colour, c.colour) << c.element;
  }
}

// Runs on the editing variant to show that its extra changes do not reach these rows either. The
// defaults amount to a blank: glyph 32 is a space, category 0 and key 0 keep the row off the
// menus, and cycle -1 means no actor is placed with it.
TEST(Catalog, RowsFromFortySixOnKeepEveryDefault) {
  use_editing_catalog();
  for (int e = 46; e < kElementCount; ++e) {
    const ElementSpec& spec = element_catalog[e];
    SCOPED_TRACE(e);
    EXPECT_EQ(spec.glyph, 32);
    EXPECT_EQ(spec.colour, 255);
    EXPECT_FALSE(spec.dark_visible || spec.floor || spec.has_glyph_proc);
    EXPECT_EQ(spec.cycle, -1);
    EXPECT_EQ(spec.menu_category, 0);
    EXPECT_EQ(spec.menu_key, 0);
    EXPECT_TRUE(spec.name.empty());
  }
}

TEST(Catalog, EditingVariantChangesOnlyItsFourRows) {
  use_plain_catalog();
  // This has to be a copy taken before the switch, because use_editing_catalog changes the same
  // table. A reference would end up comparing the table with itself.
  const auto plain = element_catalog;
  EXPECT_FALSE(editing_catalog);
  EXPECT_EQ(plain[kBoardEdge].glyph, 32);
  EXPECT_EQ(plain[kInvisible].glyph, 32);
  EXPECT_TRUE(plain[kBullet].prompt_direction.empty());
  EXPECT_EQ(plain[kHead].heading.str(), "Centipedes");

  use_editing_catalog();
  EXPECT_TRUE(editing_catalog);
  EXPECT_EQ(element_catalog[kBoardEdge].glyph, 'E');
  EXPECT_EQ(element_catalog[kInvisible].glyph, 176);
  EXPECT_EQ(element_catalog[kBullet].prompt_direction.str(), "Direction?");
  EXPECT_EQ(element_catalog[kHead].heading.str(), "Centipedes:");
  // The four rows checked above are skipped. The others are compared in glyph, heading and
  // direction prompt, the three fields in which those four differ between the variants.
  for (int e = 0; e < kElementCount; ++e) {
    if (e == kBoardEdge || e == kInvisible || e == kBullet || e == kHead) continue;
    EXPECT_EQ(element_catalog[e].glyph, plain[e].glyph) << e;
    EXPECT_EQ(element_catalog[e].heading, plain[e].heading) << e;
    EXPECT_EQ(element_catalog[e].prompt_direction, plain[e].prompt_direction) << e;
  }

  // Going back must undo all the edits, so a program can switch variants in either direction
  // without leftovers from the previous one.
  use_plain_catalog();
  EXPECT_FALSE(editing_catalog);
  EXPECT_EQ(element_catalog[kBoardEdge].glyph, 32) << "the plain variant is rebuilt whole";
  EXPECT_EQ(element_catalog[kHead].heading.str(), "Centipedes");
}

TEST(Catalog, BuildingSetsTheBuiltinPatterns) {
  // Clearing first keeps values from an earlier build from passing the check. The fifth pattern is
  // expected to be 0, so for that one the cleared value and the built value look the same.
  builtin_patterns = {};
  build_catalog();
  EXPECT_EQ(builtin_patterns, (std::array<uint8_t, kPatternCount>{21, 22, 23, 19, 0, 31}));
}

TEST(Catalog, NumbersAboveTheTableReadAsDefaults) {
  use_editing_catalog();
  // An element number is a byte, so a board can hold values beyond the last row. The cases take
  // 54, one in between and the largest byte, and each must read as a row of defaults instead of
  // indexing past the table.
  for (int e : {54, 100, 255}) {
    const ElementSpec& spec = element_spec(static_cast<uint8_t>(e));
    EXPECT_FALSE(spec.dark_visible || spec.has_glyph_proc || spec.floor) << e;
    EXPECT_EQ(spec.cycle, -1) << e;
  }
  // Comparing addresses shows that a number within the table yields the row itself and not a copy
  // or the default row.
  EXPECT_EQ(&element_spec(kPlayer), &element_catalog[kPlayer]);
}
