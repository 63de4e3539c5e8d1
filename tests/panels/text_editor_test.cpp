// The text editor run for real on the headless screen: the legend, the rows
// and their colours, sideways scrolling, Esc, actor programs stored back,
// and the open and save keys.
#include "panels/text_editor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "platform/input.h"
#include "platform/video.h"
#include "support/harness.h"
#include "support/temp_directory.h"
#include "view/text_panel.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"

namespace {

using Lines = std::vector<std::string>;

// Resets before adding, so the result holds exactly the given lines, whatever a new TextPanel
// starts with.
TextPanel panel_of(const Lines& lines) {
  TextPanel panel;
  panel_reset(panel);
  for (const std::string& text : lines) panel_add_line(panel, text);
  return panel;
}

Lines lines_of(const TextPanel& panel) {
  Lines lines;
  for (int n = 1; n <= panel.line_count; ++n) lines.emplace_back(panel_line(panel, n));
  return lines;
}

// A null program reads as empty text. Otherwise length decides how much is read, and it must not
// exceed the size of the stored program.
std::string bytes_text(const ProgramText& program, int length) {
  if (!program) return "";
  return std::string(program->begin(), program->begin() + length);
}

// Binary mode keeps each "\r\n" as two bytes, so the line ends can be compared. A file that cannot
// be opened gives an empty string, not an error.
std::string file_text(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The one file of the directory with this name in any letter case.
std::string only_file_named(const std::string& lower_name) {
  // Stays empty when no name matches. A second match fails the test but does not stop the search.
  std::string found;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::string name = entry.path().filename().string();
    std::string lower = name;
    // std::tolower is undefined for negative values other than EOF, so the character goes through
    // unsigned char first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == lower_name) {
      EXPECT_TRUE(found.empty()) << "two files named " << lower_name;
      found = name;
    }
  }
  return found;
}

// The file tests below use bare names such as NOTES.TXT, so they count on this directory being the
// current one, and the Ctrl-O tests also count on it holding no text files but their own.
class TextEditorTest : public testing::Test {
 protected:
  ScreenTest test;
  TempDirectory directory;
};

// ---- the screen ----------------------------------------------------------------

TEST_F(TextEditorTest, LegendShowsEveryKeyWithItsColours) {
  // One line of the legend. The label starts at column 61, and the description follows it
  // directly: eight characters in " Return " put it at 61 + 8 = 69, five in " Ins " at 66.
  struct Row {
    int row;
    const char* label;
    uint8_t label_colour;
    const char* description;
    int column;
  };
  // Label colours alternate between 0x30 and 0x70 from top to bottom, across the gaps between
  // groups, so a key added in the middle flips the colours of those below it.
  const Row rows[] = {
      {7, " Return ", 0x30, " New line", 69},   {8, " Ctrl-Y ", 0x70, " Del line", 69},
      {10, " \x18\x19\x1B\x1A ", 0x30, " Move cursor", 67},
      {12, " Ins ", 0x70, " Insert: ", 66},     {13, " Del ", 0x30, " Delete char", 66},
      {14, " f10 ", 0x70, " Custom char", 66},  {16, " Shift  ", 0x30, " Select", 69},
      {17, " Ctrl-X ", 0x70, " Cut", 69},       {18, " Ctrl-C ", 0x30, " Copy", 69},
      {19, " Ctrl-V ", 0x70, " Paste", 69},     {21, " Ctrl-O ", 0x30, " Open file", 69},
      {22, " Ctrl-S ", 0x70, " Save file", 69}, {23, " Esc ", 0x30, " Exit editor", 66},
  };
  TextPanel panel = panel_of({"hello"});
  test.script.key(KEY_ESCAPE);
  // The screen is read after the editor has returned, so the legend has to stay on it after
  // Escape.
  ASSERT_EQ(test.run([&] { edit_text_with_legend(panel, ".TXT", TextColouring::kPlain); }), RunEnd::kReturned);
  for (const Row& r : rows) {
    std::string label = r.label;
    std::string description = r.description;
    EXPECT_EQ(screen_text(61, r.row, static_cast<int>(label.size())), label) << "row " << r.row;
    EXPECT_EQ(screen_attr(61, r.row), r.label_colour) << "row " << r.row;
    EXPECT_EQ(screen_text(r.column, r.row, static_cast<int>(description.size())), description) << "row " << r.row;
    EXPECT_EQ(screen_attr(r.column, r.row), 0x1F) << "row " << r.row;
  }
  // " Insert: " takes nine columns from 66, so the state starts at 75. "on " has a trailing blank
  // to cover all three columns of "off".
  EXPECT_EQ(screen_text(75, 12, 3), "on ");
  EXPECT_EQ(screen_attr(75, 12), 0x1E);
}

