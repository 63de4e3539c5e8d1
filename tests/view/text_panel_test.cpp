/*
 * Checks the scrolling text panel from its line store up to the interactive viewer, along with the
 * popup prompt. Most tests fill a panel, draw it or run the viewer over scripted input, and then
 * read the screen cells and the globals input.key and panel_cancelled that the viewer leaves
 * behind. Drawing is anchored on the middle row, 13: line n appears at row 13 + n - position, and
 * many expected rows below follow from that. Loading a linked text and printing go through the
 * global panel_services, which the tests concerned set for themselves.
 */
#include "view/text_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/video.h"
#include "support/harness.h"

namespace {

std::string repeat(int count, char c) { return std::string(static_cast<size_t>(count), c); }

// A panel of lines, positioned on line `position`.
void fill(TextPanel& panel, const std::vector<std::string>& lines, int position = 1) {
  // The reset has to come first, because it drops the old lines and puts the position back to 1.
  // It leaves the title and link label alone, so a test may set those before or after calling
  // fill.
  panel_reset(panel);
  for (const std::string& line : lines) panel_add_line(panel, line);
  panel.position = static_cast<int16_t>(position);
}

std::vector<std::string> numbered_lines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

// The 45 cells of a text row from column 7.
std::string text_row(int row) { return screen_text(7, row, 45); }

TEST(PanelRows, SharedRowsAreBuiltByInit) {
  ScreenTest test;
  std::string dotted = repeat(45, ' ');
  // Positions count from 1, so the dots fall on every fifth cell, at indexes 4, 9 and so on up to
  // 44.
  for (int position = 5; position <= 45; position += 5) dotted[static_cast<size_t>(position - 1)] = '\x07';
  struct Case { const std::string& row; std::string expected; };
  const Case cases[] = {
      {row_blank, repeat(45, ' ')},
      {row_marker, "\xAF" + repeat(43, ' ') + "\xAE"},
      {row_end, dotted},
      {frame_top, "\xC6\xD1" + repeat(45, '\xCD') + "\xD1\xB5"},
      {frame_bottom, "\xC6\xCF" + repeat(45, '\xCD') + "\xCF\xB5"},
      {frame_divider, " \xC6" + repeat(45, '\xCD') + "\xB5 "},
      {frame_blank, " \xB3" + repeat(45, ' ') + "\xB3 "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.row, c.expected);
}

// An item is cut to 50 characters and a line to 58. Once 1024 lines are stored, further appends
// are dropped without disturbing the last one, and asking for a line outside 1 to line_count gives
// an empty string.
TEST(PanelLines, AppendsCutAndStopAtCapacity) {
  TextPanel panel;
  panel_reset(panel);
  panel_add_item(panel, repeat(60, 'i'));
  panel_add_line(panel, repeat(60, 'l'));
  EXPECT_EQ(panel_line(panel, 1), repeat(50, 'i'));
  EXPECT_EQ(panel_line(panel, 2), repeat(58, 'l'));
  for (int n = 3; n <= 1024; ++n) panel_add_line(panel, "x" + std::to_string(n));
  panel_add_line(panel, "one too many");
  panel_add_item(panel, "and another");
  EXPECT_EQ(panel.line_count, 1024);
  EXPECT_EQ(panel_line(panel, 1024), "x1024");
  EXPECT_EQ(panel_line(panel, 1025), "");
  EXPECT_EQ(panel_line(panel, 0), "");
  EXPECT_EQ(panel_line(panel, -3), "");
}

TEST(PanelLines, ResetAndClearKeepWhatTheyShould) {
  TextPanel panel;
  panel.title = "Title";
  panel.link_label = "label";
  fill(panel, numbered_lines(5), 4);
  // Set only after fill, whose reset would have emptied it. The same goes for the second
  // assignment below, which gives the reset something to remove.
  panel.file_name = "ABOUT.HLP";
  panel_clear(panel);
  EXPECT_EQ(panel.line_count, 0);
  EXPECT_EQ(panel.position, 4) << "clear leaves the position";
  EXPECT_EQ(panel.file_name, "");
  EXPECT_EQ(panel_line(panel, 1), "") << "released lines are gone";
  panel.file_name = "X";
  panel_reset(panel);
  EXPECT_EQ(panel.position, 1);
  EXPECT_EQ(panel.file_name, "");
  EXPECT_EQ(panel.title, "Title");
  EXPECT_EQ(panel.link_label, "label");
}

TEST(PanelDraw, FirstLineWithTheHelpHeader) {
  ScreenTest test;
  TextPanel panel;
  panel.title = "Help";
  fill(panel, numbered_lines(10), 1);
  panel_draw(panel, true);
  for (int row : {6, 7, 10, 11}) EXPECT_EQ(text_row(row), row_blank) << row;
  EXPECT_EQ(screen_text(7, 8, 31), "   Use \x18 \x19, Enter to view text,");
  EXPECT_EQ(screen_attr(7, 8), 0x1A);
  EXPECT_EQ(screen_attr(14, 8), 0x1F);
  EXPECT_EQ(screen_attr(25, 8), 0x1A);
  EXPECT_EQ(screen_text(8, 9, 26), "           Alt-P to print.");
  EXPECT_EQ(screen_attr(19, 9), 0x1F);
  EXPECT_EQ(screen_attr(26, 9), 0x1A);
  EXPECT_EQ(text_row(12), row_end);
  EXPECT_EQ(screen_text(7, 13, 45), "\xAF line 1" + repeat(36, ' ') + "\xAE");
  EXPECT_EQ(screen_attr(7, 13), 0x1C);
  EXPECT_EQ(screen_attr(51, 13), 0x1C);
  EXPECT_EQ(screen_attr(9, 13), 0x1E);
  EXPECT_EQ(screen_text(9, 20, 6), "line 8");
  EXPECT_EQ(screen_text(7, 4, 45), repeat(21, ' ') + "Help" + repeat(20, ' '));
  EXPECT_EQ(screen_attr(28, 4), 0x1E);
}

TEST(PanelDraw, FirstLineWithoutTheHeaderAndTheLastLine) {
  ScreenTest test;
  TextPanel panel;
  fill(panel, numbered_lines(10), 1);
  panel_draw(panel, false);
  for (int row = 6; row <= 11; ++row) EXPECT_EQ(text_row(row), row_blank) << row;
  panel.position = 10;
  panel_draw(panel, true);
  EXPECT_EQ(screen_text(9, 13, 7), "line 10");
  EXPECT_EQ(screen_text(9, 12, 6), "line 9");
  EXPECT_EQ(text_row(14), row_end);
  for (int row = 15; row <= 20; ++row) EXPECT_EQ(text_row(row), row_blank) << row;
  EXPECT_EQ(screen_attr(7, 14), 0x1E);
}

// The first character decides the kind: '!' is a link with a bullet, ':' a labelled heading, '$' a
// centred line, and anything else is plain. Links and headings show what follows the first
// semicolon, so "!x;a;b" shows "a;b"; without a semicolon they show the whole line, mark included.
// In plain text a semicolon means nothing. "Hello" is centred at (50 - 5) / 2 + 5 = 27.
TEST(PanelDraw, EachLineKindHasItsPlaceAndColour) {
  struct Case { const char* line; int column; const char* shown; uint8_t colour; bool bullet; };
  const Case cases[] = {
      {"!intro;Introduction", 14, "Introduction", 0x1F, true},
      {"!intro", 14, "!intro", 0x1F, true},
      {":intro;The start", 9, "The start", 0x1F, false},
      {":intro", 9, ":intro", 0x1F, false},
      {"$Hello", 27, "Hello", 0x1F, false},
      {"plain; text", 9, "plain; text", 0x1E, false},
      {"a;b;c", 9, "a;b;c", 0x1E, false},
      {"!x;a;b", 14, "a;b", 0x1F, true},
  };
  for (const Case& c : cases) {
    ScreenTest test;
    TextPanel panel;
    fill(panel, {"above", c.line});
    panel_draw(panel, false);
    std::string shown = c.shown;
    EXPECT_EQ(screen_text(c.column, 14, static_cast<int>(shown.size())), shown) << c.line;
    EXPECT_EQ(screen_attr(c.column, 14), c.colour) << c.line;
    if (c.bullet) {
      EXPECT_EQ(screen_text(11, 14, 1), "\x10") << c.line;
      EXPECT_EQ(screen_attr(11, 14), 0x1D);
    } else {
      EXPECT_NE(screen_text(11, 14, 1), "\x10") << c.line;
    }
  }
}

// Fills the whole screen with letters in varied colours.
void fill_screen_with_letters() {
  for (int row = 0; row < 25; ++row) {
    std::string pattern;
    // The letters shift by one per row and each row has its own colour, so a cell restored to the
    // wrong place or not at all differs from the saved copy.
    for (int x = 0; x < 80; ++x) pattern.push_back(static_cast<char>('A' + (x + row) % 26));
    screen_write(0, static_cast<uint8_t>(row), static_cast<uint8_t>(row + 1), pattern);
  }
}

TEST(PanelDraw, LongLinesStopAtTheMarkersAndLeaveNothingBehind) {
  ScreenTest test;
  fill_screen_with_letters();
  const auto before = screen;
  TextPanel panel;
  panel.title = repeat(58, 't');
  fill(panel, {repeat(58, 'w'), "!x;" + repeat(55, 'k'), ":x;" + repeat(55, 'b'), "$" + repeat(57, 'h')});
  panel_open_window(panel);
  // Drawing at each position moves the long lines through different rows, so text spilling past
  // the frame in any of these drawings would still be on screen for the checks below or after the
  // window closes.
  for (int position = 1; position <= 4; ++position) {
    panel.position = static_cast<int16_t>(position);
    panel_draw(panel, false);
  }
  // Line 1 three rows above line 4, the current one.
  EXPECT_EQ(screen_text(7, 10, 47), "  " + repeat(42, 'w') + " \xB3 ");
  // Text ends at column 50, just inside the right marker's column. A link starts at 14 and so has
  // room for 50 - 14 + 1 = 37 characters, a heading or plain line starts at 9 and has 42, and a
  // centred line may use all 43 between the markers.
  EXPECT_EQ(screen_text(14, 11, 39), repeat(37, 'k') + " \xB3");
  EXPECT_EQ(screen_text(9, 12, 44), repeat(42, 'b') + " \xB3");
  EXPECT_EQ(screen_text(7, 13, 47), "\xAF" + repeat(43, 'h') + "\xAE\xB3 ") << "the markers stay";
  EXPECT_EQ(screen_text(5, 4, 49), " \xB3" + repeat(45, 't') + "\xB3 ") << "the title within the frame";
  panel_close_window(panel);
  EXPECT_TRUE(screen == before) << screen_dump();
}

// The window opens and closes with its animation by default; with the
// animations turned off, or with a key already typed ahead as it starts,
// it takes no time, and ends drawn the same.
TEST(PanelWindow, OpensWithFrameAndRestoresWhatItCovered) {
  enum class Before { kNothing, kAnimationOff, kKeyWaiting };
  struct Case {
    Before before;
    int64_t opening_us, closing_us;
  };
  const Case cases[] = {
      {Before::kNothing, 250000, 180000},  // ten steps of 25 ms, ten of 18 ms
      {Before::kAnimationOff, 0, 0},
      {Before::kKeyWaiting, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.before));
    ScreenTest test;
    if (c.before == Before::kAnimationOff) video.window_animation = WindowAnimation::kOff;
    // Nothing in this test reads the key. It must still be waiting when the window closes, which
    // is why the closing time is 0 as well.
    if (c.before == Before::kKeyWaiting) test.script.key(27);
    fill_screen_with_letters();
    const auto before = screen;
    TextPanel panel;
    panel.title = "Title";
    fill(panel, {"only line"});
    // The clock is the headless platform's own, so the animation steps can be compared exactly,
    // without tolerance.
    int64_t start = test.headless.now_us();
    panel_open_window(panel);
    EXPECT_EQ(test.headless.now_us() - start, c.opening_us);
    EXPECT_EQ(screen_text(5, 3, 49), frame_top);
    EXPECT_EQ(screen_text(5, 21, 49), frame_bottom);
    EXPECT_EQ(screen_text(5, 5, 49), frame_divider);
    for (int row = 6; row <= 20; ++row) EXPECT_EQ(screen_text(5, row, 49), frame_blank) << row;
    EXPECT_EQ(screen_attr(5, 3), 0x0F);
    EXPECT_EQ(screen_text(5, 4, 2), " \xB3");
    EXPECT_EQ(screen_text(27, 4, 5), "Title");
    // The frame is 49 cells wide from column 5 and so ends at 53. Column 54 must still hold the
    // letter it had before the window opened.
    EXPECT_EQ(screen_text(54, 3, 1), std::string(1, static_cast<char>(before[3 * 80 + 54].character)))
        << "column 54 is saved but not drawn";
    EXPECT_EQ(screen_text(0, 3, 5), "DEFGH") << "left of the window untouched";

    panel_draw(panel, false);
    start = test.headless.now_us();
    panel_close_window(panel);
    EXPECT_EQ(test.headless.now_us() - start, c.closing_us);
    EXPECT_TRUE(screen == before) << screen_dump();
  }
}

TEST(PanelWindow, AnimationsAreOffOnlyWhenSetOff) {
  EXPECT_EQ(window_animation_setting("off"), WindowAnimation::kOff);
  // A null pointer stands for a setting that is not there. Only the exact text "off" turns
  // animations off; other spellings leave them on.
  for (const char* value : {static_cast<const char*>(nullptr), "", "on", "OFF ", "1"}) {
    EXPECT_EQ(window_animation_setting(value), WindowAnimation::kOn) << (value ? value : "unset");
  }
}

// Runs the viewer over a panel with scripted keys.
RunEnd view(ScreenTest& test, TextPanel& panel, int flags, const std::vector<uint8_t>& keys) {
  for (uint8_t key : keys) test.script.key(key);
  return test.run([&] { panel_run(panel, flags); });
}

TEST(PanelViewer, ScrollsAndClampsToTheText) {
  struct Case { int start; std::vector<uint8_t> keys; int expected; uint8_t key; bool cancelled; };
  const Case cases[] = {
      {1, {KEY_PAGE_DOWN, KEY_ENTER}, 10, KEY_ENTER, false},
      {10, {KEY_PAGE_UP, KEY_ENTER}, 1, KEY_ENTER, false},
      {1, {KEY_DOWN, KEY_DOWN, '2', KEY_UP, KEY_ESCAPE}, 3, 0, true},
      {1, {KEY_UP, KEY_ENTER}, 1, KEY_ENTER, false},
      {10, {KEY_DOWN, KEY_ESCAPE}, 10, 0, true},
      {5, {KEY_LEFT, KEY_RIGHT, 'q', KEY_ENTER}, 5, KEY_ENTER, false},
  };
  for (const Case& c : cases) {
    ScreenTest test;
    TextPanel panel;
    fill(panel, numbered_lines(10), c.start);
    // A label left from an earlier run must be emptied by the viewer, or a caller could take it
    // for a fresh choice.
    panel.link_label = "stale";
    EXPECT_EQ(view(test, panel, 0, c.keys), RunEnd::kReturned);
    EXPECT_EQ(panel.position, c.expected) << "from " << c.start;
    EXPECT_EQ(input.key, c.key);
    EXPECT_EQ(panel_cancelled, c.cancelled);
    EXPECT_EQ(panel.link_label, "");
    EXPECT_EQ(screen_text(9, 13, 7), "line " + std::to_string(c.expected) + (c.expected == 10 ? "" : " "));
  }
}

TEST(PanelViewer, LongPanelPagesByFourteen) {
  ScreenTest test;
  TextPanel panel;
  fill(panel, numbered_lines(40), 1);
  // The position goes from 1 to 15, to 29 and back to 15, so neither end of the 40 lines is
  // reached and the page size shows unclamped.
  EXPECT_EQ(view(test, panel, 0, {KEY_PAGE_DOWN, KEY_PAGE_DOWN, KEY_PAGE_UP, KEY_ENTER}), RunEnd::kReturned);
  EXPECT_EQ(panel.position, 15);
}

TEST(PanelViewer, ShiftWithAnArrowMovesAndEnds) {
  ScreenTest test;
  TextPanel panel;
  fill(panel, numbered_lines(5), 2);
  test.script.shift(KEY_DOWN);
  EXPECT_EQ(test.run([&] { panel_run(panel, 0); }), RunEnd::kReturned);
  EXPECT_EQ(panel.position, 3);
  EXPECT_FALSE(panel_cancelled);
}

// One panel for all the link tests; the number after each line is the position the cases start
// from or expect. The heading ":INTROduction" stands before the exact ":intro" on purpose, so that
// a search preferring the exact label would land on 6 instead of 5.
const std::vector<std::string> kHelpText = {
    "!intro;Read the introduction",   // 1
    "!missing;Nowhere",               // 2
    "!0123456789012345678901;Long",  // 3: label cut to 20 characters
    "plain text",                     // 4
    ":INTROduction;Introduction",     // 5: the first prefix match
    ":intro;Intro",                   // 6
    ":01234567890123456789x;Cut",     // 7
    "!;Exit",                         // 8
};

TEST(PanelViewer, LinksJumpToTheFirstLabelIgnoringCase) {
  struct Case { int start; int expected; uint8_t key; };
  const Case cases[] = {
      {1, 5, 0},           // followed: viewing goes on until Esc
      {3, 7, 0},
      {2, 2, KEY_ENTER},   // no such section: ends as on plain text
      {4, 4, KEY_ENTER},
  };
  for (const Case& c : cases) {
    ScreenTest test;
    TextPanel panel;
    fill(panel, kHelpText, c.start);
    std::vector<uint8_t> keys = {KEY_ENTER};
    // A link that was followed keeps the viewer open, so those cases need Escape to end. In the
    // others the single Enter must end it, and an added Escape would hide a failure to do so.
    if (c.key == 0) keys.push_back(KEY_ESCAPE);
    EXPECT_EQ(view(test, panel, 0, keys), RunEnd::kReturned) << "from " << c.start;
    EXPECT_EQ(panel.position, c.expected) << "from " << c.start;
    EXPECT_EQ(input.key, c.key) << "from " << c.start;
    EXPECT_EQ(panel_cancelled, c.key == 0);
    EXPECT_TRUE(input.fire_held) << "the press is taken";
  }
}

TEST(PanelViewer, NoLinksFlagOnlyEnds) {
  ScreenTest test;
  TextPanel panel;
  fill(panel, kHelpText, 1);
  EXPECT_EQ(view(test, panel, kPanelNoLinks, {KEY_ENTER}), RunEnd::kReturned);
  EXPECT_EQ(panel.position, 1);
  EXPECT_EQ(input.key, KEY_ENTER);
  EXPECT_EQ(panel.link_label, "");
}

// The label comes back without its '!' and cut to 20 characters. The link "!;Exit" and a plain
// line both give an empty label, so a caller cannot tell them apart by that; panel_cancelled stays
// false for both, unlike after Escape.
TEST(PanelViewer, ChoiceModeReturnsTheLabel) {
  struct Case { int start; const char* label; };
  const Case cases[] = {{1, "intro"}, {3, "01234567890123456789"}, {8, ""}, {4, ""}};
  for (const Case& c : cases) {
    ScreenTest test;
    TextPanel panel;
    fill(panel, kHelpText, c.start);
    EXPECT_EQ(view(test, panel, kPanelChoice, {KEY_ENTER}), RunEnd::kReturned);
    EXPECT_EQ(panel.link_label, c.label);
    EXPECT_EQ(input.key, KEY_ENTER);
    EXPECT_FALSE(panel_cancelled);
    EXPECT_EQ(panel.position, c.start);
  }
}

TEST(PanelViewer, HintReplacesTheTitleOnlyAfterMovingOntoALink) {
  struct Case { int flags; const char* hint; };
  const Case cases[] = {
      {0, "\xAEPress ENTER for more info\xAF"},
      {kPanelChoice, "\xAEPress ENTER to select this\xAF"},
  };
  for (const Case& c : cases) {
    ScreenTest test;
    TextPanel panel;
    panel.title = "Topics";
    fill(panel, {"plain", "!a;Link", "plain"}, 1);
    std::string hint = c.hint;
    // The hint is centred like a title. The two hints are 27 and 28 characters long, and with the
    // division rounding down both start at 11 + 5 = 16.
    int hint_column = (50 - static_cast<int>(hint.size())) / 2 + 5;
    std::string on_link, off_link;
    // The callbacks read the title row between keys, while the viewer is still open. After the run
    // ends it would be too late to see the hint.
    test.script.key(KEY_DOWN)
        .then([&] { on_link = screen_text(hint_column, 4, static_cast<int>(hint.size())); })
        .key(KEY_DOWN)
        .then([&] { off_link = screen_text(27, 4, 6); })
        .key(KEY_ESCAPE);
    EXPECT_EQ(test.run([&] { panel_run(panel, c.flags); }), RunEnd::kReturned);
    EXPECT_EQ(on_link, hint);
    EXPECT_EQ(off_link, "Topics");
  }
}

// A stand-in for the help layer's loader, recording what it was asked.
std::string loaded_name;
// Starts as true so that the later check for false passes only if the loader was really called,
// and called without asking for a report.
bool loaded_report_missing = true;
// Only appends, so the old lines must be gone before the viewer calls it. It sets the position
// itself because clearing a panel leaves the position as it was.
void load_two_lines(TextPanel& panel, std::string_view name, MissingText missing) {
  loaded_name = name;
  loaded_report_missing = missing == MissingText::kReport;
  panel_add_line(panel, "first of " + std::string(name));
  panel_add_line(panel, "second");
  panel.position = 1;
}

// A '-' after the '!' marks a link to a file, and what follows up to the semicolon is the name
// passed to the loader. Three lines are there before and two after, so the old text was released
// first. The position goes to 1 on loading and to 2 with Down.
TEST(PanelViewer, FileLinkLoadsTheNamedTextAndViewingGoesOn) {
  ScreenTest test;
  panel_services.load = load_two_lines;
  TextPanel panel;
  panel.title = "Kept";
  fill(panel, {"plain", "!-ABOUT;About", "after"}, 2);
  std::string header;
  test.script.key(KEY_ENTER).then([&] { header = screen_text(7, 8, 6); }).key(KEY_DOWN).key(KEY_ESCAPE);
  EXPECT_EQ(test.run([&] { panel_run(panel, kPanelChoice); }), RunEnd::kReturned);
  EXPECT_EQ(loaded_name, "ABOUT");
  EXPECT_FALSE(loaded_report_missing);
  EXPECT_EQ(panel.line_count, 2);
  EXPECT_EQ(panel_line(panel, 1), "first of ABOUT");
  EXPECT_EQ(panel.position, 2);
  EXPECT_TRUE(panel_cancelled);
  EXPECT_EQ(panel.link_label, "") << "a file link is opened, not chosen";
  EXPECT_EQ(header, "   Use") << "the help header comes on";
  EXPECT_EQ(panel.title, "Kept");
}

TEST(PanelViewer, FileLinkThatLoadsNothingEndsWithAnEmptyPanel) {
  ScreenTest test;
  panel_services.load = [](TextPanel&, std::string_view, MissingText) {};  // finds nothing
  TextPanel panel;
  fill(panel, {"!-nofile;Missing", "other"}, 1);
  // No Escape is queued, so the viewer must end by itself when the loader adds no lines. It does
  // not count as cancelled.
  EXPECT_EQ(view(test, panel, 0, {KEY_ENTER}), RunEnd::kReturned);
  EXPECT_EQ(panel.line_count, 0);
  EXPECT_EQ(panel_line(panel, 2), "") << "the old lines were released";
  EXPECT_FALSE(panel_cancelled);
}

#ifndef NDEBUG
// Services left unconnected are the caller's bug, and it shows at once.
TEST(PanelViewerDeathTest, FileLinkWithoutServicesStopsTheProgram) {
  ScreenTest test;
  // The services are global and other tests connect theirs, so they are emptied here explicitly.
  panel_services = PanelServices{};
  TextPanel panel;
  fill(panel, {"!-ABOUT;About"}, 1);
  // The statement runs in a child process, which must die with a message containing "panel
  // services". The test is compiled only without NDEBUG, as the check it relies on is absent
  // otherwise.
  EXPECT_DEATH(view(test, panel, 0, {KEY_ENTER}), "panel services");
}
#endif

int prints = 0;
int printed_lines = 0;
// Takes the line count at the moment of printing, which shows that the viewer passes the panel
// with its lines still in place.
void count_print(const TextPanel& panel) {
  ++prints;
  printed_lines = panel.line_count;
}

TEST(PanelViewer, AltPPrintsAndViewingGoesOn) {
  ScreenTest test;
  panel_services.print = count_print;
  TextPanel panel;
  fill(panel, numbered_lines(3), 1);
  EXPECT_EQ(view(test, panel, 0, {KEY_ALT_P, KEY_DOWN, KEY_ESCAPE}), RunEnd::kReturned);
  EXPECT_EQ(prints, 1);
  EXPECT_EQ(printed_lines, 3);
  EXPECT_EQ(panel.position, 2);
}

// Letters keep their case and the dot is accepted, so the field takes text as typed. Escape
// empties the result, where prompt_text and prompt_string would give back the old value.
TEST(PopupPrompt, AsksInAFramedBoxAndRedrawsTheBoardUnderIt) {
  struct Case { std::vector<uint8_t> keys; const char* expected; };
  const Case cases[] = {
      {{'a', 'B', '.', KEY_ENTER}, "aB."},
      {{'a', 'b', KEY_ESCAPE}, ""},
  };
  for (const Case& c : cases) {
    ScreenTest test;
    std::string result = "old";
    for (uint8_t key : c.keys) test.script.key(key);
    EXPECT_EQ(test.run([&] { popup_prompt("Find:", result, 10); }), RunEnd::kReturned);
    EXPECT_EQ(result, c.expected);
    for (int row = 18; row <= 23; ++row) {
      // 0x4F is the box colour, so no cell of it may remain once the board is redrawn. ASSERT
      // stops at the first such cell; EXPECT would print a screen dump for each one.
      for (int x = 3; x <= 53; ++x) ASSERT_NE(screen_attr(x, row), 0x4F) << x << "," << row << "\n" << screen_dump();
    }
  }
}

TEST(PopupPrompt, BoxLayout) {
  ScreenTest test;
  std::string result = "old";
  // One key and no Enter keeps the box on screen for the checks. The typed 'x' replaces "old" and
  // moves the marker from column 22 to 23.
  test.script.key('x');
  EXPECT_EQ(test.run([&] { popup_prompt("Find:", result, 10); }), RunEnd::kScriptEnded);
  EXPECT_EQ(screen_text(3, 18, 49), frame_top);
  EXPECT_EQ(screen_text(3, 20, 49), frame_divider);
  EXPECT_EQ(screen_text(3, 23, 49), frame_bottom);
  EXPECT_EQ(screen_attr(3, 22), 0x4F);
  EXPECT_EQ(screen_text(26, 19, 5), "Find:") << "(50 - 5) div 2 + 4";
  EXPECT_EQ(screen_attr(26, 19), 0x4F);
  EXPECT_EQ(screen_text(22, 22, 10), "x         ") << "field of width 10 at (42 - 10) div 2 + 6";
  EXPECT_EQ(screen_attr(22, 22), 0x4E);
  EXPECT_EQ(screen_text(23, 21, 1), "\x1F") << "marker above the next character";
  EXPECT_EQ(screen_attr(23, 21), 0x4F);
}

}  // namespace

