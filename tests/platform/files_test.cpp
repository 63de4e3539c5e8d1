/*
 * Exercises the platform file layer on real files in a temporary directory, then looks at the
 * directory and the bytes to see what happened. The result code is shared by the file calls: a
 * failing call leaves a code, later operations are refused until take_io_result reads and clears
 * it, so the cases take it right after the step that should fail. A created file settles its fate
 * at file_close or file_discard, depending on its replace mode, so contents are compared after
 * that point. The printer cases also share the printer global and environment variables, which
 * have to be set before printer_init reads them.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace {

// The vector is a copy, so bytes_of("new").data() handed straight to a call is valid only until
// that full expression ends. Keep the vector in a variable when the bytes are needed longer.
std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

class FilesTest : public ::testing::Test {
 protected:
  // The result code and the injected write failures outlive a single test. A code left unread by
  // one test would make the first file operation of the next one fail.
  void SetUp() override {
    io_result = 0;
    files_fail_next_writes(0);
  }
  // Built with the fixture, before SetUp and the test body, so relative names such as "A.MYR"
  // already land in the temporary directory.
  TempDirectory directory;
};

// ---- result code ---------------------------------------------------------------

TEST_F(FilesTest, MissingFileSetsResultThatIsReadOnce) {
  ByteFile file;
  EXPECT_FALSE(file_open_read(file, "NOWHERE.MYR"));
  // Taking the code also clears it, which is why the second take gives 0.
  EXPECT_EQ(take_io_result(), kIoFileNotFound);
  EXPECT_EQ(take_io_result(), 0);
}

TEST_F(FilesTest, UnreadFailureHoldsUpLaterOperations) {
  ByteFile file;
  // The code is left unread here, so the create below is refused before it touches the directory.
  file_open_read(file, "NOWHERE.MYR");
  EXPECT_FALSE(file_create(file, "NEW.MYR"));
  EXPECT_FALSE(std::filesystem::exists("NEW.MYR"));
  EXPECT_EQ(take_io_result(), kIoFileNotFound) << "the first failure is the one kept";
  // The take above has cleared the code, so the same create now goes through.
  EXPECT_TRUE(file_create(file, "NEW.MYR"));
  file_close(file);
  EXPECT_TRUE(std::filesystem::exists("NEW.MYR"));
}

// ---- names -----------------------------------------------------------------------

TEST_F(FilesTest, OpeningFindsTheFileInAnyCase) {
  write_bytes("harbor.myr", bytes_of("sea"));
  ByteFile file;
  ASSERT_TRUE(file_open_read(file, "HARBOR.MYR"));
  uint8_t got[3];
  EXPECT_EQ(file_read(file, got, 3), 3u);
  EXPECT_EQ(std::string(got, got + 3), "sea");
  file_close(file);
  EXPECT_EQ(take_io_result(), 0);
}

TEST_F(FilesTest, AnExactNameWinsAndOtherwiseTheFirstInByteOrder) {
  // The three spellings can exist side by side only on a case-sensitive file system.
  for (const char* name : {"town.myr", "Town.Myr", "TOWN.MYR"}) write_bytes(name, bytes_of(name));
  EXPECT_EQ(resolve_file_name("town.myr"), "town.myr");
  EXPECT_EQ(resolve_file_name("Town.Myr"), "Town.Myr");
  // No file is spelled this way, so byte order decides: 'T' (84) sorts before 't' (116) and 'O'
  // (79) before 'o' (111), which puts TOWN.MYR first.
  EXPECT_EQ(resolve_file_name("tOWN.mYR"), "TOWN.MYR");
  std::filesystem::remove("TOWN.MYR");
  // The name that was an exact match a moment ago is gone, so the search falls back to byte order
  // among the two files left.
  EXPECT_EQ(resolve_file_name("TOWN.MYR"), "Town.Myr");
}

TEST_F(FilesTest, CreatingReplacesTheFileOfThatNameInAnotherCase) {
  for (ReplaceMode mode : {ReplaceMode::kInPlace, ReplaceMode::kSafely}) {
    // Written anew in each round, so both modes start from the same file. The new content is
    // shorter than the old, so a tail left over from the old one would show.
    write_bytes("harbor.myr", bytes_of("old content"));
    ByteFile file;
    ASSERT_TRUE(file_create(file, "HARBOR.MYR", mode));
    file_write(file, bytes_of("new").data(), 3);
    file_close(file);
    EXPECT_EQ(take_io_result(), 0);
    // The existing spelling is kept, and the list shows neither a second file HARBOR.MYR nor a
    // leftover temporary one.
    EXPECT_EQ(directory_names(), std::vector<std::string>{"harbor.myr"});
    EXPECT_EQ(read_bytes("harbor.myr"), bytes_of("new"));
  }
}

TEST_F(FilesTest, NamesLeavingTheDirectoryAreRefused) {
  std::filesystem::create_directory("inner");
  // One level down, "../ESCAPE.MYR" points into the temporary directory, so even a create that
  // went wrong would stay within it.
  std::filesystem::current_path("inner");
  for (const char* name : {"../ESCAPE.MYR", "sub/FILE.MYR", "..", ".", "", "/tmp/ABS.MYR"}) {
    SCOPED_TRACE(name);
    ByteFile file;
    EXPECT_FALSE(file_create(file, name));
    // The code has to be taken between the two calls. Left pending, it would refuse the open
    // whatever the name was, and the second check would prove nothing.
    EXPECT_EQ(take_io_result(), kIoPathNotFound);
    EXPECT_FALSE(file_open_read(file, name));
    EXPECT_EQ(take_io_result(), kIoPathNotFound);
  }
  EXPECT_FALSE(std::filesystem::exists("../ESCAPE.MYR"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/ABS.MYR"));
  std::filesystem::current_path("..");
}

TEST_F(FilesTest, DirectoryCannotBeOpenedAsAFile) {
  std::filesystem::create_directory("WORLDS.MYR");
  ByteFile file;
  // The name is still matched in any case, so the directory is found and the answer is access
  // denied, not file not found.
  EXPECT_FALSE(file_open_read(file, "worlds.myr"));
  EXPECT_EQ(take_io_result(), kIoAccessDenied);
  // The create itself refuses, instead of letting the caller write a whole file that could not
  // take the name at the close.
  EXPECT_FALSE(file_create(file, "WORLDS.MYR", ReplaceMode::kSafely));
  EXPECT_EQ(take_io_result(), kIoAccessDenied);
}

// ---- byte files --------------------------------------------------------------------

TEST_F(FilesTest, ReadWriteSizePositionAndSeek) {
  ByteFile file;
  ASSERT_TRUE(file_create(file, "DATA.BIN"));
  EXPECT_TRUE(file_write(file, bytes_of("0123456789").data(), 10));
  file_close(file);
  ASSERT_TRUE(file_open_read(file, "data.bin"));
  EXPECT_EQ(file_size(file), 10u);
  uint8_t got[8] = {};
  EXPECT_EQ(file_read(file, got, 4), 4u);
  EXPECT_EQ(file_position(file), 4u);
  // Position 8 of 10 leaves two bytes, so the read of 4 below returns 2.
  EXPECT_TRUE(file_seek(file, 8));
  EXPECT_EQ(file_read(file, got, 4), 2u) << "a short read at the end is no failure";
  EXPECT_EQ(std::string(got, got + 2), "89");
  EXPECT_EQ(take_io_result(), 0);
  file_seek(file, 8);
  // The same short read is a failure here: file_read tells how much it got, while file_read_block
  // wants all 4 bytes or sets a code.
  EXPECT_FALSE(file_read_block(file, got, 4));
  EXPECT_EQ(take_io_result(), kIoReadPastEnd);
  file_close(file);
}

// More stretches than one system call takes (1024), empty ones
// among them, arrive whole and in order; a failure injected at a stretch
// fails the write there, as it would at that stretch's own write.
TEST_F(FilesTest, WritingPiecesSendsEveryStretchInOrder) {
  std::vector<uint8_t> bytes(3000);
  // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, so a lost
  // stretch or two neighbours swapped show in the comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  std::vector<FileOutPiece> pieces;
  // Gives 1500 stretches of two bytes, each followed by an empty one with a null pointer: 3000
  // pieces in all.
  for (size_t at = 0; at < bytes.size(); at += 2) {
    pieces.push_back({bytes.data() + at, 2});
    pieces.push_back({nullptr, 0});
  }
  ByteFile file;
  ASSERT_TRUE(file_create(file, "DATA.BIN"));
  EXPECT_TRUE(file_write_pieces(file, pieces.data(), pieces.size()));
  file_close(file);
  EXPECT_EQ(read_bytes("DATA.BIN"), bytes);

  ASSERT_TRUE(file_create(file, "DATA.BIN"));
  // Four stretches pass before the one that fails. Pieces 0 to 3 hold 2, 0, 2 and 0 bytes, so
  // exactly 4 bytes reach the file; empty stretches count too.
  files_fail_next_writes(1, 4);
  EXPECT_FALSE(file_write_pieces(file, pieces.data(), pieces.size()));
  EXPECT_EQ(take_io_result(), kIoWriteFailed);
  file_close(file);
  EXPECT_EQ(read_bytes("DATA.BIN"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4))
      << "the four stretches before the failing one were written";
}

// An image holds the file from where it stood up to the limit, tells how
// much the file held, is handed over piece by piece as it is read, and
// gives back whole pages only, the bytes around them kept.
TEST_F(FilesTest, AnImageHoldsTheFileFromItsPositionUpToTheLimit) {
  std::vector<uint8_t> bytes(700000);
  // The values run from 1 to 251 and are never 0, so a zero found later in the image can come only
  // from a released page.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(1 + i % 251);
  write_bytes("BIG.BIN", bytes);
  ByteFile file;
  ASSERT_TRUE(file_open_read(file, "BIG.BIN"));
  file_seek(file, 100);
  std::vector<uint32_t> pieces;
  // The callback is called as the image grows, and size() then tells how much is there: 262144,
  // 524288 and at last the limit of 600000.
  std::shared_ptr<FileImage> image =
      file_read_image(file, 600000, [&](const std::shared_ptr<FileImage>& read) { pieces.push_back(read->size()); });
  file_close(file);
  ASSERT_TRUE(image);
  EXPECT_EQ(take_io_result(), 0);
  EXPECT_EQ(image->size(), 600000u);
  // Counted from the position, not from the limit: 700000 - 100 = 699900, although the image holds
  // 600000 of them.
  EXPECT_EQ(image->file_bytes(), bytes.size() - 100);
  EXPECT_TRUE(std::equal(image->bytes(), image->bytes() + image->size(), bytes.begin() + 100));
  EXPECT_EQ(pieces, (std::vector<uint32_t>{256 << 10, 512 << 10, 600000}));

  image->release(10, 20000);  // holds the whole pages 4096..16383 of the image
  std::vector<uint8_t> after(image->bytes(), image->bytes() + 24000);
  // Counts the zeros in one page of 4096 bytes: 4096 means the page was given back, 0 that it was
  // left alone. The copy of 24000 bytes reaches past the last page looked at, which ends at 20479.
  auto page = [&](uint32_t from) { return std::count(after.begin() + from, after.begin() + from + 4096, 0); };
  EXPECT_EQ(page(0), 0) << "the page holding the start is kept";
  EXPECT_EQ(page(4096) + page(8192) + page(12288), 3 * 4096);
  EXPECT_EQ(page(16384), 0) << "the page holding the end is kept";
}

// While memory is kept, the next image is read into the memory of one let
// go, and reads its own bytes there.
TEST_F(FilesTest, AnImageLetGoWhileMemoryIsKeptTakesTheNextOne) {
  std::vector<uint8_t> first(300000, 7), second(200000, 9);
  write_bytes("ONE.BIN", first);
  write_bytes("TWO.BIN", second);
  ByteFile file;
  // Has to be alive both when the first image is let go and when the second is read, so it is
  // declared ahead of both.
  KeptImageMemory kept;
  ASSERT_TRUE(file_open_read(file, "ONE.BIN"));
  std::shared_ptr<FileImage> image = file_read_image(file, 1 << 20);
  file_close(file);
  ASSERT_TRUE(image);
  // Only the address is kept for the comparison; the bytes behind it must not be read once the
  // image is let go.
  const uint8_t* memory = image->bytes();
  // Drops the test's own reference. Another shared_ptr still holding the image would keep its
  // memory in use, and the next image could not take it.
  image.reset();
  ASSERT_TRUE(file_open_read(file, "TWO.BIN"));
  image = file_read_image(file, 1 << 20);
  file_close(file);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->bytes(), memory);
  // The memory held 300000 bytes before and the second file has 200000, so size() must follow the
  // new file and none of the old sevens may show.
  EXPECT_EQ(std::vector<uint8_t>(image->bytes(), image->bytes() + image->size()), second);
}

TEST_F(FilesTest, FailedWriteKeepsTheOldFileWhenCreatedSafely) {
  write_bytes("KEEP.MYR", bytes_of("previous world"));
  ByteFile file;
  ASSERT_TRUE(file_create(file, "KEEP.MYR", ReplaceMode::kSafely));
  // These bytes go beside the old file and not into it, so KEEP.MYR keeps its former content
  // however far the save gets.
  EXPECT_TRUE(file_write(file, bytes_of("half").data(), 4));
  files_fail_next_writes(1);
  EXPECT_FALSE(file_write(file, bytes_of("more").data(), 4));
  EXPECT_EQ(take_io_result(), kIoWriteFailed);
  file_close(file);  // the failure was read, yet the file is known to be incomplete
  EXPECT_EQ(read_bytes("KEEP.MYR"), bytes_of("previous world"));
  EXPECT_EQ(directory_names(), std::vector<std::string>{"KEEP.MYR"}) << "no temporary file is left";
}

TEST_F(FilesTest, DiscardingASafeFileKeepsTheOldOneAndAnInPlaceFileIsDeleted) {
  write_bytes("A.MYR", bytes_of("old"));
  ByteFile file;
  file_create(file, "A.MYR", ReplaceMode::kSafely);
  file_write(file, bytes_of("new").data(), 3);
  // Nothing has been put under the name yet, so dropping the new file leaves the old one as it
  // was.
  file_discard(file);
  EXPECT_EQ(read_bytes("A.MYR"), bytes_of("old"));
  file_create(file, "A.MYR", ReplaceMode::kInPlace);
  // Creating in place has already given up the old content. There is nothing to go back to, so the
  // discard removes the file altogether.
  file_discard(file);
  EXPECT_TRUE(directory_names().empty());
}

TEST_F(FilesTest, SafeReplacementKeepsTheFilePermissions) {
  write_bytes("P.MYR", bytes_of("old"));
  // 0640 differs from the usual 0600 of a temporary file and the usual 0644 of a new one, so the
  // mode matches at the end only if it was carried over.
  std::filesystem::permissions("P.MYR", std::filesystem::perms(0640));
  ByteFile file;
  file_create(file, "P.MYR", ReplaceMode::kSafely);
  file_write(file, bytes_of("new").data(), 3);
  file_close(file);
  EXPECT_EQ(std::filesystem::status("P.MYR").permissions(), std::filesystem::perms(0640));
}

TEST_F(FilesTest, DeleteRemovesTheFileInAnyCase) {
  write_bytes("gone.txt", bytes_of("x"));
  EXPECT_TRUE(file_delete("GONE.TXT"));
  EXPECT_TRUE(directory_names().empty());
  EXPECT_FALSE(file_delete("GONE.TXT"));
  EXPECT_EQ(take_io_result(), kIoFileNotFound);
}

// ---- text files ----------------------------------------------------------------------

std::vector<std::string> read_lines(const std::string& content, int max_length) {
  write_bytes("T.TXT", bytes_of(content));
  TextFile text;
  EXPECT_TRUE(text_open_read(text, "T.TXT"));
  std::vector<std::string> lines;
  std::string line;
  // The end is asked for before each read, so an empty file gives no line at all instead of one
  // empty line.
  while (!text_at_end(text)) {
    EXPECT_TRUE(text_read_line(text, line, max_length));
    lines.push_back(line);
  }
  // At the end a read must fail and not deliver the last line again.
  EXPECT_FALSE(text_read_line(text, line, max_length));
  text_close(text);
  return lines;
}

TEST_F(FilesTest, TextLineEnds) {
  using Lines = std::vector<std::string>;
  // Both 13 and 10 end a line, and a 10 right after a 13 belongs to the same end. "one\r\r\ntwo"
  // thus has two ends, 13 and then 13 10, with an empty line between them; in "one\n\rtwo" the
  // order is reversed, so each byte counts by itself. Byte 26 ends the text wherever it stands,
  // and characters before it on the same line still form a line.
  struct Case {
    // A literal such as "on\x1A" "e" is written in two parts because a hex escape would take the
    // following e as one more digit.
    std::string content;
    Lines lines;
  } cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\rtwo", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\r\ntwo", {"one", "", "two"}},
      {"one\n\rtwo", {"one", "", "two"}},
      {"last line unended", {"last line unended"}},
      {"", {}},
      {"\r\n", {""}},
      {std::string("one\r\n\x1Atwo\r\n"), {"one"}},
      {std::string("on\x1A" "e"), {"on"}},
  };
  for (const Case& c : cases) {
    // PrintToString escapes the control characters, so a failure names its case readably.
    SCOPED_TRACE(testing::PrintToString(c.content));
    EXPECT_EQ(read_lines(c.content, 80), c.lines);
  }
}

TEST_F(FilesTest, LongLineIsCutAndTheNextReadStartsOnTheNextLine) {
  std::string longer(5000, 'x');
  // With a limit of 3 the rest of a line is dropped up to its end. The 5000 x's give one "xxx",
  // not a series of them, and "k" comes next.
  EXPECT_EQ(read_lines("abcdefgh\r\nij\r\n" + longer + "\nk", 3),
            (std::vector<std::string>{"abc", "ij", "xxx", "k"}));
}

TEST_F(FilesTest, WrittenLinesEndWith13And10) {
  TextFile text;
  ASSERT_TRUE(text_create(text, "OUT.TXT"));
  EXPECT_TRUE(text_write_line(text, "first"));
  // An empty line still writes its own 13 and 10, hence the two pairs in a row below.
  EXPECT_TRUE(text_write_line(text, ""));
  text_close(text);
  EXPECT_EQ(read_bytes("OUT.TXT"), bytes_of("first\r\n\r\n"));
}

TEST_F(FilesTest, FailedLineWriteIsReportedAtThatLine) {
  TextFile text;
  ASSERT_TRUE(text_create(text, "OUT.TXT"));
  EXPECT_TRUE(text_write_line(text, "first"));
  // The failure has to show at this call. A writer that held the line back until the close would
  // return true here.
  files_fail_next_writes(1);
  EXPECT_FALSE(text_write_line(text, "second"));
  EXPECT_EQ(take_io_result(), kIoWriteFailed);
  text_close(text);
}

// ---- directory search -----------------------------------------------------------------

std::vector<std::pair<std::string, int>> search_all(std::string_view pattern) {
  std::vector<std::pair<std::string, int>> found;
  DirectorySearch search;
  FoundFile entry;
  // Both calls fill the same entry, so its name and attributes are copied out before the search
  // goes on.
  for (bool more = find_first(search, pattern, entry); more; more = find_next(search, entry)) {
    found.emplace_back(entry.name, entry.attributes);
  }
  return found;
}

TEST_F(FilesTest, SearchMatchesTheExtensionInAnyCaseAndReportsAttributes) {
  // "myr" has no dot and is therefore left out by "*.MYR", while "*" finds these six files and the
  // directory made below, seven names.
  for (const char* name : {"b.MYR", "a.myr", "c.txt", ".hidden.Myr", "ro.MYR", "myr"}) write_bytes(name, {});
  std::filesystem::permissions("ro.MYR", std::filesystem::perms(0444));
  std::filesystem::create_directory("dir.myr");
  using Found = std::vector<std::pair<std::string, int>>;
  // The names come in byte order: '.' (46), then 'a' (97), 'b' and so on, whatever the order of
  // creation.
  EXPECT_EQ(search_all("*.MYR"), (Found{{".hidden.Myr", kAttributeHidden},
                                        {"a.myr", 0},
                                        {"b.MYR", 0},
                                        {"dir.myr", kAttributeDirectory},
                                        {"ro.MYR", kAttributeReadOnly}}));
  EXPECT_EQ(search_all("*.txt").size(), 1u);
  EXPECT_EQ(search_all("*").size(), 7u);
}

TEST_F(FilesTest, SearchWithoutMatchGivesNoName) {
  write_bytes("a.txt", {});
  DirectorySearch search;
  FoundFile entry;
  EXPECT_FALSE(find_first(search, "*.BRD", entry));
  // Going on after a search that found nothing is allowed and gives nothing again. No match is not
  // a failure, so the result code stays 0.
  EXPECT_FALSE(find_next(search, entry));
  EXPECT_EQ(take_io_result(), 0);
}

// ---- printer channel -------------------------------------------------------------------

class PrinterTest : public FilesTest {
 protected:
  void TearDown() override {
    // A test that stopped at a failed assertion may leave the channel open; it is closed before
    // the settings are put back.
    if (printer.stream) printer_close();
    restore("MYR_PRINTER", saved_setting_);
    restore("PATH", saved_path_);
  }
  // An empty value stands for "not set", the same way get reports it, so a variable that was set
  // but empty comes back unset.
  static void restore(const char* name, const std::string& value) {
    if (value.empty()) {
      unsetenv(name);
    } else {
      setenv(name, value.c_str(), 1);
    }
  }
  static std::string get(const char* name) {
    const char* value = std::getenv(name);
    // getenv gives null for an unset variable, and a std::string must not be built from null. The
    // copy also stays valid when setenv changes the variable later.
    return value ? value : "";
  }
  // Prints one panel's worth of output through the channel.
  bool print_sample() {
    // The chain stops at the first failure, leaving the channel open for TearDown to close.
    // Character 12 is the form feed seen as \f in the expected bytes.
    return printer_open() && printer_write_line("line one") && printer_write_char(12) && printer_close();
  }
  // Both settings are read while the fixture is built, before a test body can change them.
  std::string saved_setting_ = get("MYR_PRINTER");
  std::string saved_path_ = get("PATH");
};

TEST_F(PrinterTest, FileDestinationIsAppendedTo) {
  std::string path = (directory.path() / "printed.txt").string();
  setenv("MYR_PRINTER", path.c_str(), 1);
  printer_init();
  EXPECT_TRUE(print_sample());
  // The second sample opens the file again and must land after the first, not replace it.
  EXPECT_TRUE(print_sample());
  EXPECT_EQ(read_bytes(path), bytes_of("line one\r\n\fline one\r\n\f"));
}

TEST_F(PrinterTest, ALeadingTildeIsTheHomeFolder) {
  std::string saved_home = get("HOME");
  std::filesystem::create_directory("home");
  std::string home = (directory.path() / "home").string();
  setenv("HOME", home.c_str(), 1);
  setenv("MYR_PRINTER", "~/printout.txt", 1);
  printer_init();
  // The tilde was replaced during printer_init, so HOME can go back before anything is printed.
  restore("HOME", saved_home);
  EXPECT_EQ(printer.destination, home + "/printout.txt");
  EXPECT_TRUE(print_sample());
  EXPECT_EQ(read_bytes("home/printout.txt"), bytes_of("line one\r\n\f"));
  EXPECT_FALSE(std::filesystem::exists("~")) << "no folder named ~ in the current one";
}

TEST_F(PrinterTest, CommandDestinationReceivesTheBytes) {
  setenv("MYR_PRINTER", "|cat > piped.txt", 1);
  printer_init();
  EXPECT_EQ(printer.kind, PrinterKind::kPipe);
  EXPECT_TRUE(print_sample());
  // The close reports how the command ended, so the command has finished by now and its file can
  // be compared at once.
  EXPECT_EQ(read_bytes("piped.txt"), bytes_of("line one\r\n\f"));
}

TEST_F(PrinterTest, FailingCommandIsReportedAtCloseAndLeavesNoFileError) {
  setenv("MYR_PRINTER", "|exit 3", 1);
  printer_init();
  ASSERT_TRUE(printer_open());
  // A Linux pipe usually holds 65536 bytes, so 100000 cannot all vanish into its buffer, even if
  // the command has not ended yet.
  printer_write(std::string(100000, 'x'));  // the reader is gone: no signal may end the program
  EXPECT_FALSE(printer_close());
  // A code left here would hold up the next file operation, though no file had failed.
  EXPECT_EQ(take_io_result(), 0);
}

TEST_F(PrinterTest, UnsetPrefersLprOnPathAndElseTheFallbackFile) {
  unsetenv("MYR_PRINTER");
  std::filesystem::create_directory("bin");
  // The path now names only an empty directory, so an lpr installed on the machine cannot be
  // found.
  setenv("PATH", (directory.path() / "bin").c_str(), 1);
  printer_init();
  EXPECT_EQ(printer.kind, PrinterKind::kFile);
  EXPECT_EQ(printer.destination, kPrinterFallbackFile);
  EXPECT_TRUE(print_sample());
  EXPECT_EQ(read_bytes(kPrinterFallbackFile), bytes_of("line one\r\n\f"));

  // The script calls cat by its full path because PATH no longer leads to it.
  write_bytes("bin/lpr", bytes_of("#!/bin/sh\n/bin/cat > lpr-got.txt\n"));
  std::filesystem::permissions("bin/lpr", std::filesystem::perms(0755));
  // The choice is made in printer_init, so it has to run again before the new lpr counts.
  printer_init();
  EXPECT_TRUE(print_sample());
  EXPECT_EQ(printer.kind, PrinterKind::kPipe);
  EXPECT_EQ(printer.destination, "lpr");
  EXPECT_EQ(read_bytes("lpr-got.txt"), bytes_of("line one\r\n\f"));
}

}  // namespace

// ---- writing beside the name ----------------------------------------------------

namespace {

void write_file(const std::string& name, std::string_view text) {
  // The stream is a temporary that closes at the end of this statement, so the bytes are in the
  // file on return. It bypasses the file layer and leaves the result code alone.
  std::ofstream(name, std::ios::binary) << text;
}

}  // namespace

// A save that was killed leaves its hidden file; the next save of that name
// removes it, but never another name's, nor one another program is writing
// right now (it holds a lock on it).
TEST_F(FilesTest, ASaveRemovesTheLeftoversOfKilledSavesOfItsName) {
  write_file(".CASTLE.MYR.Ab12Cd", "killed save");
  write_file(".CASTLE.MYR.Zz99zz", "being written");
  write_file(".OTHER.MYR.Qw34Er", "another name");
  // "notes" has five characters where the temporary endings have six, so the matching start of the
  // name is not enough to have it removed.
  write_file(".CASTLE.MYR.notes", "not a temporary name");
  int busy = open(".CASTLE.MYR.Zz99zz", O_RDONLY);
  ASSERT_GE(busy, 0);
  // A flock belongs to this one opening of the file. The save opens the file anew and so meets the
  // lock as another program's, though both are in one process.
  ASSERT_EQ(flock(busy, LOCK_EX), 0);
  ByteFile file;
  ASSERT_TRUE(file_create(file, "CASTLE.MYR", ReplaceMode::kSafely));
  std::vector<uint8_t> bytes = bytes_of("new");
  ASSERT_TRUE(file_write(file, bytes.data(), 3));
  file_close(file);
  // Closing the descriptor gives up the lock, so it has to wait until the save is over.
  close(busy);
  EXPECT_EQ(take_io_result(), 0);
  std::vector<std::string> names = directory_names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".CASTLE.MYR.Zz99zz", ".CASTLE.MYR.notes", ".OTHER.MYR.Qw34Er", "CASTLE.MYR"}));
}

TEST_F(FilesTest, TheFileListsNeverShowAFileBeingWritten) {
  write_file(".CASTLE.MYR.Ab12Cd", "killed save");
  write_file("CASTLE.MYR", "world");
  // The last pattern would match the hidden file by its ending, so the empty result shows that
  // such files are left out whatever is asked for.
  for (const char* pattern : {"*", "*.*", "*.MYR", "*.Ab12Cd"}) {
    DirectorySearch search;
    FoundFile found;
    std::vector<std::string> listed;
    for (bool more = find_first(search, pattern, found); more; more = find_next(search, found)) listed.push_back(found.name);
    // Comparing with a std::string compares the text; two plain char pointers would compare
    // addresses.
    EXPECT_EQ(listed, (pattern == std::string("*.Ab12Cd") ? std::vector<std::string>{} : std::vector<std::string>{"CASTLE.MYR"}))
        << pattern;
  }
}

// A file that must not replace one is written under a hidden name and gets
// its own only when whole; one created meanwhile under that name is kept.
TEST_F(FilesTest, ANewFileNeverReplacesOneCreatedWhileItWasWritten) {
  ByteFile file;
  ASSERT_TRUE(file_create(file, "RESCUE1.MYR", ReplaceMode::kNever));
  EXPECT_TRUE(files_writing());
  EXPECT_TRUE(directory_names() != std::vector<std::string>{"RESCUE1.MYR"}) << "no file has the name while it is written";
  std::vector<uint8_t> bytes = bytes_of("rescue");
  ASSERT_TRUE(file_write(file, bytes.data(), 6));
  // The rival appears between the create and the close, and in another case, so the close has to
  // look for the name in any case.
  write_file("rescue1.myr", "another program's");
  file_close(file);
  EXPECT_FALSE(files_writing());
  // The create had succeeded, so a caller learns only after the close that its file did not get
  // the name.
  EXPECT_EQ(take_io_result(), kIoFileExists);
  EXPECT_EQ(directory_names(), std::vector<std::string>{"rescue1.myr"});
  EXPECT_EQ(read_bytes("rescue1.myr"), bytes_of("another program's"));
}