TEST_F(TextEditorTest, InsertStateShowsOffAfterIns) {
  TextPanel panel = panel_of({"hello"});
  // The look comes between the two keys, while the editor is still open; a new run starts with
  // inserting on, so one press of Ins turns it off.
  test.script.key(KEY_INSERT).then([] { EXPECT_EQ(screen_text(75, 12, 3), "off"); }).key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { edit_text_with_legend(panel, ".TXT", TextColouring::kPlain); }), RunEnd::kReturned);
}

TEST_F(TextEditorTest, RowsShowTextMarkersEdgesAndCursor) {
  TextPanel panel = panel_of({"first", "second", "third"});
  test.script.key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { edit_text(panel, ".TXT", TextColouring::kPlain); }), RunEnd::kReturned);
  EXPECT_EQ(screen_text(7, 12, 45), row_end) << screen_dump();
  EXPECT_EQ(screen_text(7, 13, 1), "\xAF");
  EXPECT_EQ(screen_attr(7, 13), 0x1C);
  EXPECT_EQ(screen_text(51, 13, 1), "\xAE");
  EXPECT_EQ(screen_attr(51, 13), 0x1C);
  EXPECT_EQ(screen_text(9, 13, 5), "first");
  // Column 10 shows the text colour, because the cursor on column 9 has a colour of its own.
  EXPECT_EQ(screen_attr(10, 13), 0x1E);
  EXPECT_EQ(screen_attr(9, 13), 0x70) << "the cursor sits on column 1";
  EXPECT_EQ(screen_text(9, 14, 6), "second");
  EXPECT_EQ(screen_text(7, 14, 1), " ");
  EXPECT_EQ(screen_text(7, 16, 45), row_end);
  EXPECT_EQ(screen_text(7, 17, 45), row_blank);
  EXPECT_EQ(screen_text(7, 6, 45), row_blank);
}

TEST_F(TextEditorTest, ColourSyntaxColoursLinesByFirstCharacter) {
  struct Case {
    const char* line;
    uint8_t colour;
  };
  const Case cases[] = {
      {"'comment", 0x1B}, {":label", 0x1C}, {"$centred", 0x1F}, {"!choice;Text", 0x1F},
      {"@name", 0x1D},    {"/n", 0x1A},     {"?s", 0x1A},       {"#end", 0x1A},
      {"plain", 0x1E},
  };
  Lines lines;
  for (const Case& c : cases) lines.push_back(c.line);
  TextPanel panel = panel_of(lines);
  // On line 5 all nine lines are in view, line n on row n + 8.
  test.script.key(KEY_DOWN).key(KEY_DOWN).key(KEY_DOWN).key(KEY_DOWN).key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { edit_text(panel, ".TXT", TextColouring::kProgram); }), RunEnd::kReturned);
  for (size_t i = 0; i < std::size(cases); ++i) {
    int row = 9 + static_cast<int>(i);
    EXPECT_EQ(screen_attr(10, row), cases[i].colour) << cases[i].line;
  }
}

