/*
 * Runs the sidebar's prompts against a scripted screen and checks both the value handed back and
 * the cells left behind. A test builds a ScreenTest, queues its keys or clicks, and only then
 * starts the prompt inside run, because the prompt takes its input from that script.
 * RunEnd::kReturned means the prompt ended by itself, while kScriptEnded means it was still
 * waiting when the input ran out, which lets a test inspect a prompt that is still open. Calls
 * with PromptUse::kShow only draw, so they need neither a script nor run.
 */
#include "view/sidebar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/video.h"
#include "support/harness.h"

namespace {

constexpr char kMarker = '\x1F';

// Queues each key of a case in turn.
void queue(ScreenTest& test, const std::vector<uint8_t>& keys) {
  for (uint8_t key : keys) test.script.key(key);
}

// The only marker on a row: its column, or -1 when the row shows none or more.
int marker_column(int row) {
  int found = -1;
  for (int x = 60; x < 80; ++x) {
    if (screen_cell(x, row).character != static_cast<uint8_t>(kMarker)) continue;
    // A second marker gives -2, apart from the -1 of a row with none. Neither can equal a real
    // column, so a marker left behind by a move fails the same comparison as a misplaced one.
    if (found != -1) return -2;
    found = x;
  }
  return found;
}

TEST(SidebarClear, RowIsSeparatorAndBlanksInBlueOnBlue) {
  ScreenTest test;
  // The text is exactly 20 characters long and fills columns 60 to 79, so each cell of the row
  // starts in 0x4F and a cell the clear misses shows up in the attribute loop.
  screen_write(60, 7, 0x4F, "leftover text here!!");
  sidebar_clear_row(7);
  EXPECT_EQ(screen_text(60, 7, 20), "\xB3" + std::string(19, ' '));
  for (int x = 60; x < 80; ++x) EXPECT_EQ(screen_attr(x, 7), 0x11) << x;
  EXPECT_EQ(screen_text(59, 7, 1), " ") << "the board column is not touched";

  // In colour the separator is blue on blue and cannot be seen. The same clear is repeated through
  // the monochrome writer, where the cells must come out as 0x07.
  video.writer = write_mono_direct;
  sidebar_clear();
  EXPECT_EQ(screen_attr(60, 3), 0x07) << "monochrome shows the separator";
  EXPECT_EQ(screen_attr(79, 24), 0x07);
  EXPECT_EQ(screen_attr(60, 2), 0x07);
  // The attribute alone proves nothing here, since a cleared row would also be 0x07. The blank
  // does: a clear that began one row too high would have put the separator in this cell.
  EXPECT_EQ(screen_text(60, 2, 1), " ") << "rows above 3 stay as they were";
}

// A slider takes three rows: the label at y, the marker at y + 1 and the scale at y + 2. The
// marker column is x + 1 + value, so value 4 at x = 63 gives 63 + 1 + 4 = 68, where the colon of
// the scale stands. A label ending in a semicolon and two characters names the two ends of the
// scale; without that suffix the ends are 1 and 9.
TEST(Slider, EndLabelsComeFromTheLabelSuffix) {
  ScreenTest test;
  int value = 4;
  prompt_slider(PromptUse::kShow, 63, 10, "Game speed:;FS", value);
  EXPECT_EQ(screen_text(63, 10, 14), "Game speed:   ");
  EXPECT_EQ(screen_attr(63, 10), 0x1E);
  EXPECT_EQ(screen_text(63, 12, 11), "F....:....S");
  EXPECT_EQ(screen_attr(63, 12), 0x1E);
  EXPECT_EQ(marker_column(11), 68) << "the marker stands above the colon";
  EXPECT_EQ(screen_attr(68, 11), 0x1F);

  struct Case { const char* label; const char* shown; const char* scale; };
  const Case cases[] = {
      {"Duplication rate?;SF", "Duplication rate?", "S....:....F"},
      {"Intelligence?", "Intelligence?", "1....:....9"},
      {"ab", "ab", "1....:....9"},
      {";XY", "", "X....:....Y"},
  };
  for (const Case& c : cases) {
    sidebar_clear();
    prompt_slider(PromptUse::kShow, 63, 10, c.label, value);
    std::string shown = c.shown;
    // One cell more than the label is read and must be blank, so a suffix drawn along with the
    // label would fail. For ";XY" that one cell is the whole check.
    EXPECT_EQ(screen_text(63, 10, static_cast<int>(shown.size()) + 1), shown + " ") << c.label;
    EXPECT_EQ(screen_text(63, 12, 11), c.scale) << c.label;
  }
}

// Values run from 0 to 8 while the digits on the scale run from 1 to 9, so a digit key sets one
// less than it reads: '6' gives 5. Page Up and Page Down go to the two ends, the arrows stop
// there, and Up and 'x' change nothing.
TEST(Slider, KeysSetTheValueWithinTheScale) {
  struct Case { int start; std::vector<uint8_t> keys; int expected; };
  const Case cases[] = {
      {4, {'1', KEY_ENTER}, 0},
      {4, {'9', KEY_ENTER}, 8},
      {2, {'6', KEY_ENTER}, 5},  // a digit sets the value even where it is also a direction
      {4, {KEY_PAGE_UP, KEY_ENTER}, 0},
      {4, {KEY_PAGE_DOWN, KEY_ENTER}, 8},
      {8, {KEY_RIGHT, KEY_ENTER}, 8},
      {0, {KEY_LEFT, KEY_ENTER}, 0},
      {3, {KEY_RIGHT, KEY_RIGHT, KEY_LEFT, KEY_ESCAPE}, 4},  // Escape keeps the moves
      {5, {KEY_UP, 'x', KEY_ENTER}, 5},
  };
  for (const Case& c : cases) {
    ScreenTest test;
    int value = c.start;
    queue(test, c.keys);
    EXPECT_EQ(test.run([&] { prompt_slider(PromptUse::kEdit, 63, 10, "Speed", value); }), RunEnd::kReturned);
    EXPECT_EQ(value, c.expected) << "from " << c.start;
    // The lowest value stands at column 64, one right of the low label. Because marker_column
    // rejects a row with two markers, this also proves that each move wiped the one before.
    EXPECT_EQ(marker_column(11), 64 + c.expected) << "the old marker is erased";
    EXPECT_EQ(screen_attr(64 + c.expected, 11), 0x1F) << "settled marker";
    EXPECT_EQ(screen_attr(63, 10), 0x1F) << "active label";
  }
}

// The scale "1....:....9" stands at columns 63..73 of row 12, the marker
// row above it: a click on an end label sets that end.
TEST(Slider, AClickSetsTheValueUnderThePointerAndAnEndLabelItsEnd) {
  // Over the steps the value is the column less 64, so the colon at 68 gives 4. The low label at
  // 63 and the high label at 73 lie one column outside the steps and give the nearest end. The
  // start value 3 is the result of no hit in the table, so a click that misses can be told from
  // one that lands.
  struct ClickCase { int x, y; int expected; };
  const ClickCase cases[] = {
      {63, 12, 0},  // the low label
      {73, 12, 8},  // the high label
      {68, 12, 4},  // the colon
      {64, 11, 0},  // the marker row over the first step
      {73, 11, 8},  // the marker row over the high label
      {62, 12, 3},  // left of the scale: nothing
      {74, 12, 3},  // right of it: nothing
  };
  for (const ClickCase& c : cases) {
    ScreenTest test;
    int value = 3;
    test.script.click(c.x, c.y).key(KEY_ENTER);
    EXPECT_EQ(test.run([&] { prompt_slider(PromptUse::kEdit, 63, 10, "Speed", value); }), RunEnd::kReturned);
    EXPECT_EQ(value, c.expected) << "click at " << c.x << "," << c.y;
  }
}

TEST(Slider, ShiftWithAnArrowMovesAndEnds) {
  ScreenTest test;
  int value = 4;
  // No Enter is queued after the shifted arrow, so kReturned can only come from that one key both
  // moving the marker and closing the prompt.
  test.script.shift(KEY_RIGHT);
  EXPECT_EQ(test.run([&] { prompt_slider(PromptUse::kEdit, 63, 10, "Speed", value); }), RunEnd::kReturned);
  EXPECT_EQ(value, 5);
}

TEST(CharacterPicker, StripShowsNeighboursWrappingAround) {
  ScreenTest test;
  uint8_t value = 2;
  prompt_character(PromptUse::kShow, 63, 7, "Character?", value);
  // Nine cells show the values from value - 4 to value + 4 modulo 256, with the value itself in
  // the fifth, column 68. For 2 the strip starts at 2 - 4 = -2, which is 0xFE. The explicit length
  // is needed because the string holds a zero byte that would otherwise end it.
  EXPECT_EQ(screen_text(64, 9, 9), std::string("\xFE\xFF\x00\x01\x02\x03\x04\x05\x06", 9));
  EXPECT_EQ(screen_attr(64, 9), 0x1E);
  EXPECT_EQ(screen_text(63, 7, 10), "Character?");
  EXPECT_EQ(screen_attr(63, 7), 0x1E);
  EXPECT_EQ(marker_column(8), 68) << "above the value";
  EXPECT_EQ(screen_attr(68, 8), 0x1F);
}

// The arrows step by 1, and Tab, Page Up and Page Down by 9, the width of the strip. Nothing is
// clamped: 250 + 9 = 259 wraps to 3, and 3 - 9 = -6 wraps to 250. Up and Down are ignored.
TEST(CharacterPicker, StepsWrapFrom255ToZeroAndBack) {
  struct Case { uint8_t start; std::vector<uint8_t> keys; uint8_t expected; };
  const Case cases[] = {
      {0, {KEY_LEFT, KEY_ENTER}, 255},
      {255, {KEY_RIGHT, KEY_ENTER}, 0},
      {10, {KEY_TAB, KEY_ENTER}, 19},
      {250, {KEY_PAGE_DOWN, KEY_ENTER}, 3},
      {3, {KEY_PAGE_UP, KEY_ENTER}, 250},
      {65, {KEY_UP, KEY_DOWN, KEY_ENTER}, 65},
      {65, {KEY_RIGHT, KEY_ESCAPE}, 66},  // Escape keeps the step
  };
  for (const Case& c : cases) {
    ScreenTest test;
    uint8_t value = c.start;
    queue(test, c.keys);
    EXPECT_EQ(test.run([&] { prompt_character(PromptUse::kEdit, 63, 7, "Char", value); }), RunEnd::kReturned);
    EXPECT_EQ(value, c.expected) << "from " << int{c.start};
    EXPECT_EQ(screen_cell(68, 9).character, c.expected) << "the value sits under the marker";
    EXPECT_EQ(screen_attr(63, 7), 0x1F);
  }
}

// The value is the index of a word in the space-separated list, and the marker stands over the
// start of that word. "Bullets" starts at column 63 and, being seven letters and a space, puts
// "Stars" at 63 + 8 = 71. Unlike the character picker, moves stop at the first and last word.
TEST(Choice, PageKeysJumpAndMovesStayInTheList) {
  struct Case { int start; std::vector<uint8_t> keys; int expected; int marker; };
  const Case cases[] = {
      {0, {KEY_PAGE_DOWN, KEY_ENTER}, 1, 71},
      {1, {KEY_RIGHT, KEY_ENTER}, 1, 71},
      {1, {KEY_PAGE_UP, KEY_ENTER}, 0, 63},
      {0, {KEY_LEFT, KEY_ENTER}, 0, 63},
      {0, {KEY_RIGHT, KEY_ESCAPE}, 1, 71},
  };
  for (const Case& c : cases) {
    ScreenTest test;
    int value = c.start;
    queue(test, c.keys);
    EXPECT_EQ(test.run([&] { prompt_choice(PromptUse::kEdit, 10, "Shoots:", "Bullets Stars", value); }), RunEnd::kReturned);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(marker_column(11), c.marker) << "over the first letter of the word";
    EXPECT_EQ(screen_attr(c.marker, 11), 0x1F);
    EXPECT_EQ(screen_text(63, 12, 13), "Bullets Stars");
    EXPECT_EQ(screen_attr(63, 10), 0x1F);
  }
}

// The choices stand in the order (0, -1), (0, 1), (-1, 0), (1, 0), matching the arrows drawn below
// them. A start that is none of these, such as (0, 0) or (5, 7), falls to the last one, so Enter
// alone turns it into (1, 0) and the old step is not kept.
TEST(StepDirection, StartsFromTheStepAndReturnsATableStep) {
  struct Case { int16_t x, y; std::vector<uint8_t> keys; int16_t expected_x, expected_y; };
  const Case cases[] = {
      {0, 0, {KEY_ENTER}, 1, 0},
      {5, 7, {KEY_ENTER}, 1, 0},
      {0, -1, {KEY_ENTER}, 0, -1},
      {0, -1, {KEY_RIGHT, KEY_ENTER}, 0, 1},
      {-1, 0, {KEY_RIGHT, KEY_ESCAPE}, 1, 0},  // the moved choice comes back after Escape too
      {1, 0, {KEY_PAGE_UP, KEY_ENTER}, 0, -1},
  };
  for (const Case& c : cases) {
    ScreenTest test;
    int16_t x = c.x, y = c.y;
    queue(test, c.keys);
    EXPECT_EQ(test.run([&] { prompt_step_direction(PromptUse::kEdit, 10, "Direction?", x, y); }), RunEnd::kReturned);
    EXPECT_EQ(x, c.expected_x) << c.x << "," << c.y;
    EXPECT_EQ(y, c.expected_y) << c.x << "," << c.y;
    EXPECT_EQ(screen_text(63, 12, 7), "\x18 \x19 \x1B \x1A");
  }
}

struct TextCase {
  const char* start;
  FieldMode mode;
  int max_length;
  std::vector<uint8_t> keys;
  const char* expected;
};

// Builds the typed text plus the key that ends the prompt. Without that last key the run would
// stop with kScriptEnded instead of returning.
std::vector<uint8_t> keys_of(std::string_view text, uint8_t last) {
  std::vector<uint8_t> keys(text.begin(), text.end());
  keys.push_back(last);
  return keys;
}

// The text changes only on Enter, and Escape gives back the start even after edits. Left deletes
// like Backspace, and on an empty field it does nothing, as the third Left in the case ending in
// "5" shows. Name mode turns letters to capitals and drops the dot and the space: "ab-1.z x"
// becomes "AB-1ZX".
TEST(TextField, FirstKeyModesAndLimits) {
  const TextCase cases[] = {
      {"12", FieldMode::kDigits, 8, {'A', KEY_ENTER}, ""},  // the first key empties even when rejected
      {"12", FieldMode::kDigits, 8, {'7', KEY_ENTER}, "7"},
      {"12", FieldMode::kDigits, 8, {KEY_BACKSPACE, '3', KEY_ENTER}, "13"},  // only a typed first key empties
      {"", FieldMode::kName, 8, keys_of("ab-1.z x", KEY_ENTER), "AB-1ZX"},
      {"", FieldMode::kAny, 8, keys_of("a.B ~", KEY_ENTER), "a.B ~"},
      {"12", FieldMode::kDigits, 2, {'3', KEY_ENTER}, "12"},  // full: not emptied, not added
      {"12", FieldMode::kDigits, 2, {KEY_BACKSPACE, KEY_ENTER}, "1"},
      {"12", FieldMode::kDigits, 2, {KEY_LEFT, KEY_LEFT, KEY_LEFT, '5', KEY_ENTER}, "5"},
      {"", FieldMode::kAny, 8, keys_of("abcdefghij", KEY_ENTER), "abcdefgh"},
      {"OLD", FieldMode::kAny, 8, keys_of("new", KEY_ESCAPE), "OLD"},
      {"OLD", FieldMode::kAny, 8, {KEY_BACKSPACE, KEY_BACKSPACE, 'x', KEY_ESCAPE}, "OLD"},
      {"", FieldMode::kAny, 128, keys_of(std::string(60, 'q'), KEY_ENTER), "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"},
  };
  for (const TextCase& c : cases) {
    ScreenTest test;
    std::string text = c.start;
    queue(test, c.keys);
    EXPECT_EQ(test.run([&] { prompt_text(63, 5, 0x1E, 0x0F, 8, c.max_length, c.mode, text); }), RunEnd::kReturned);
    EXPECT_EQ(text, c.expected) << "start " << c.start << ", " << c.keys.size() << " keys";
  }
}

TEST(TextField, LongTextScrollsToShowItsEnd) {
  ScreenTest test;
  std::string text = "ABCDEFGHIJK";
  // No keys are queued, so the run ends while the field is still open and the cells below show its
  // first drawing. Of eleven characters the last eight are shown, and the marker stands one past
  // them at 10 + 8 = 18.
  EXPECT_EQ(test.run([&] { prompt_text(10, 5, 0x1E, 0x0F, 8, 20, FieldMode::kAny, text); }), RunEnd::kScriptEnded);
  EXPECT_EQ(screen_text(10, 5, 9), "DEFGHIJK ") << screen_dump();
  EXPECT_EQ(screen_attr(17, 5), 0x0F);
  EXPECT_EQ(screen_text(10, 4, 9), std::string(8, ' ') + kMarker);
  EXPECT_EQ(screen_attr(18, 4), 0x1F) << "marker: the marker background with white";
  EXPECT_EQ(screen_attr(10, 4), 0x1E);
}

TEST(TextField, MarkerFollowsTheEndAndTheFieldIsRedrawn) {
  ScreenTest test;
  std::string text = "ABC";
  test.script.key(KEY_BACKSPACE).key(KEY_BACKSPACE);
  EXPECT_EQ(test.run([&] { prompt_text(10, 5, 0x40, 0x4E, 6, 6, FieldMode::kAny, text); }), RunEnd::kScriptEnded);
  EXPECT_EQ(screen_text(10, 5, 6), "A     ");
  EXPECT_EQ(screen_attr(15, 5), 0x4E);
  EXPECT_EQ(screen_text(10, 4, 7), std::string(" ") + kMarker + "     ");
  // The marker keeps the background of the marker row and takes white as its foreground, so 0x40
  // becomes 0x4F. It stands at 10 + 1 = 11, above the cell after the one remaining letter.
  EXPECT_EQ(screen_attr(11, 4), 0x4F);
  EXPECT_EQ(screen_attr(16, 4), 0x40) << "the marker row is one wider than the field";
}

TEST(YesNo, OnlyYAnswersYes) {
  struct Case { std::vector<uint8_t> keys; bool expected; uint8_t key; };
  const Case cases[] = {
      {{'y'}, true, 'y'},
      {{'Y'}, true, 'Y'},
      {{'n'}, false, 'n'},
      {{'N'}, false, 'N'},
      {{KEY_ESCAPE}, false, KEY_ESCAPE},
      {{'x', KEY_ENTER, ' ', 'y'}, true, 'y'},
  };
  for (const Case& c : cases) {
    ScreenTest test;
    // Starting from the opposite answer makes the check fail if the prompt never delivers a
    // result.
    bool answer = !c.expected;
    queue(test, c.keys);
    EXPECT_EQ(test.run([&] { answer = prompt_yes_no("Quit? "); }), RunEnd::kReturned);
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(input.key, c.key);
    EXPECT_EQ(screen_text(60, 5, 20), "\xB3" + std::string(19, ' ')) << "row 5 is blanked";
  }
}

TEST(YesNo, ShowsTheQuestionWithABlinkingCursor) {
  ScreenTest test;
  screen_write(60, 3, 0x4F, "old sidebar content");
  EXPECT_EQ(test.run([] { prompt_yes_no("Save first? "); }), RunEnd::kScriptEnded);
  EXPECT_EQ(screen_text(63, 5, 13), "Save first? _");
  EXPECT_EQ(screen_attr(63, 5), 0x1F);
  // The question is twelve characters from column 63, so the cursor lands at 75. In 0x9E the top
  // bit is the blink bit over the plain 0x1E.
  EXPECT_EQ(screen_attr(75, 5), 0x9E);
  EXPECT_EQ(screen_attr(62, 3), 0x11) << "rows 3 to 5 are blanked first";
}

TEST(PromptString, FieldWithTitleAndSuffix) {
  ScreenTest test;
  std::string text = "WORLD";
  EXPECT_EQ(test.run([&] { prompt_string("Save world:", ".MYR", text, FieldMode::kName); }), RunEnd::kScriptEnded);
  EXPECT_EQ(screen_text(64, 3, 11), "Save world:") << "the title ends at column 74";
  EXPECT_EQ(screen_attr(74, 3), 0x1F);
  // The field is eight cells wide, columns 63 to 70, and the suffix follows it at 71 whatever the
  // length of the text. That is why "WORLD" is padded with three blanks before the dot.
  EXPECT_EQ(screen_text(63, 5, 12), "WORLD   .MYR");
  EXPECT_EQ(screen_attr(63, 5), 0x0F);
  EXPECT_EQ(screen_attr(72, 5), 0x0F);
  EXPECT_EQ(marker_column(4), 68);
  EXPECT_EQ(screen_attr(68, 4), 0x1F);
}

// The limit is the eight cells of the field, so "my-world12" loses its last two characters. In
// digit mode the first key empties "30" and the 'x' is dropped, leaving "15". Rows 3 to 5 must be
// blank again after Enter and after Escape alike.
TEST(PromptString, ModesLimitAndCleanup) {
  struct Case { FieldMode mode; std::string start; std::vector<uint8_t> keys; const char* expected; };
  const Case cases[] = {
      {FieldMode::kName, "OLD", keys_of("my-world12", KEY_ENTER), "MY-WORLD"},
      {FieldMode::kName, "OLD", keys_of("new", KEY_ESCAPE), "OLD"},
      {FieldMode::kDigits, "30", keys_of("1x5", KEY_ENTER), "15"},
  };
  for (const Case& c : cases) {
    ScreenTest test;
    std::string text = c.start;
    queue(test, c.keys);
    EXPECT_EQ(test.run([&] { prompt_string("Time limit?", " Sec", text, c.mode); }), RunEnd::kReturned);
    EXPECT_EQ(text, c.expected);
    for (int row = 3; row <= 5; ++row) EXPECT_EQ(screen_text(60, row, 20), "\xB3" + std::string(19, ' ')) << row;
  }
}

}  // namespace