// The first click of a double click brings its line to the middle row; the
// second, on the row the first was made on, chooses that line. Two clicks
// apart in time, or with a key between, are two single clicks: the second
// selects the line shown under it by then.
TEST(PanelViewer, ADoubleClickChoosesTheLineTheFirstClickSelected) {
  struct ClickCase {
    const char* what;
    int between_ticks;  // virtual time between the clicks
    uint8_t key_between;  // a key pressed between them, 0 for none
    const char* chosen;  // the label chosen, nullptr when the viewer goes on
    int position;        // the line selected when it goes on
  };
  const ClickCase cases[] = {
      {"a double click", 0, 0, "l4", 0},
      {"a double click at its slowest", 9, 0, "l4", 0},
      {"two clicks too far apart", 11, 0, nullptr, 7},
      {"a key between", 0, KEY_LEFT, nullptr, 7},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenTest test;
    TextPanel panel;
    std::vector<std::string> links;
    for (int n = 1; n <= 12; ++n) links.push_back("!l" + std::to_string(n) + ";Line " + std::to_string(n));
    fill(panel, links, 1);
    // Line 4 shows three rows below the middle.
    test.script.click(20, kPanelMiddleRow + 3);
    if (c.between_ticks > 0) test.script.wait(c.between_ticks);
    // Left does not move the panel, so a position of 7 shows that the key only broke the pair of
    // clicks.
    if (c.key_between != 0) test.script.key(c.key_between);
    test.script.click(20, kPanelMiddleRow + 3);
    // In choice mode choosing a link ends the viewer with its label. Two single clicks only
    // select, so the viewer is still waiting when the script runs out.
    RunEnd end = test.run([&] { panel_run(panel, kPanelChoice); });
    if (c.chosen != nullptr) {
      EXPECT_EQ(end, RunEnd::kReturned);
      EXPECT_EQ(panel.link_label, c.chosen);
    } else {
      EXPECT_EQ(end, RunEnd::kScriptEnded);
      EXPECT_EQ(panel.position, c.position);
    }
    panel_clear(panel);
  }
}