TEST_F(TextEditorTest, SelectionAndMonochromeOverrideTheSyntaxColour) {
  TextPanel panel = panel_of({"'one", "'two", "'three"});
  // Shift+Down selects line 1 and moves to line 2.
  test.script.shift(KEY_DOWN)
      .then([] {
        EXPECT_EQ(screen_attr(9, 12), 0x70) << "the selected comment line";
        EXPECT_EQ(screen_attr(10, 13), 0x1B) << "an unselected comment line";
      })
      .key(KEY_ESCAPE)
      .key(KEY_ESCAPE);
  // The script holds two Escapes: the first clears the selection, and the second ends the run.
  ASSERT_EQ(test.run([&] { edit_text(panel, ".TXT", TextColouring::kProgram); }), RunEnd::kReturned);

  // Switched on only now, since the run above expects the syntax colour 0x1B. It is global, so it
  // applies to the run that follows.
  video.monochrome = true;
  TextPanel mono = panel_of({"'one"});
  test.script.key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { edit_text(mono, ".TXT", TextColouring::kProgram); }), RunEnd::kReturned);
  // Monochrome output draws every unselected line in the plain colour.
  EXPECT_EQ(screen_attr(10, 13), 0x1E);
}

TEST_F(TextEditorTest, LongLineScrollsSidewaysPastColumn42) {
  std::string line;
  // Neighbouring characters differ, so a text shown one column off would not match.
  for (int i = 1; i <= 60; ++i) line.push_back(static_cast<char>('A' + i % 26));
  TextPanel panel = panel_of({line});
  // Starting from column 1, 49 steps to the right reach column 50.
  for (int i = 0; i < 49; ++i) test.script.key(KEY_RIGHT);
  test.script.key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { edit_text(panel, ".TXT", TextColouring::kPlain); }), RunEnd::kReturned);
  // Cursor on column 50: eight characters hidden, 9..50 shown.
  EXPECT_EQ(screen_text(9, 13, 42), line.substr(8, 42));
  // Of the 42 text columns, starting at screen column 9, the cursor is in the last: 9 + 41 = 50.
  EXPECT_EQ(screen_attr(50, 13), 0x70);
  EXPECT_EQ(screen_text(50, 13, 1), line.substr(49, 1));
}

// ---- ending a run ----------------------------------------------------------------

TEST_F(TextEditorTest, EscWithSelectionOnlyClearsIt) {
  TextPanel panel = panel_of({"a", "b"});
  test.script.shift(KEY_DOWN).key(KEY_ESCAPE);
  // kScriptEnded means that the script ran out with the editor still open: the one Escape was
  // spent on the selection.
  EXPECT_EQ(test.run([&] { edit_text(panel, ".TXT", TextColouring::kPlain); }), RunEnd::kScriptEnded);
  EXPECT_EQ(screen_attr(9, 12), 0x1E) << "the selection is no longer shown";

  // A new panel and a new run, because the first run never came to its normal end.
  TextPanel again = panel_of({"a", "b"});
  test.script.shift(KEY_DOWN).key(KEY_ESCAPE).key(KEY_ESCAPE);
  EXPECT_EQ(test.run([&] { edit_text(again, ".TXT", TextColouring::kPlain); }), RunEnd::kReturned);
  EXPECT_EQ(input.key, KEY_ESCAPE);
}

TEST_F(TextEditorTest, TypedTextReachesThePanelWithoutTrailingEmptyLine) {
  TextPanel panel;
  panel_reset(panel);
  // The last Enter leaves the cursor on a new empty line, which is dropped when the run ends, so
  // the panel gets two lines and not three.
  test.script.type("Hi").key(KEY_ENTER).type("there").key(KEY_ENTER).key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { edit_text(panel, ".TXT", TextColouring::kPlain); }), RunEnd::kReturned);
  EXPECT_EQ(lines_of(panel), (Lines{"Hi", "there"}));
}

