/*
 * Checks how a help text is found and read, from the packed data file or from a file on the disk.
 * The fixture puts texts of both kinds in a private directory; its tests then alter those files,
 * load a text by name into the panel and compare the lines. The index is kept after the first
 * load, so a data file rewritten later is seen only once start_help has run again. The last tests
 * read the texts in data/ directly, check that they fit the window and that their links have
 * targets, then show one from the built data file.
 */
#include "panels/help_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "panels/help_test_support.h"
#include "panels/panel_files.h"
#include "platform/input.h"
#include "support/harness.h"
#include "view/text_panel.h"

namespace {

using namespace help_test;

// Panel lines are numbered from 1, so index 0 is skipped; line i of the panel becomes element i -
// 1 of the result.
std::vector<std::string> panel_lines(const TextPanel& panel) {
  std::vector<std::string> lines;
  for (int i = 1; i <= panel.line_count; ++i) lines.emplace_back(panel_line(panel, i));
  return lines;
}

using Lines = std::vector<std::string>;

class HelpDataTest : public ::testing::Test {
 protected:
  // The members are already constructed when this body runs, so the current directory is the
  // private one and the files land there. Calling start_help before MYR.DAT exists does no harm,
  // as the index is not read until the first load.
  HelpDataTest() {
    start_help();
    write_bytes("MYR.DAT", encode_data_file({{"ABOUT.HLP", {"from the data file"}},
                                            {"EDITOR.HLP", {"one", "two", "three"}}}));
    write_bytes("about.HLP", "from the disk\r\n");
    write_bytes("about.txt", "about as text\r\n");
  }
  Lines load(std::string_view name, MissingText missing = MissingText::kQuiet) {
    panel_load(panel, name, missing);
    return panel_lines(panel);
  }
  // Declared first so that it is made before the other members and destroyed after them: the
  // directory outlasts everything that may use it.
  WorkingDirectory directory;
  ScreenTest test;
  TextPanel panel;
};

TEST(DataFileLayout, EncodesTheIndexAndTheLengthPrefixedLines) {
  // The size adds up as 412 for the index, 3 for "hi" with its length byte, 1 for the empty line,
  // which is a length byte alone, and 2 for the closing "@" line that the encoder adds.
  std::vector<uint8_t> bytes = encode_data_file({{"A.HLP", {"hi", ""}}});
  ASSERT_EQ(bytes.size(), 412u + 3 + 1 + 2);
  EXPECT_EQ(bytes[0], 0xFE);  // the mark -2
  EXPECT_EQ(bytes[1], 0xFF);
  EXPECT_EQ(bytes[2], 1);     // one entry
  EXPECT_EQ(bytes[3], 0);
  EXPECT_EQ(bytes[4], 5);     // its name, length first
  EXPECT_EQ(std::string(bytes.begin() + 5, bytes.begin() + 10), "A.HLP");
  // Names start at byte 4 and take 13 bytes each, a length and 12 characters; 24 of them end at 4
  // + 312 = 316, where the four-byte offsets begin, low byte first: 0x9C + 0x01 * 256 = 412.
  EXPECT_EQ(bytes[316], 0x9C);  // its text at offset 412
  EXPECT_EQ(bytes[317], 0x01);
  EXPECT_EQ(bytes[318], 0);
  EXPECT_EQ(bytes[319], 0);
  // The length 6 is given because the text holds a zero byte, at which a plain C string would end.
  EXPECT_EQ(std::string(bytes.begin() + 412, bytes.end()), std::string("\x02hi\x00\x01@", 6));
}

TEST_F(HelpDataTest, NameRulesChooseBetweenTheDataFileAndTheDisk) {
  struct Case {
    std::string_view request;
    std::string_view first_line;
    std::string_view file_name;
  };
  const Case cases[] = {
      {"about", "from the data file", "ABOUT.HLP"},  // ".HLP" added, matched upper-cased
      {"About.hlp", "from the data file", "ABOUT.HLP"},
      {"*about", "from the disk", "ABOUT.HLP"},      // disk only, although the entry exists
      {"about.txt", "about as text", "ABOUT.TXT"},   // a name with a dot keeps it
  };
  for (const Case& c : cases) {
    Lines lines = load(c.request);
    ASSERT_FALSE(lines.empty()) << c.request;
    EXPECT_EQ(lines.front(), c.first_line) << c.request;
    EXPECT_EQ(panel.file_name, c.file_name) << c.request;
    EXPECT_EQ(panel.position, 1) << c.request;
  }
}

// The "@" line that closes an entry is not shown as text but still counts as a line, so three
// lines load as four. A text from the disk gets no such extra line.
TEST_F(HelpDataTest, AnEntryKeepsItsEndLineAsAnEmptyLastLine) {
  EXPECT_EQ(load("editor"), (Lines{"one", "two", "three", ""}));
}

TEST_F(HelpDataTest, LoadingKeepsTitleAndLinkLabel) {
  panel.title = "Title";
  panel.link_label = "label";
  load("editor");
  EXPECT_EQ(panel.title, "Title");
  EXPECT_EQ(panel.link_label, "label");
}

TEST_F(HelpDataTest, ADiskTextEndsAtCharacter26) {
  // The second line ends in a bare line feed, so both line endings are covered. The text before
  // character 26 is kept as a last line; the rest of that line and all after it are dropped.
  write_bytes("cut.txt", std::string("first\r\nsecond\nthi\x1Arest\r\nmore\r\n"));
  EXPECT_EQ(load("cut.txt"), (Lines{"first", "second", "thi"}));
}

TEST_F(HelpDataTest, LongLinesAreCutTo58) {
  std::string long_line(70, 'x');
  write_bytes("long.txt", long_line + "\r\n");
  write_bytes("MYR.DAT", encode_data_file({{"LONG.HLP", {}}}));
  EXPECT_EQ(load("long.txt"), (Lines{std::string(58, 'x')}));
}

TEST_F(HelpDataTest, AMissingTextIsReportedOnlyWhenAsked) {
  EXPECT_TRUE(load("nowhere").empty());
  // Shows that the quiet load left no message, so the one found below must come from the second
  // load.
  EXPECT_NE(screen_text(63, 4, 15), "File not found!");
  EXPECT_TRUE(load("nowhere", MissingText::kReport).empty());
  EXPECT_EQ(screen_text(63, 4, 15), "File not found!");
  EXPECT_EQ(screen_attr(63, 4), 0x1E);
}

TEST_F(HelpDataTest, WithoutADataFileEveryLoadGoesToTheDisk) {
  // MYR.DAT is still in the directory; only the name looked for changes, and the reset makes the
  // next load look for it.
  start_help("MISSING.DAT");
  EXPECT_EQ(load("about"), (Lines{"from the disk"}));
  EXPECT_EQ(data_index.entry_count, -1);
}

TEST_F(HelpDataTest, TheDataDirectoryServesWhenTheCurrentOneHasNoDataFile) {
  // No load has happened yet, so the index is first read after the move, when only the data
  // directory holds the file.
  std::filesystem::rename("MYR.DAT", directory.data_directory() / "MYR.DAT");
  EXPECT_EQ(load("editor"), (Lines{"one", "two", "three", ""}));
}

TEST_F(HelpDataTest, ADataFileInTheCurrentDirectoryComesFirst) {
  write_bytes(directory.data_directory() / "MYR.DAT", encode_data_file({{"EDITOR.HLP", {"installed"}}}));
  EXPECT_EQ(load("editor").front(), "one");
}

// Index bytes changed after encoding, to make the malformed files a damaged
// or hostile data file may hold.
struct MalformedCase {
  std::string_view what;
  size_t offset;
  std::vector<uint8_t> bytes;
  std::string_view expected_first_line;  // "from the disk" when the entry is unusable
};

// Each case overwrites a few bytes of a sound 433-byte file. The offsets are signed and low byte
// first: 00 00 01 00 is 65536, past the end, and 00 00 00 80 is negative. An unusable entry falls
// back to about.HLP on the disk, while a count of 32767 still lets the first entry be found.
TEST_F(HelpDataTest, AMalformedIndexIsNeverReadOutsideTheFile) {
  const MalformedCase cases[] = {
      {"wrong mark", 0, {0xFD, 0xFF}, "from the disk"},
      {"negative count", 2, {0xFF, 0xFF}, "from the disk"},
      {"count above 24", 2, {0xFF, 0x7F}, "from the data file"},
      {"offset past the end", 316, {0x00, 0x00, 0x01, 0x00}, "from the disk"},
      {"negative offset", 316, {0x00, 0x00, 0x00, 0x80}, "from the disk"},
      {"offset inside the index", 316, {0x04, 0x00, 0x00, 0x00}, "from the disk"},
      {"name length above 12", 4, {0xFF}, "from the disk"},
  };
  for (const MalformedCase& c : cases) {
    std::vector<uint8_t> file = encode_data_file({{"ABOUT.HLP", {"from the data file"}}});
    std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + static_cast<long>(c.offset));
    write_bytes("MYR.DAT", file);
    // Drops the index kept from the case before; without this every case after the first would be
    // judged by old bytes.
    start_help();
    Lines lines = load("about");
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_EQ(lines.front(), c.expected_first_line) << c.what;
  }
}

