/*
 * Checks how text panels travel to and from files, the printer and the screen. The fixture gives
 * each test a working directory, a headless screen and a panel; a test fills the panel, queues
 * keys and checks in test.script, then starts the code with test.run, which plays that queue. The
 * script must therefore be queued before the run, and whatever vanishes when a viewer or prompt
 * closes has to be read inside a then step. Printer tests set MYR_PRINTER and call printer_init
 * afterwards, in that order.
 */
#include "panels/panel_files.h"

#include <gtest/gtest.h>

#include "panels/help_test_support.h"
#include "platform/files.h"
#include "platform/input.h"
#include "support/harness.h"
#include "view/text_panel.h"

namespace {

using namespace help_test;

using Lines = std::vector<std::string>;

// Resets first, so a panel filled again, as in the printer failure loop, holds just the new lines.
void fill(TextPanel& panel, const Lines& lines) {
  panel_reset(panel);
  for (const std::string& line : lines) panel_add_line(panel, line);
}

Lines panel_lines(const TextPanel& panel) {
  Lines lines;
  for (int i = 1; i <= panel.line_count; ++i) lines.emplace_back(panel_line(panel, i));
  return lines;
}

class PanelFilesTest : public ::testing::Test {
 protected:
  PanelFilesTest() { start_help(); }
  WorkingDirectory directory;
  ScreenTest test;
  TextPanel panel;
};

TEST(UpperCase, ChangesOnlyTheLettersAToZ) {
  EXPECT_EQ(upper_case("about.hlp"), "ABOUT.HLP");
  EXPECT_EQ(upper_case("Mixed 123 _-{}"), "MIXED 123 _-{}");
  // The escape \x82 stops at the t because t is no hex digit; a letter from a to f there would
  // become part of the number.
  EXPECT_EQ(upper_case("\x82t\xE9"), "\x82T\xE9");  // code page 437 letters stay
  EXPECT_EQ(upper_case(""), "");
}

TEST(PrintedForm, RendersEachLineKindInPlainText) {
  struct Case {
    std::string_view line;
    std::string expected;
  };
  // The "$" counts in the width: 40 - 20 / 2 gives 30 spaces, and a lone "$" gives 40 - 1 / 2,
  // which is 40 in whole numbers. Just the first ";" separates, so "with; two" keeps its own.
  const Case cases[] = {
      {"", ""},
      {"$Nineteen characters", std::string(30, ' ') + "Nineteen characters"},  // 20 with the "$"
      {"$", std::string(40, ' ')},
      {"!next;Go to the next part", "Go to the next part"},
      {"!no separator", ""},
      {":next;The next part", "The next part"},
      {":label;with; two", "with; two"},
      {"Plain text", "          Plain text"},
  };
  for (const Case& c : cases) EXPECT_EQ(printed_form(c.line), c.expected) << c.line;
}

TEST_F(PanelFilesTest, SavingThenLoadingGivesTheSameLines) {
  const Lines lines = {"$Title", "", "!link;Text", ":link;Here", std::string(58, 'w'), "  indented"};
  fill(panel, lines);
  panel_save(panel, "NOTES.TXT");
  EXPECT_EQ(read_bytes("NOTES.TXT").substr(0, 8), "$Title\r\n");
  TextPanel loaded;
  panel_load(loaded, "*NOTES.TXT", MissingText::kReport);
  EXPECT_EQ(panel_lines(loaded), lines);
}

TEST_F(PanelFilesTest, AFailedSaveShowsTheErrorAndKeepsTheOldFile) {
  write_bytes("NOTES.TXT", "old text\r\n");
  fill(panel, {"new text", "more"});
  files_fail_next_writes(100);
  bool error_shown = false;
  // Enter comes after the look at the screen, because it dismisses the error and lets the save
  // return.
  test.script.then([&] { error_shown = screen_dump().find("Error") != std::string::npos; }).key(KEY_ENTER);
  test.run([&] { panel_save(panel, "NOTES.TXT"); });
  // Failures not used up by the save would otherwise hit later writes.
  files_fail_next_writes(0);
  EXPECT_TRUE(error_shown);
  EXPECT_EQ(read_bytes("NOTES.TXT"), "old text\r\n");
  EXPECT_EQ(io_result, 0);  // no failure left unread to hold up later files
}

class PanelPrintTest : public PanelFilesTest {
 protected:
  PanelPrintTest() {
    setenv("MYR_PRINTER", "printed.txt", 1);
    printer_init();
  }
  // Removed again so that later tests in the same process do not inherit the printer.
  ~PanelPrintTest() override { unsetenv("MYR_PRINTER"); }
};

TEST_F(PanelPrintTest, PrintsEveryLineAndEndsWithAFormFeed) {
  fill(panel, {"$Nineteen characters", "!a;Link", "plain", ""});
  panel_print(panel);
  EXPECT_EQ(read_bytes("printed.txt"), std::string(30, ' ') + "Nineteen characters\r\nLink\r\n          plain\r\n\r\n\f");
}

TEST_F(PanelPrintTest, AltPInTheViewerPrints) {
  fill(panel, {"one line"});
  test.script.key(KEY_ALT_P).key(KEY_ESCAPE);
  test.run([&] { panel_run(panel, kPanelHelpHeader); });
  EXPECT_EQ(read_bytes("printed.txt"), "          one line\r\n\f");
}

TEST_F(PanelFilesTest, APrinterThatFailsIsReportedInTheSidebar) {
  struct Case {
    const char* setting;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"/dev/full", "Printer file", "cannot be written"},
      {"no-such-folder/printed.txt", "Printer file", "cannot be opened!"},
      {"|exit 3", "Printer command", "failed!"},
      {"|no-such-command-here", "Printer command", "failed!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    setenv("MYR_PRINTER", c.setting, 1);
    printer_init();
    fill(panel, {"one", std::string(5000, 'x')});
    // Without this, a beep from the case before could pass for this one's.
    test.headless.clear_tones();
    EXPECT_EQ(test.run([&] { panel_print(panel); }), RunEnd::kReturned);
    // Padding to 17 columns also proves that no longer text from the case before shows through:
    // "Printer file" has 12 characters, so five blanks must follow.
    EXPECT_EQ(screen_text(63, 4, 17), std::string(c.first) + std::string(17 - std::string(c.first).size(), ' '));
    EXPECT_EQ(screen_text(63, 5, 17), std::string(c.second) + std::string(17 - std::string(c.second).size(), ' '));
    EXPECT_FALSE(test.headless.tones().empty()) << "the error beep";
    EXPECT_EQ(io_result, 0) << "no file failure left to hold up later files";
  }
  // This fixture, unlike PanelPrintTest, does not clear the variable itself.
  unsetenv("MYR_PRINTER");
}

TEST_F(PanelFilesTest, ShowFileOpensATitledViewerWithTheHelpHeader) {
  write_bytes("MYR.DAT", encode_data_file({{"GUIDE.HLP", {"First line", "Second line"}}}));
  std::string title, first, header;
  test.script.then([&] {
    title = screen_text(27, 4, 5);
    first = screen_text(9, 13, 10);
    header = screen_text(7, 8, 30);
  }).key(KEY_ESCAPE);
  EXPECT_EQ(test.run([] { show_file("guide", "Guide"); }), RunEnd::kReturned);
  EXPECT_EQ(title, "Guide");
  EXPECT_EQ(first, "First line");
  EXPECT_EQ(header.substr(0, 6), "   Use");
}

TEST_F(PanelFilesTest, ShowFileShowsNothingForAMissingText) {
  std::string before = screen_dump();
  // No key is queued, so a return shows that nothing waited for one.
  EXPECT_EQ(test.run([] { show_file("missing", "Nothing"); }), RunEnd::kReturned);
  EXPECT_EQ(screen_dump(), before);
}

TEST_F(PanelFilesTest, PromptFileNameReadsANameAndClearsItsRows) {
  std::string prompt_shown;
  std::string result = "old";
  test.script.then([&] { prompt_shown = screen_text(63, 3, 9); }).type("level2").key(KEY_ENTER);
  test.run([&] { prompt_file_name("Filename?", result); });
  EXPECT_EQ(prompt_shown, "Filename?");
  EXPECT_EQ(result, "level2");
  EXPECT_EQ(screen_text(60, 3, 20), "\xB3                   ");

  test.script.type("abc").key(KEY_ESCAPE);
  test.run([&] { prompt_file_name("Filename?", result); });
  // Escape must empty the name, not leave "level2" from the first prompt.
  EXPECT_EQ(result, "");
}

}  // namespace