TEST_F(TextEditorTest, F10TypesThePickedCharacter) {
  TextPanel panel = panel_of({"ab"});
  // The picker starts on the run's character; Right steps it to the next.
  uint8_t expected = 0;
  // The first Right moves the text cursor between a and b, where the picked character must land;
  // the second belongs to the picker.
  test.script.key(KEY_RIGHT).key(KEY_F10).key(KEY_RIGHT).key(KEY_ENTER).key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] {
              TextEditState fresh;
              // The expected value comes from a new state, so the test does not depend on which
              // character the editor starts with.
              expected = static_cast<uint8_t>(fresh.custom_character + 1);
              edit_text(panel, ".TXT", TextColouring::kPlain);
            }),
            RunEnd::kReturned);
  EXPECT_EQ(lines_of(panel), (Lines{std::string("a") + static_cast<char>(expected) + "b"}));
}

TEST_F(TextEditorTest, EscapeInTheF10PickerCancelsOnlyThePicker) {
  TextPanel panel = panel_of({"ab"});
  uint8_t start = 0;
  // A pick stepped on and cancelled, a letter, then a pick taken at once.
  test.script.key(KEY_RIGHT).key(KEY_F10).key(KEY_RIGHT).key(KEY_ESCAPE).type("x");
  // Enter without a step takes the character the picker opens on. Had the cancelled step been
  // kept, this would type start + 1.
  test.script.key(KEY_F10).key(KEY_ENTER).key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] {
              start = TextEditState{}.custom_character;
              edit_text(panel, ".TXT", TextColouring::kPlain);
            }),
            RunEnd::kReturned);
  EXPECT_EQ(lines_of(panel), (Lines{std::string("ax") + static_cast<char>(start) + "b"}))
      << "the cancelled pick typed nothing, left the editor open and kept its character";
}

// ---- actor programs ------------------------------------------------------------------

class ActorProgramTest : public TextEditorTest {
 protected:
  void SetUp() override {
    board.actor_count = 2;
    for (int i = 1; i <= 2; ++i) {
      board.actors[i] = kDefaultActor;
      // The actors stand side by side, at x 11 and 12, so that they do not share a square.
      board.actors[i].x = static_cast<uint8_t>(10 + i);
      board.actors[i].y = 5;
    }
  }
  // Sets text and length together, because they are separate fields and a reader goes by the
  // length. The length is narrowed to int16_t, so the text must not exceed 32767 bytes.
  void give(int index, const std::string& text) {
    board.actors[index].program = make_program({text.begin(), text.end()});
    board.actors[index].program_length = static_cast<int16_t>(text.size());
  }
  std::string program(int index) {
    return bytes_text(board.actors[index].program, board.actors[index].program_length);
  }
};

TEST_F(ActorProgramTest, ProgramRoundTripEndsEveryLineWithCharacter13) {
  struct Case {
    const char* stored;
    const char* expected;
  };
  const Case cases[] = {
      {"A\rB", "A\rB\r"},       // a final line end is always written
      {"A\r\r", "A\r"},         // the empty last line goes
      {"#end\r", "#end\r"},
      {"", ""},                 // no program stays none
  };
  for (const Case& c : cases) {
    give(1, c.stored);
    // give would store a program of length 0, while "no program" is a null one, so the pointer is
    // cleared as well.
    if (std::string(c.stored).empty()) board.actors[1].program = nullptr;
    test.script.key(KEY_ESCAPE);
    ASSERT_EQ(test.run([&] { edit_actor_program(1, "Edit Program"); }), RunEnd::kReturned);
    EXPECT_EQ(program(1), c.expected) << "stored " << c.stored;
    // Unlike edit_text, which leaves KEY_ESCAPE in input.key, this call clears it, so the caller
    // does not take the same Escape as its own.
    EXPECT_EQ(input.key, 0);
  }
}