TEST_F(HelpDataTest, AShortOrCutDataFileGivesWhatItHolds) {
  write_bytes("MYR.DAT", std::string("\xFE\xFF\x01\x00", 4));  // shorter than the index
  start_help();
  EXPECT_EQ(load("about"), (Lines{"from the disk"}));

  std::vector<uint8_t> file = encode_data_file({{"ABOUT.HLP", {"whole", "cut short"}}});
  // Takes the 2 bytes of the end line and the last 4 characters of "cut short", leaving a length
  // byte of 9 with 5 characters after it. Such a line is dropped whole, not shown in part.
  file.resize(file.size() - 6);  // ends inside the second line, before the end line
  write_bytes("MYR.DAT", file);
  start_help();
  EXPECT_EQ(load("about"), (Lines{"whole"}));
}

TEST_F(HelpDataTest, TheIndexIsReadOnceAndKeptForTheRun) {
  load("about");
  write_bytes("MYR.DAT", encode_data_file({{"OTHER.HLP", {"other"}}, {"ABOUT.HLP", {"changed"}}}));
  // The offsets read first still point at the old texts' place; the entry
  // names come from the index read at the first load.
  EXPECT_EQ(data_index.entry_names[0], "ABOUT.HLP");
  // The new file does hold OTHER.HLP, but the kept index does not name it and the disk has no such
  // file, so the panel stays empty.
  EXPECT_TRUE(load("other").empty());
}

