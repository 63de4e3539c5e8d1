// The editing keys on the text alone: what each key does to the lines, the
// cursor, the selection and the clipboard, as the loop applies them.
#include "panels/text_editor_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// One key of a case; shift defaults to false, so {KEY_UP} is a plain move and {KEY_UP, true} a
// selecting one.
struct Press {
  KeyCode key;
  bool shift = false;
};

// Builds a state as a run would start it, then moves the cursor. The lines must be in place before
// start_edit_run, which gives an empty text its one line, and the cursor is set after it so that
// the caller's values stand. Lines and columns count from 1.
TextEditState state_with(Lines lines, int position = 1, int column = 1) {
  TextEditState edit;
  edit.lines = std::move(lines);
  start_edit_run(edit);
  edit.position = edit.target_line = static_cast<int16_t>(position);
  edit.cursor_column = static_cast<int16_t>(column);
  return edit;
}

// Runs keys through the loop's order: clamp, the key, then settling.
void press(TextEditState& edit, const std::vector<Press>& keys) {
  for (const Press& p : keys) {
    clamp_column(edit);
    // Each key starts with its target on the cursor's line, so a target left by the key before
    // cannot carry over.
    edit.target_line = edit.position;
    apply_edit_key(edit, p.key, p.shift);
    settle_after_key(edit);
  }
}