// A 60-line program (about 2,100 keys) pasted into the program editor
// arrives whole, each pasted line end starting a new line.
TEST_F(ActorProgramTest, ASixtyLinePasteIsTypedWhole) {
  std::string pasted;
  for (int n = 1; n <= 60; ++n) pasted += "#say line " + std::to_string(100 + n) + " of a long pasted program\r";
  ASSERT_GT(pasted.size(), 2000u);
  test.script.paste(pasted).key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { edit_actor_program(1, "Edit Program"); }), RunEnd::kReturned) << screen_dump();
  // The paste ends with a line end, as a stored program does. The empty line its last Enter opens
  // is dropped on leaving, so the two match byte for byte.
  EXPECT_EQ(program(1), pasted);
  EXPECT_FALSE(input.paste_dropped);
}

// A 50 KB paste into an empty program: the 655 whole lines that fit are
// typed, none cut short, and the sidebar says the other 345 were left out.
TEST_F(ActorProgramTest, APasteLongerThanAProgramKeepsWholeLinesAndSaysHowManyWent) {
  std::string pasted;
  for (int n = 1; n <= 1000; ++n) {
    // Numbers from 1001 to 2000 all have four digits. With the filler to 49 characters and the
    // line end each line is 50 bytes, so a cut anywhere falls at a known place.
    std::string line = "#say line " + std::to_string(1000 + n) + " ";
    pasted += line + std::string(49 - line.size(), 'x') + "\r";
  }
  ASSERT_EQ(pasted.size(), 50000u);
  std::string told;
  // The notice is read at the moment of the beep, as it may have gone from the sidebar by the time
  // the run returns.
  test.headless.on_alert = [&told] { told = screen_text(63, 4, 17) + "|" + screen_text(63, 5, 14); };
  test.script.paste(pasted).wait(1).key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { edit_actor_program(1, "Edit Program"); }), RunEnd::kReturned) << screen_dump();
  std::string kept = program(1);
  // 655 lines take 32750 bytes, and one more would need 32800, over the limit of 32767.
  EXPECT_EQ(kept.size(), 655u * 50) << "ends with: " << kept.substr(kept.size() - std::min<size_t>(kept.size(), 60));
  // Compared inside EXPECT_TRUE, so that a failure does not print both texts of over 32000 bytes.
  EXPECT_TRUE(kept == pasted.substr(0, 655 * 50)) << "the first 655 lines, whole";
  EXPECT_EQ(told, "Text full: 345   |lines left out");
  EXPECT_EQ(test.headless.alerts(), 1) << "one beep";
}

TEST_F(ActorProgramTest, PanelFromProgramSplitsAtCharacter13) {
  // The last piece has no character 13 after it and must still become a line.
  give(1, "one\rtwo\rtail");
  TextPanel panel;
  panel_from_program(1, panel);
  EXPECT_EQ(lines_of(panel), (Lines{"one", "two", "tail"}));
}

TEST_F(ActorProgramTest, ActorsSharingTheTextBothGetTheEdit) {
  give(1, "@guard\r");
  board.actors[2].program = board.actors[1].program;
  board.actors[2].program_length = board.actors[1].program_length;
  // On the only line, Down goes to the end of the text, which is why "#end" is joined to "@guard"
  // instead of starting a line.
  test.script.key(KEY_DOWN).type("#end").key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { edit_actor_program(2, "Edit Program"); }), RunEnd::kReturned);
  EXPECT_EQ(program(1), "@guard#end\r");
  EXPECT_EQ(program(2), "@guard#end\r");
  EXPECT_EQ(board.actors[1].program, board.actors[2].program) << "still one text";
}