TEST_F(HelpDataTest, AFileLinkInTheViewerLoadsTheOtherText) {
  write_bytes("MYR.DAT", encode_data_file({{"FIRST.HLP", {"!-second;Go on"}}, {"SECOND.HLP", {"second text"}}}));
  start_help();
  panel.title = "Links";
  load("first");
  // The link is the first line, where the panel starts, so Enter follows it at once; Escape then
  // closes the viewer. The keys are queued before the run because panel_run takes them as it goes.
  test.script.key(KEY_ENTER).key(KEY_ESCAPE);
  test.run([&] { panel_run(panel, kPanelHelpHeader); });
  EXPECT_EQ(panel.file_name, "SECOND.HLP");
  EXPECT_EQ(panel_line(panel, 1), "second text");
  EXPECT_EQ(panel.title, "Links");
}

}  // namespace

namespace {

// The help texts shipped in data/, read as the packer reads them.
std::vector<std::pair<std::string, Lines>> shipped_help_texts() {
  std::vector<std::pair<std::string, Lines>> texts;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(MYR_SOURCE_DIR) / "data")) {
    std::ifstream in(entry.path(), std::ios::binary);
    Lines lines;
    for (std::string line; std::getline(in, line);) {
      // The file is opened as binary, so getline leaves the carriage return of a CRLF ending on
      // the line; it would count as a shown character.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    texts.emplace_back(entry.path().filename().string(), lines);
  }
  return texts;
}