Lines numbered(int count) {
  Lines lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

// One start state, the keys pressed on it and the state they must leave. The end of a line is one
// column past its last character: column 3 for "ab".
struct KeyCase {
  const char* name;
  Lines lines;
  int position, column;
  std::vector<Press> keys;
  Lines expected;
  int expected_position, expected_column;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class EditKeyCases : public testing::TestWithParam<KeyCase> {};

TEST_P(EditKeyCases, LeaveTextAndCursorAsExpected) {
  const KeyCase& c = GetParam();
  TextEditState edit = state_with(c.lines, c.position, c.column);
  press(edit, c.keys);
  EXPECT_EQ(edit.lines, c.expected);
  EXPECT_EQ(edit.position, c.expected_position);
  EXPECT_EQ(edit.cursor_column, c.expected_column);
}

// Cases whose result is easy to misjudge: going down from column 6 onto "ab" limits the column to
// 3, and the next line down keeps 3 instead of returning to 6. Ctrl-Y on the last line lands at
// the end of the line above, column 2 of "a". With overwriting on, X replaces b and Y replaces c,
// so the cursor ends on column 4, past the text.
const KeyCase kKeyCases[] = {
    {"RightAtEndOfLastLineStays", {"ab", "cd"}, 2, 3, {{KEY_RIGHT}}, {"ab", "cd"}, 2, 3},
    {"LeftAtStartOfFirstLineStays", {"ab", "cd"}, 1, 1, {{KEY_LEFT}}, {"ab", "cd"}, 1, 1},
    {"RightAtEndMovesToNextLineStart", {"ab", "cd"}, 1, 3, {{KEY_RIGHT}}, {"ab", "cd"}, 2, 1},
    {"LeftAtStartMovesToPreviousEnd", {"abc", "d"}, 2, 1, {{KEY_LEFT}}, {"abc", "d"}, 1, 4},
    {"DownKeepsColumnOnlyAsFarAsLineAllows", {"abcdef", "ab", "abcdef"}, 1, 6,
     {{KEY_DOWN}, {KEY_DOWN}}, {"abcdef", "ab", "abcdef"}, 3, 3},
    {"PageDownStopsAtLastLineEnd", numbered(10), 1, 1, {{KEY_PAGE_DOWN}}, numbered(10), 10, 8},
    {"PageUpStopsAtFirstLineStart", numbered(20), 20, 4, {{KEY_PAGE_UP}, {KEY_PAGE_UP}}, numbered(20), 1, 1},
    {"EnterSplitsMidLine", {"abcd"}, 1, 3, {{KEY_ENTER}}, {"ab", "cd"}, 2, 1},
    {"EnterAtColumnOneMovesWithText", {"abcd"}, 1, 1, {{KEY_ENTER}}, {"", "abcd"}, 2, 1},
    {"EnterAtEndAddsEmptyLine", {"ab", "cd"}, 1, 3, {{KEY_ENTER}}, {"ab", "", "cd"}, 2, 1},
    {"BackspaceRemovesCharacterBefore", {"abc"}, 1, 3, {{KEY_BACKSPACE}}, {"ac"}, 1, 2},
    {"BackspaceAtStartOfTextLineDoesNothing", {"ab", "cd"}, 2, 1, {{KEY_BACKSPACE}}, {"ab", "cd"}, 2, 1},
    {"BackspaceOnEmptyLineGoesToEndAbove", {"abc", "", "d"}, 2, 1, {{KEY_BACKSPACE}}, {"abc", "d"}, 1, 4},
    {"BackspaceOnEmptyFirstLine", {"", "d"}, 1, 1, {{KEY_BACKSPACE}}, {"d"}, 1, 1},
    {"DeleteRemovesCharacterUnder", {"abc"}, 1, 2, {{KEY_DELETE}}, {"ac"}, 1, 2},
    {"DeleteAtEndNeverJoins", {"ab", "cd"}, 1, 3, {{KEY_DELETE}}, {"ab", "cd"}, 1, 3},
    {"InsertTypesInFrontOfCursor", {"ac"}, 1, 2, {{'b'}}, {"abc"}, 1, 3},
    {"OverwriteReplacesUnderCursor", {"abc"}, 1, 2, {{KEY_INSERT}, {'X'}, {'Y'}}, {"aXY"}, 1, 4},
    {"OverwriteAtEndAppends", {"ab"}, 1, 3, {{KEY_INSERT}, {'c'}}, {"abc"}, 1, 4},
    {"CtrlYDeletesCurrentLine", {"a", "b", "c"}, 2, 1, {{ctrl_key('Y')}}, {"a", "c"}, 2, 1},
    {"CtrlYOnLastLineMovesUp", {"a", "b"}, 2, 1, {{ctrl_key('Y')}}, {"a"}, 1, 2},
    {"CtrlYOnOnlyLineEmptiesIt", {"abc"}, 1, 4, {{ctrl_key('Y')}}, {""}, 1, 1},
    {"KeysOutsideTableDoNothing", {"ab"}, 1, 2, {{KEY_F1}, {127}, {KEY_HOME}}, {"ab"}, 1, 2},
};

// GoogleTest builds test names from these strings, so a new case needs a unique name made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Keys, EditKeyCases, testing::ValuesIn(kKeyCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(TextEditLimits, FullLineRefusesInsertAndOverwriteAtEnd) {
  std::string full(kEditLineCapacity, 'x');
  // Column 59 is the end of a full line, so the number assumes a kEditLineCapacity of 58 and has
  // to change along with it.
  TextEditState edit = state_with({full}, 1, 59);
  press(edit, {{'a'}});
  EXPECT_EQ(edit.line(1), full);
  press(edit, {{KEY_INSERT}, {'a'}});
  EXPECT_EQ(edit.line(1), full);
  EXPECT_EQ(edit.cursor_column, 59);
  // Overwriting inside a full line still works.
  edit.cursor_column = 1;
  // No second KEY_INSERT here: overwriting is still on from the press above, and another would
  // switch back to inserting.
  press(edit, {{'a'}});
  EXPECT_EQ(edit.line(1), "a" + full.substr(1));
}

TEST(TextEditLimits, EnterAndPasteRefusedAtLineLimit) {
  TextEditState edit = state_with(Lines(kEditLineLimit, "x"), 5, 1);
  press(edit, {{KEY_ENTER}});
  EXPECT_EQ(edit.line_count(), kEditLineLimit);
  EXPECT_EQ(edit.position, 5);

  // Two free lines against a clipboard of three, so the paste can go in just partly.
  edit = state_with(Lines(kEditLineLimit - 2, "x"), 3, 1);
  edit.clipboard = {"first", "second", "third"};
  press(edit, {{ctrl_key('V')}});
  // The trailing clipboard lines go in first, so the leading one is dropped.
  ASSERT_EQ(edit.line_count(), kEditLineLimit);
  EXPECT_EQ(edit.line(3), "second");
  EXPECT_EQ(edit.line(4), "third");
  EXPECT_EQ(edit.line(5), "x");
}

TEST(TextEditLimits, LengthLimitRefusesGrowthButNotEdits) {
  TextEditState edit = state_with({"abcd", "ef"}, 1, 5);
  // Each line counts its characters and one line end: 4 + 1 for "abcd" and 2 + 1 for "ef" make 8.
  edit.length_limit = text_total_length(edit);  // 8: already full
  press(edit, {{'z'}, {KEY_ENTER}});
  EXPECT_EQ(edit.lines, (Lines{"abcd", "ef"}));
  edit.clipboard = {"q"};
  // "q" needs two places, one for itself and one for its line end, and there are none.
  press(edit, {{ctrl_key('V')}});
  EXPECT_EQ(edit.line_count(), 2);
  // Overwriting in place keeps the length, and shrinking makes room again.
  press(edit, {{KEY_LEFT}, {KEY_INSERT}, {'D'}});
  EXPECT_EQ(edit.line(1), "abcD");
  // The first key turns inserting back on. Backspace then takes away the D, bringing the length
  // from 8 to 7, and y fills the place again.
  press(edit, {{KEY_INSERT}, {KEY_BACKSPACE}, {'y'}});
  EXPECT_EQ(edit.line(1), "abcy");
}

TEST(TextEditSelection, OnlyGrowsByAdjacentLines) {
  TextEditState edit = state_with(numbered(10), 5, 1);
  press(edit, {{KEY_DOWN, true}});
  EXPECT_EQ(edit.selection_start, 5);
  EXPECT_EQ(edit.selection_end, 5);
  EXPECT_EQ(edit.position, 6);
  press(edit, {{KEY_DOWN, true}});
  EXPECT_EQ(edit.selection_end, 6);
  press(edit, {{KEY_UP, true}});  // from 7 onto 6: inside, nothing changes
  EXPECT_EQ(edit.position, 6);
  EXPECT_EQ(edit.selection_start, 5);
  EXPECT_EQ(edit.selection_end, 6);
  press(edit, {{KEY_UP, true}, {KEY_UP, true}});  // onto 5, then onto 4
  EXPECT_EQ(edit.selection_start, 4);
  EXPECT_EQ(edit.selection_end, 6);
  // A plain move does not touch it; a Shift move away from it clears it.
  press(edit, {{KEY_PAGE_DOWN}, {KEY_UP, true}});
  EXPECT_FALSE(edit.has_selection());
}

TEST(TextEditSelection, ShiftUpFromFirstLineSelectsNothing) {
  TextEditState edit = state_with(numbered(3), 1, 1);
  // There is no line above to reach, so nothing may join a selection.
  press(edit, {{KEY_UP, true}});
  EXPECT_FALSE(edit.has_selection());
}

TEST(TextEditClipboard, CopyThenPasteLandsInOrderAboveCursor) {
  TextEditState edit = state_with(numbered(5), 1, 1);
  press(edit, {{KEY_DOWN, true}, {KEY_DOWN, true}, {KEY_DOWN, true}, {ctrl_key('C')}});
  EXPECT_FALSE(edit.has_selection());
  EXPECT_EQ(edit.clipboard, (Lines{"line 1", "line 2", "line 3"}));
  ASSERT_EQ(edit.position, 4);
  press(edit, {{KEY_RIGHT}, {ctrl_key('V')}});
  EXPECT_EQ(edit.lines,
            (Lines{"line 1", "line 2", "line 3", "line 1", "line 2", "line 3", "line 4", "line 5"}));
  EXPECT_EQ(edit.position, 7);
  EXPECT_EQ(edit.cursor_column, 2);
  // The clipboard stays for another paste.
  press(edit, {{ctrl_key('V')}});
  EXPECT_EQ(edit.line_count(), 11);
  EXPECT_EQ(edit.line(edit.position), "line 4");
}

TEST(TextEditClipboard, CutRemovesSelectionAndKeepsCursorOnItsText) {
  TextEditState edit = state_with(numbered(5), 2, 1);
  press(edit, {{KEY_DOWN, true}, {KEY_DOWN, true}, {ctrl_key('X')}});
  EXPECT_EQ(edit.clipboard, (Lines{"line 2", "line 3"}));
  EXPECT_EQ(edit.lines, (Lines{"line 1", "line 4", "line 5"}));
  EXPECT_EQ(edit.position, 2);
  EXPECT_EQ(edit.line(edit.position), "line 4");
  EXPECT_FALSE(edit.has_selection());
}

TEST(TextEditClipboard, CutOfAllLinesLeavesOneEmptyLine) {
  TextEditState edit = state_with(numbered(3), 1, 1);
  press(edit, {{KEY_DOWN, true}, {KEY_DOWN, true}, {KEY_DOWN, true}});
  ASSERT_EQ(edit.selection_start, 1);
  ASSERT_EQ(edit.selection_end, 3);
  press(edit, {{ctrl_key('X')}});
  EXPECT_EQ(edit.lines, (Lines{""}));
  EXPECT_EQ(edit.position, 1);
  EXPECT_EQ(edit.clipboard, numbered(3));
}

TEST(TextEditClipboard, CtrlYWithSelectionLeavesClipboard) {
  TextEditState edit = state_with(numbered(4), 1, 1);
  edit.clipboard = {"kept"};
  press(edit, {{KEY_DOWN, true}, {KEY_DOWN, true}, {ctrl_key('Y')}});
  EXPECT_EQ(edit.lines, (Lines{"line 3", "line 4"}));
  EXPECT_EQ(edit.clipboard, (Lines{"kept"}));
  EXPECT_FALSE(edit.has_selection());
}

TEST(TextEditClipboard, CopyWithoutSelectionKeepsClipboard) {
  TextEditState edit = state_with(numbered(2), 1, 1);
  edit.clipboard = {"kept"};
  press(edit, {{ctrl_key('C')}, {ctrl_key('X')}});
  EXPECT_EQ(edit.clipboard, (Lines{"kept"}));
  EXPECT_EQ(edit.line_count(), 2);
}

TEST(TextEditRun, EndDropsOnlyOneTrailingEmptyLine) {
  TextEditState edit = state_with({"a", "", ""});
  end_edit_run(edit);
  EXPECT_EQ(edit.lines, (Lines{"a", ""}));
  // The single empty line that start_edit_run adds to an empty text is taken out again, so opening
  // and closing leaves no line behind.
  edit = state_with({""});
  end_edit_run(edit);
  EXPECT_TRUE(edit.lines.empty()) << "an empty text stays empty";
}

TEST(TextEditRun, StartGivesAnEmptyTextOneLine) {
  TextEditState edit;
  // Called directly on a new state, because state_with would have run it already.
  start_edit_run(edit);
  EXPECT_EQ(edit.lines, (Lines{""}));
  EXPECT_TRUE(edit.insert_mode);
}

}  // namespace