TEST_F(ActorProgramTest, ProgramThatWouldOverfillTheBoardIsRefused) {
  give(1, "x");
  // Actors 2..4 carry programs that leave exactly two bytes of room.
  board.actor_count = 4;
  board.actors[3] = board.actors[4] = board.actors[2];
  // Measured after actors 3 and 4 are added but before they get text, so base holds all that is on
  // the board except the filler.
  uint32_t base = packed_board_size();
  int room = kMaxPackedBoardSize - static_cast<int>(base) - 2;
  // Shares the room among three programs, with the remainder going to actor 2: a room of 100 would
  // give 34, 33 and 33. Each share has to fit the int16_t length that give stores.
  for (int i = 2; i <= 4; ++i) give(i, std::string(static_cast<size_t>(room / 3 + (i == 2 ? room % 3 : 0)), 'y'));
  ASSERT_EQ(packed_board_size(), static_cast<uint32_t>(kMaxPackedBoardSize - 2));
  // "x" would become "xabc" and a line end, five bytes in place of one. That is four more, with
  // room for two.
  test.script.key(KEY_RIGHT).type("abc").key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { edit_actor_program(1, "Edit Program"); }), RunEnd::kReturned);
  EXPECT_EQ(program(1), "x") << "the old program stays";
  EXPECT_EQ(screen_text(63, 4, 16), "Board too large!");
  EXPECT_LE(packed_board_size(), static_cast<uint32_t>(kMaxPackedBoardSize));

  // An edit that still fits is stored.
  test.script.key(KEY_RIGHT).type("a").key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { edit_actor_program(1, "Edit Program"); }), RunEnd::kReturned);
  // Three bytes in place of one use up exactly the two that were free, so this is the largest edit
  // that can be stored.
  EXPECT_EQ(program(1), "xa\r");
}

TEST_F(ActorProgramTest, ProgramNeverGrowsPastItsLengthLimit) {
  // 564 lines of 57 characters and a line end: 32712 of 32767.
  std::string text;
  // Each line takes 58 bytes with its end, and 564 * 58 = 32712. The last line adds 51, which
  // leaves 32767 - 32763 = 4 bytes.
  for (int i = 0; i < 564; ++i) text += std::string(57, 'z') + "\r";
  std::string last(50, 'w');
  text += last + "\r";  // 32763 in all
  ASSERT_EQ(text.size(), 32763u);
  give(1, text);
  board.actors[2].program = nullptr;
  test.script.key(KEY_PAGE_DOWN);
  // Page Down stops at the end of the last line, so presses beyond it do no harm; there need only
  // be enough to cross all 565 lines.
  for (int i = 0; i < 50; ++i) test.script.key(KEY_PAGE_DOWN);
  test.script.type("123456").key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { edit_actor_program(1, "Edit Program"); }), RunEnd::kReturned);
  ASSERT_EQ(board.actors[1].program_length, kMaxProgramLength);
  // Four of the six typed digits fit. Taking the line end and the 50 characters off the old size
  // gives 32712, where the last line begins.
  EXPECT_EQ(program(1).substr(text.size() - 1 - last.size()), last + "1234\r");
}

// ---- files ---------------------------------------------------------------------------

TEST_F(TextEditorTest, CtrlSSavesTheLinesUnderTheTypedName) {
  TextPanel panel = panel_of({"one", "two"});
  test.script.key(ctrl_key('S')).type("notes").key(KEY_ENTER).key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { edit_text(panel, ".TXT", TextColouring::kPlain); }), RunEnd::kReturned);
  // The typed "notes" becomes upper case and gets the extension that was passed to edit_text.
  EXPECT_EQ(file_text("NOTES.TXT"), "one\r\ntwo\r\n");
}

TEST_F(TextEditorTest, EscAtTheSaveNameWritesNothing) {
  TextPanel panel = panel_of({"one"});
  // The first Escape leaves the name prompt, the second the editor.
  test.script.key(ctrl_key('S')).type("notes").key(KEY_ESCAPE).key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { edit_text(panel, ".TXT", TextColouring::kPlain); }), RunEnd::kReturned);
  EXPECT_FALSE(std::filesystem::exists("NOTES.TXT"));
}

