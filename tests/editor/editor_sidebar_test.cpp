/*
 * Checks the editor's sidebar and title line by reading characters and colour bytes back from the
 * screen. Some tests queue a script, let run_editor play it to its end and then look at what is
 * left on the screen; others set fields of the shared editor or board state under an EditorUnit
 * and call one drawing function directly. Click areas are checked apart from drawing, by asking
 * legend_item_at what lies under a cell. Columns and rows count from 0, with the legend in columns
 * 61 to 79.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/editor_sidebar.h"
#include "editor_fixture.h"
#include "platform/video.h"

namespace {

// The length of text decides how many cells are compared, so its spaces count too: " Plot  " at
// column 68 covers 68 to 74.
struct LegendCase {
  int x;
  int y;
  uint8_t colour;
  std::string text;
};

// The legend's fixed texts, as an author sees them on a fresh editor.
const LegendCase kLegend[] = {
    {61, 0, 0x1F, "     - - - -       "},
    {62, 1, 0x70, "  MYR* Editor  "},
    {61, 2, 0x1F, "     - - - -       "},
    {61, 4, 0x70, " L "}, {64, 4, 0x1F, " Load"}, {70, 4, 0x70, " H "}, {73, 4, 0x1F, " Help"},
    {61, 5, 0x30, " S "}, {64, 5, 0x1F, " Save"}, {70, 5, 0x30, " Q "}, {73, 5, 0x1F, " Quit"},
    {61, 7, 0x70, " B "}, {64, 7, 0x1F, " Switch boards"},
    {61, 8, 0x30, " I "}, {64, 8, 0x1F, " Board Info"},
    {61, 10, 0x70, "  f1   "}, {68, 10, 0x1F, " Item"},
    {61, 11, 0x30, "  f2   "}, {68, 11, 0x1F, " Creature"},
    {61, 12, 0x70, "  f3   "}, {68, 12, 0x1F, " Terrain"},
    {61, 13, 0x30, "  f4   "}, {68, 13, 0x1F, " Enter text"},
    {61, 15, 0x70, " Space "}, {68, 15, 0x1F, " Plot  "},
    {61, 16, 0x30, "  Tab  "}, {68, 16, 0x1F, " Mode:"}, {75, 16, 0x1E, "None"},
    {61, 18, 0x70, " P "}, {64, 18, 0x1F, " Pattern"},
    {61, 19, 0x30, " C "}, {64, 19, 0x1F, " Color:"}, {72, 19, 0x1E, "Yel"}, {75, 19, 0x1F, "\x1A"},
    {76, 19, 0x1E, "Blk"},
    {78, 23, 0x1F, "D"},
};

// The characters are compared in one piece but the colour cell by cell, so a text that is only
// partly in its colour fails at the exact column.
void expect_text(const LegendCase& item) {
  EXPECT_EQ(screen_text(item.x, item.y, static_cast<int>(item.text.size())), item.text)
      << "at (" << item.x << ", " << item.y << ")\n" << screen_dump();
  for (int i = 0; i < static_cast<int>(item.text.size()); ++i) {
    EXPECT_EQ(screen_attr(item.x + i, item.y), item.colour) << "at (" << item.x + i << ", " << item.y << ")";
  }
}

TEST(EditorLegend, FreshEditorShowsEveryFixedTextInItsColour) {
  ScreenTest test;
  title_first_board(test.script);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  for (const LegendCase& item : kLegend) expect_text(item);
}

// The one table the legend is drawn from and clicked through: every row is
// on the screen where its click area is, and each of its cells runs its
// command (texts without one run nothing).
TEST(EditorLegend, EveryTextIsDrawnWhereAClickRunsItsCommand) {
  ScreenTest test;
  title_first_board(test.script);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  for (const LegendItem& item : legend_items()) {
    std::string text = item.text;
    SCOPED_TRACE("\"" + text + "\" at (" + std::to_string(item.x) + ", " + std::to_string(item.y) + ")");
    expect_text({item.x, item.y, item.colour, text});
    for (int x = item.x; x < item.x + static_cast<int>(text.size()); ++x) {
      const LegendItem* clicked = legend_item_at(x, item.y);
      // An entry whose left is 0 has no command: its text is drawn, yet the lookup must return
      // null on its cells.
      if (item.left == 0) {
        EXPECT_EQ(clicked, nullptr) << "column " << x;
      } else {
        // Ends the test on a null item, since the next two checks read through the pointer.
        ASSERT_NE(clicked, nullptr) << "column " << x;
        EXPECT_EQ(clicked->left, item.left) << "column " << x;
        EXPECT_EQ(clicked->right, item.right) << "column " << x;
      }
    }
  }
}

// The gaps between texts belong to the text before them, up to the next
// text or the sidebar's edge; the menu-colour letter takes its cell only.
TEST(EditorLegend, ClickAreasReachAcrossTheGapsOfTheirRow) {
  struct Probe {
    int x, y;
    KeyCode left, right;  // 0: nothing there
  };
  // On row 4 " Load" covers columns 64 to 68, so the gap at 69 still answers L, while " H " starts
  // at 70. The P and C rows have different left and right codes, so a mix-up of the two would show
  // there.
  const Probe probes[] = {
      {69, 4, 'L', 'L'},        {79, 4, 'H', 'H'},          {69, 5, 'S', 'S'},    {79, 5, 'Q', 'Q'},
      {79, 7, 'B', 'B'},        {79, 13, KEY_F4, KEY_F4},   {79, 15, ' ', ' '},   {79, 16, KEY_TAB, KEY_TAB},
      {79, 18, 'p', 'P'},       {74, 19, 'C', 'c'},         {79, 19, 'C', 'c'},   {78, 23, 'D', 'D'},
      {79, 23, 0, 0},           {77, 23, 0, 0},             {70, 1, 0, 0},        {70, 3, 0, 0},
      {70, 14, 0, 0},           {70, 20, 0, 0},
  };
  for (const Probe& probe : probes) {
    const LegendItem* item = legend_item_at(probe.x, probe.y);
    SCOPED_TRACE(std::to_string(probe.x) + ", " + std::to_string(probe.y));
    if (probe.left == 0) {
      EXPECT_EQ(item, nullptr);
      continue;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->left, probe.left);
    EXPECT_EQ(item->right, probe.right);
  }
}

TEST(EditorLegend, PatternRowSwatchesAndMarkers) {
  ScreenTest test;
  title_first_board(test.script);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  // Patterns 1..6: solid, normal, breakable wall, water, empty, line wall.
  const uint8_t patterns[] = {219, 178, 177, 176, 32, 206};
  // The cast matters where char is signed: there 219 would read as -37 and never equal the table's
  // value.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(static_cast<uint8_t>(screen_text(61 + i, 21, 1)[0]), patterns[i]) << "pattern " << i + 1;
    EXPECT_EQ(screen_attr(61 + i, 21), 0x0F);
  }
  // The slots follow the six patterns directly, slot 1 at column 67 and slot 10 at 76. An empty
  // slot holds character 0, which a comparison with a space would miss.
  for (int slot = 1; slot <= 10; ++slot) {
    EXPECT_EQ(screen_text(66 + slot, 21, 1)[0], '\0') << "empty slot " << slot;
    EXPECT_EQ(screen_attr(66 + slot, 21), 0x0F);
  }
  // 16 + i is background 1 with foreground i, so swatch 14 has attribute 0x1E.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(static_cast<uint8_t>(screen_text(61 + i, 23, 1)[0]), 219);
    EXPECT_EQ(screen_attr(61 + i, 23), 16 + i) << "swatch " << i;
  }
  // Pattern 1 is selected; yellow foreground (14) on black (0).
  EXPECT_EQ(screen_text(61, 22, 16), "\x1E               ");
  EXPECT_EQ(screen_text(61, 24, 16), "^             \x18 ");
  EXPECT_EQ(screen_attr(75, 24), 0x1F);
}

// The low four bits of paint are the foreground, the high four the background, and each is marked
// at column 61 plus its number. 0x4C puts the arrow for 12 at column 73 and the caret for 4 at 65.
struct ColourCase {
  int16_t paint;
  const char* foreground;
  const char* background;
  std::string markers;  // row 24, columns 61..76
  uint8_t marker_colour;
};

TEST(EditorLegend, ColourIndicatorNamesAndMarksBothColours) {
  const ColourCase cases[] = {
      {0x0E, "Yel", "Blk", "^             \x18 ", 0x1F},
      {0x1F, "Wht", "DBl", " ^             \x18", 0x1F},
      {0x4C, "LRe", "DRe", "    ^       \x18   ", 0x1F},
      // Equal colours: one blinking mark.
      {0x11, "DBl", "DBl", " \x1E              ", 0x9F},
  };
  for (const ColourCase& c : cases) {
    EditorUnit unit;
    editor.paint_colour = c.paint;
    show_colour_indicator();
    EXPECT_EQ(screen_text(72, 19, 3), c.foreground) << std::hex << c.paint;
    EXPECT_EQ(screen_text(76, 19, 3), c.background) << std::hex << c.paint;
    EXPECT_EQ(screen_text(61, 24, 16), c.markers) << std::hex << c.paint;
    // Skipping spaces and carets leaves the foreground mark, or the joint mark when both colours
    // are equal. Its 0x9F is 0x1F with the top bit set, which makes it blink.
    size_t mark = c.markers.find_first_not_of(" ^");
    EXPECT_EQ(screen_attr(61 + static_cast<int>(mark), 24), c.marker_colour) << std::hex << c.paint;
  }
}

TEST(EditorLegend, PatternMarkerStandsOverItsPattern) {
  EditorUnit unit;
  // These are the first and last built-in patterns and the first and last copy slots. One unit
  // serves all four rounds, so each round also has the marker of the round before to erase.
  for (int pattern : {1, 6, 7, 16}) {
    editor.pattern_index = static_cast<int16_t>(pattern);
    show_pattern_marker();
    std::string row = screen_text(61, 22, 16);
    EXPECT_EQ(row.find('\x1E'), static_cast<size_t>(pattern - 1)) << "pattern " << pattern;
    EXPECT_EQ(row.find_last_of('\x1E'), static_cast<size_t>(pattern - 1)) << "old marker left behind";
  }
}

TEST(EditorLegend, ModeLineAndOverrideIndicator) {
  EditorUnit unit;
  editor.entry_mode = EntryMode::kText;
  show_mode_line();
  EXPECT_EQ(screen_text(75, 16, 4), "Text");
  EXPECT_EQ(screen_attr(75, 16), 0x9E);
  EXPECT_EQ(screen_text(61, 15, 14), "  f10   Custom");
  EXPECT_EQ(screen_attr(61, 15), 0x70);
  editor.entry_mode = EntryMode::kDraw;
  // Drawn over the text mode's line on purpose: both versions of row 15 are 14 characters long, so
  // nothing of "Custom" may remain.
  show_mode_line();
  EXPECT_EQ(screen_text(75, 16, 4), "Draw");
  EXPECT_EQ(screen_attr(75, 16), 0x9E);
  EXPECT_EQ(screen_text(61, 15, 14), " Space  Plot  ");
  editor.override_colours = true;
  show_override_indicator();
  EXPECT_EQ(screen_text(78, 23, 1), "d");
}

TEST(EditorLegend, TitleLineIsCentredOverTheBoard) {
  struct TitleCase {
    std::string name;
    int column;
  };
  const TitleCase cases[] = {
      {"", 26},
      {"Test", 27},
      {std::string(50, 'T'), 4},
  };
  // A named board's title is its name plus a space on each side, centred in 60 columns: 50 letters
  // make 52 characters, and (60 - 52) / 2 is column 4.
  for (const TitleCase& c : cases) {
    EditorUnit unit;
    board.name.assign(c.name);
    refresh_editor_screen();
    std::string shown = c.name.empty() ? " Untitled " : " " + c.name + " ";
    EXPECT_EQ(screen_text(c.column, 0, static_cast<int>(shown.size())), shown) << c.name;
    EXPECT_EQ(screen_attr(c.column, 0), 0x70);
    EXPECT_NE(screen_text(c.column - 1, 0, 1), " ") << "title starts at " << c.column;
  }
}

}  // namespace