// The text a line shows and the first and last window columns it covers.
struct ShownLine {
  // A view into the line given to shown_line, so that line must outlive it.
  std::string_view text;
  int first_column;
};

ShownLine shown_line(std::string_view line) {
  auto after_separator = [&] {
    size_t separator = line.find(';');
    return separator == std::string_view::npos ? line : line.substr(separator + 1);
  };
  if (line.empty()) return {line, 9};
  if (line.front() == '!') return {after_separator(), 14};
  if (line.front() == ':') return {after_separator(), 9};
  // Centres the text, with the "$" counted in the size: 10 characters make a size of 11, so (50 -
  // 11) / 2 + 5 = 24. From 42 characters of text on, the start falls below column 9 and the test
  // below fails.
  if (line.front() == '$') return {line.substr(1), (50 - static_cast<int>(line.size())) / 2 + 5};
  return {line, 9};
}

TEST(ShippedHelpTexts, EveryLineShowsWhole) {
  auto texts = shipped_help_texts();
  // Keeps the test from passing on an empty directory, where the loops would check nothing.
  ASSERT_GE(texts.size(), 3u);
  for (const auto& [file, lines] : texts) {
    for (size_t i = 0; i < lines.size(); ++i) {
      ShownLine shown = shown_line(lines[i]);
      // The window spans columns 9 to 50, so a plain line may show 42 characters and a link, which
      // starts at 14, only 37. The limit of 58 is for the stored line, with its label.
      int last_column = shown.first_column + static_cast<int>(shown.text.size()) - 1;
      EXPECT_LE(lines[i].size(), 58u) << file << ":" << i + 1;
      EXPECT_GE(shown.first_column, 9) << file << ":" << i + 1;
      EXPECT_LE(last_column, 50) << file << ":" << i + 1 << " runs past the window: " << lines[i];
    }
  }
}

TEST(ShippedHelpTexts, EveryLinkLeadsSomewhere) {
  auto texts = shipped_help_texts();
  std::vector<std::string> files;
  for (const auto& text : texts) files.push_back(upper_case(text.first));
  for (const auto& [file, lines] : texts) {
    for (const std::string& line : lines) {
      if (line.empty() || line.front() != '!') continue;
      // For "!-second;Go on" the separator is at 8, so 7 characters from index 1 give "-second".
      // Without a separator the count is huge and substr stops at the end of the line.
      std::string label = line.substr(1, line.find(';') - 1);
      if (label.empty()) continue;
      if (label.front() == '-') {
        std::string target = upper_case(label.substr(1));
        if (target.find('.') == std::string::npos) target += ".HLP";
        EXPECT_NE(std::find(files.begin(), files.end(), target), files.end()) << file << ": " << line;
        continue;
      }
      // A label without "-" must lead to a ":" line in the same text. Only the start of that line
      // is compared, as its shown text may follow after a ";".
      std::string wanted = upper_case(":" + label);
      bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& other) {
        return upper_case(other.substr(0, wanted.size())) == wanted;
      });
      EXPECT_TRUE(found) << file << ": " << line;
    }
  }
}

TEST(ShippedHelpTexts, TheBuiltDataFileShowsTheEditorHelp) {
  WorkingDirectory directory;
  // Must come after the WorkingDirectory, whose constructor points MYR_DATA at an empty directory.
  setenv("MYR_DATA", MYR_BUILD_DATA_DIR, 1);
  start_help();
  ScreenTest test;
  std::string title, first_line;
  // The screen is read while the panel is still open, before Escape closes it; the checks wait
  // until the run is over.
  test.script.then([&] {
    title = screen_text(21, 4, 17);
    first_line = screen_text(9, 13, 42);
  }).key(KEY_ESCAPE);
  test.run([] { show_file("editor.hlp", "World editor help"); });
  EXPECT_EQ(title, "World editor help");
  EXPECT_NE(first_line.find("World editor help"), std::string::npos);
  EXPECT_EQ(data_index.entry_count, 3);
}

}  // namespace