TEST_F(TextEditorTest, CtrlOReplacesTheTextByTheChosenFile) {
  std::ofstream("LETTER.TXT", std::ios::binary) << "Dear\r\nfriend\r\n";
  TextPanel panel = panel_of({"old 1", "old 2", "old 3"});
  // The list holds LETTER and Exit; Enter takes LETTER. The cursor was on
  // line 3 and is limited to the new text's last line.
  test.script.key(KEY_DOWN).key(KEY_DOWN).key(ctrl_key('O')).key(KEY_ENTER).type("!").key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { edit_text(panel, ".TXT", TextColouring::kPlain); }), RunEnd::kReturned);
  EXPECT_EQ(lines_of(panel), (Lines{"Dear", "friend!"}));
  // The place in the list is kept in a global after the list closes, counted from 1, so LETTER as
  // the first entry leaves 1.
  EXPECT_EQ(text_files_list_position, 1);
}

TEST_F(TextEditorTest, CtrlOWithOnlyExitKeepsTheText) {
  TextPanel panel = panel_of({"old"});
  // Only "Exit" in the list: nothing is loaded and the text stays.
  test.script.key(ctrl_key('O')).key(KEY_ENTER).key(KEY_ESCAPE);
  ASSERT_EQ(test.run([&] { edit_text(panel, ".TXT", TextColouring::kPlain); }), RunEnd::kReturned);
  EXPECT_EQ(lines_of(panel), (Lines{"old"}));
}

TEST(TextEditorExtension, OfTheOpenedName) {
  struct Case {
    const char* name;
    const char* extension;
  };
  // The dot is looked for in the last five characters, and up to four are taken from it: "x.long"
  // gives ".long" and then ".lon". Without a dot there the result is ".HLP", for an empty name as
  // well.
  const Case cases[] = {
      {"readme", ".HLP"}, {"notes.txt", ".txt"}, {"a.b", ".b"},
      {"x.long", ".lon"}, {"archive.", "."},     {"", ".HLP"},
      {"d.ir.x", ".ir."},  // the leftmost dot of the last five characters
  };
  for (const Case& c : cases) EXPECT_EQ(extension_of(c.name), c.extension) << c.name;
}

TEST_F(TextEditorTest, OpenTextFileEditsTheFileAndSavesOnlyOnCtrlS) {
  std::ofstream("README.TXT", std::ios::binary) << "keep\r\n";
  test.script.type("readme.txt").key(KEY_ENTER).type("X").key(KEY_ESCAPE);
  ASSERT_EQ(test.run([] { open_text_file(); }), RunEnd::kReturned);
  // The X was typed but not saved, so leaving with Escape must not have touched the file.
  EXPECT_EQ(file_text("README.TXT"), "keep\r\n");

  test.script.type("readme.txt").key(KEY_ENTER).type("X").key(ctrl_key('S')).type("readme").key(KEY_ENTER)
      .key(KEY_ESCAPE);
  ASSERT_EQ(test.run([] { open_text_file(); }), RunEnd::kReturned);
  // The name is looked up in any letter case, and a second match fails the test, so the save has
  // to replace README.TXT and not put another file beside it.
  EXPECT_EQ(file_text(only_file_named("readme.txt")), "Xkeep\r\n");
}