// A pasted line goes in whole or not at all: the one the text cannot take
// is taken back, and it and everything after it are counted as left out.
TEST(TextEditPaste, ALineThatDoesNotFitWholeIsLeftOutWithTheRest) {
  struct PasteCase {
    const char* what;
    int limit;
    std::string pasted;  // '\r' is a pasted Enter
    Lines expected;
    int left_out;
  };
  // The text starts at 3 + 3 = 6 with line ends. With limit 20, "xyz" and "123456789" with their
  // Enters bring it to 10 and then 20, leaving no room for "qq". With limit 12, two digits fit
  // after "xyz" and the third does not, so both go and three lines are left out. With limit 9,
  // "xyz" fits but its Enter does not, so "xyz" goes too; it and "qq" make two.
  const PasteCase cases[] = {
      {"all fits", 40, "xyz\r123456789\rqq", {"axyz", "123456789", "qqb", "cd"}, 0},
      {"the last line does not fit", 20, "xyz\r123456789\rqq", {"axyz", "123456789", "b", "cd"}, 1},
      {"a line cut short is taken back", 12, "xyz\r123456789\rqq\rrr", {"axyz", "b", "cd"}, 3},
      {"its line end does not fit", 9, "xyz\rqq\r", {"ab", "cd"}, 2},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.what);
    // "a|b" then "cd": the paste goes in at the cursor, as typing would.
    TextEditState edit = state_with({"ab", "cd"}, 1, 2);
    edit.length_limit = c.limit;
    for (char key : c.pasted) {
      edit.target_line = edit.position;
      apply_pasted_key(edit, static_cast<KeyCode>(key == '\r' ? KEY_ENTER : key));
      settle_after_key(edit);
    }
    // Compared before end_paste, so a line cut short must already be taken back while the keys
    // come in.
    EXPECT_EQ(edit.lines, c.expected);
    EXPECT_LE(text_total_length(edit), c.limit);
    EXPECT_EQ(end_paste(edit), c.left_out);
  }
}