// A file longer than the editor holds, or with lines wider than it, opens
// cut, and the sidebar names what was cut; a file that fits says nothing.
TEST_F(TextEditorTest, OpenTextFileNamesWhatWasCut) {
  struct Case {
    int lines;
    int long_lines;  // of them, 70 characters wide
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {2000, 0, "Only 1024 of 2000", "lines kept"},
      {2000, 3, "Only 1024 of 2000", "lines kept, cut"},
      {40, 12, "12 long lines", "cut to 58 chars"},
      {1024, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::string text;
    // The long lines come first, so with 2000 lines they are among the 1024 that are kept and
    // their cutting has to be reported too.
    for (int n = 0; n < c.lines; ++n) text += (n < c.long_lines ? std::string(70, 'w') : "line " + std::to_string(n)) + "\r\n";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // editor reads it. Opening it again for the next case empties it first.
    std::ofstream("BIG.TXT", std::ios::binary) << text;
    test.script.type("big.txt").key(KEY_ENTER)
        .then([&c] {
          // The expected text is filled up with blanks and cut to 17 columns, so for the case with
          // an empty notice the whole stretch must be blank.
          EXPECT_EQ(screen_text(63, 4, 17), (c.first + std::string(17, ' ')).substr(0, 17)) << screen_dump();
          if (*c.first) {
            EXPECT_EQ(screen_text(63, 5, 15), (c.second + std::string(15, ' ')).substr(0, 15));
          }
        })
        .key(KEY_ESCAPE);
    ASSERT_EQ(test.run([] { open_text_file(); }), RunEnd::kReturned);
  }
}

TEST_F(TextEditorTest, OpenTextFileOfMissingFileReportsIt) {
  test.script.type("nothing").key(KEY_ENTER)
      .then([] {
        EXPECT_EQ(screen_text(9, 13, 1), " ") << "an empty text to edit";
        EXPECT_EQ(screen_text(26, 4, 7), "nothing") << "titled with the name";
      })
      .key(KEY_ESCAPE);
  ASSERT_EQ(test.run([] { open_text_file(); }), RunEnd::kReturned);
}

TEST_F(TextEditorTest, ANameOutsideTheFolderShowsTheErrorBoxAndOpensNothing) {
  std::filesystem::create_directory("sub");
  // The file is really there, so the refusal of "sub/notes.txt" comes from its path and not from a
  // missing file.
  std::ofstream("sub/notes.txt", std::ios::binary) << "hidden\r\n";
  for (const char* name : {"sub/notes.txt", "../notes.txt", "..", "/etc/hostname"}) {
    SCOPED_TRACE(name);
    test.script.type(name).key(KEY_ENTER).then([] {
      EXPECT_EQ(screen_text(25, 4, 9), "Error # 3") << screen_dump();
      EXPECT_NE(screen_text(63, 4, 15), "File not found!");
    });
    test.script.key(KEY_ENTER);  // leaves the box; no editor follows
    // No Escape is queued for an editor. If one opened, the script would run out inside it and the
    // result would not be kReturned.
    ASSERT_EQ(test.run([] { open_text_file(); }), RunEnd::kReturned) << screen_dump();
    EXPECT_EQ(screen_text(61, 7, 8), std::string(8, ' ')) << "the text editor's legend never showed";
  }
}

TEST_F(TextEditorTest, EscAtTheOpenNameOpensNothing) {
  test.script.type("x").key(KEY_ESCAPE);
  // The single Escape is spent on the prompt, so a normal return shows that no editor opened
  // behind it.
  ASSERT_EQ(test.run([] { open_text_file(); }), RunEnd::kReturned);
}

TEST_F(TextEditorTest, ExclamationKeyOfTheEditorOpensTheFile) {
  std::ofstream("LETTER.TXT", std::ios::binary) << "Dear friend\r\n";
  // Queues the keys that lead from the title into the board editor, so it must come before the "!"
  // that opens the file prompt there.
  title_first_board(test.script);
  test.script.type("!")
      .type("letter.txt")
      .key(KEY_ENTER)
      .then([] { EXPECT_EQ(screen_text(9, 13, 11), "Dear friend") << screen_dump(); })
      .key(KEY_ESCAPE)
      .key('q');
  // Escape closes just the text, and q then leaves the board editor, so kReturned also shows that
  // the keys went back to it.
  ASSERT_EQ(run_editor(test), RunEnd::kReturned) << screen_dump();
}

}  // namespace
