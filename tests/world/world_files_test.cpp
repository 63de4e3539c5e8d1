/*
 * Builds world and board files byte by byte, puts them through loading, saving and single-board
 * transfer, and compares the results with the bytes, the open board and the screen. Small builders
 * nest: a header and packed boards go into a world file, which tests then patch, cut or resize to
 * make damaged input. Loading fills the shared board store and opens the current board into the
 * global board, so most checks read those globals after the call. Calls through the on-screen
 * variants run under a scripted keyboard, because a failure there waits for a key.
 */
#include "world/world_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "panels/file_lists.h"
#include "platform/video.h"
#include "support/harness.h"
#include "support/temp_directory.h"
#include "support/unprivileged.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"

namespace {

// Stored bytes written field by field, the way the layouts describe them.
struct Bytes {
  // Bytes are appended in file order and the builder calls return the same object, so a chain of
  // calls reads like the layout it produces.
  std::vector<uint8_t> data;
  Bytes& u8(int v) { data.push_back(static_cast<uint8_t>(v)); return *this; }
  // Low byte first, and negative values in two's complement: -2 becomes FE FF. Only the low 16
  // bits are kept, so a size of 40000 is written as 40 9C, which has to be read back as unsigned.
  Bytes& i16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  Bytes& fill(int count, int v) { while (count-- > 0) u8(v); return *this; }
  // A text field of `capacity`: length, the text, then `filler` bytes.
  Bytes& text(std::string_view s, int capacity, int filler = 0) {
    // The text must fit the capacity. The field takes capacity + 1 bytes, but a longer text would
    // get no filler and push everything after it out of place.
    u8(static_cast<int>(s.size()));
    for (char c : s) u8(c);
    return fill(capacity - static_cast<int>(s.size()), filler);
  }
  Bytes& append(const std::vector<uint8_t>& more) { data.insert(data.end(), more.begin(), more.end()); return *this; }
  size_t size() const { return data.size(); }
};

// The 275 header bytes of the hand-made world.
std::vector<uint8_t> header_bytes(int current_board) {
  // Field order and widths are the layout itself, so an inserted or resized field shifts all later
  // ones; the size check at the end catches that. Values differ from field to field, and filler
  // after the short texts is often not zero, so a save that tidied unused bytes would fail the
  // byte comparison.
  Bytes h;
  h.i16(7).i16(12);                       // ammo, gems
  h.u8(1).u8(0).u8(0).u8(1).u8(0).u8(0).u8(1);  // keys
  h.i16(85).i16(current_board);           // health, current board
  h.i16(3).i16(0).i16(-2).i16(0x1234).i16(9);  // torches, torch ticks, aux 1, reserved, tally
  h.text("HARBOR", 20, 0x55);
  h.text("DOOROPEN", 20).text("", 20, 0x33);
  // Two flag slots are already written, so this loop fills the other eight and puts LAST in the
  // tenth. The lookup counts from 1, which is why it is later expected to return 10.
  for (int i = 2; i < 10; ++i) h.text(i == 9 ? "LAST" : "", 20);
  h.i16(30).i16(-7).u8(0);                // board time, aux 2, saved game
  for (int i = 0; i < 14; ++i) h.u8(0xA0 + i);
  EXPECT_EQ(h.size(), 275u);
  return h.data;
}

// A packed board in the writer's own form (runs cut at 255), so that packing
// it again gives the same bytes. `with_programs` adds an object whose text
// the next object shares; their 4-byte reference fields hold junk.
std::vector<uint8_t> board_bytes(std::string_view title, bool with_programs) {
  Bytes b;
  // Cells are stored as runs of three bytes: count, kind, colour. The counts must add up to 1500:
  // 60 walls, 255 + 255 + 119 = 629 empties, 1 player, then 3 * 255 + 45 = 810 empties. The
  // player's cell number follows from (12 - 1) * 60 + 30 = 690.
  b.text(title, 50, 0x77);
  // Row 1 walls; empties with the player at (30, 12), the 690th cell.
  b.u8(60).u8(22).u8(0x0E);
  b.u8(255).u8(0).u8(0).u8(255).u8(0).u8(0).u8(119).u8(0).u8(0);  // cells 61..689
  b.u8(1).u8(4).u8(0x1F);
  b.u8(255).u8(0).u8(0).u8(255).u8(0).u8(0).u8(255).u8(0).u8(0).u8(45).u8(0).u8(0);  // 691..1500
  b.u8(10).u8(1).fill(5, 0).text("Hello", 58, 0x11).u8(3).u8(4).i16(120);
  for (int i = 0; i < 16; ++i) b.u8(0xC0 + i);
  // The stored count leaves out the player, who is actor 0. A count of 2 is therefore followed by
  // three actor records, and a count of 0 by one.
  int count = with_programs ? 2 : 0;
  b.i16(count);
  // One actor record is 33 bytes, with the reference field at offset 17. A positive length means
  // that many text bytes follow the record; -1 means that the text of actor 1 is shared and no
  // bytes follow.
  auto actor = [&](int x, int y, int length) {
    b.u8(x).u8(y).i16(1).i16(-1).i16(3).u8(65).u8(0x85).u8(2).i16(-1).i16(-1).u8(0).u8(0);
    b.u8(0xDE).u8(0xAD).u8(0xBE).u8(0xEF).i16(0).i16(length);
    for (int i = 0; i < 8; ++i) b.u8(0x10 + i);
  };
  actor(30, 12, 0);
  if (with_programs) {
    actor(5, 5, 6);
    for (char c : std::string("#END\r\r")) b.u8(c);
    actor(6, 5, -1);
  }
  return b.data;
}

// A world file: the first block and each board with its size.
std::vector<uint8_t> world_bytes(const std::vector<std::vector<uint8_t>>& boards, int current_board,
                                 bool marker = true) {
  // With the marker the last board number sits at offset 2 and the header at 4; without it they
  // sit at 0 and 2. The first block is padded to 512 bytes either way, so the first board's size
  // is found at 512 and its bytes at 514.
  Bytes f;
  int last = static_cast<int>(boards.size()) - 1;
  if (marker) f.i16(-1);
  f.i16(last).append(header_bytes(current_board));
  f.fill(512 - static_cast<int>(f.size()), marker ? 0 : 0xEE);  // the rest is ignored without the marker
  for (const auto& board_data : boards) f.i16(static_cast<int>(board_data.size())).append(board_data);
  return f.data;
}

// Zeroes the program reference field of each actor in a stored board.
std::vector<uint8_t> without_references(std::vector<uint8_t> bytes, size_t board_start, int actors,
                                        const std::vector<int>& text_lengths) {
  // A packed board has no fixed offset for its actors, so the runs must be walked to find them.
  // The start given is the first byte after the size field, and 51 skips the title's length byte
  // and 50 characters.
  size_t pos = board_start + 51;
  int cells = 0;
  while (cells < 1500) {
    // A run count of 0 stands for 256 cells. Taking it as zero would leave the walk short of 1500
    // and carry it on into the settings.
    cells += bytes[pos] == 0 ? 256 : bytes[pos];
    pos += 3;
  }
  // Past the 86 bytes of settings and the 2-byte actor count comes the player's record.
  pos += 86 + 2;
  // The bound is inclusive because the player is not in the count, so the list of text lengths
  // needs one more entry than the number of actors. A sharing actor is listed as 0, not -1, since
  // no text follows its record.
  for (int i = 0; i <= actors; ++i) {
    std::fill_n(bytes.begin() + static_cast<long>(pos + 17), 4, 0);
    pos += 33 + static_cast<size_t>(text_lengths[i]);
  }
  return bytes;
}

// Gives the tests a temporary directory for the files they name without a path, and a scripted
// screen for the on-screen calls. The directory is declared first, so it outlives the screen.
class WorldFilesTest : public ::testing::Test {
 protected:
  // Both are global and would carry over from an earlier test: an old error code or a failure
  // still waiting to happen would spoil the first file this test touches.
  void SetUp() override {
    io_result = 0;
    files_fail_next_writes(0);
  }
  void TearDown() override { files_fail_next_writes(0); }
  // Runs the action, which must show the error box once; Escape closes it.
  void with_error_box(const std::function<void()>& action) {
    // The key is queued before the action because the box waits for it while the action runs. If
    // no box opens, Escape is left in the script and the last check fails.
    test.script.key(27);
    EXPECT_EQ(test.run(action), RunEnd::kReturned);
    EXPECT_TRUE(test.headless.script_empty()) << "the error box was shown and closed";
  }
  // The stored size each of the first `boards` entries of world file `name`
  // reads into, as the board list is read and before a load mends any board.
  // Leaves the store as read.
  static std::vector<int> sizes_as_read(const std::string& name, int boards) {
    ByteFile file;
    // The entries have no index, so they are read in order from the end of the first block, where
    // each one leaves the file at the next. The final entry has to be announced as last, since
    // only that one may have its size repaired.
    file_open_read(file, name);
    file_seek(file, kWorldFirstBlockSize);
    std::vector<int> sizes;
    for (int16_t i = 0; i < boards; ++i) {
      read_board_entry(file, i, i == boards - 1 ? EntryPlace::kLast : EntryPlace::kAnyButLast);
      sizes.push_back(board_store.sizes[i]);
    }
    file_close(file);
    take_io_result();
    return sizes;
  }
  TempDirectory directory;
  ScreenTest test;
};

// ---- the hand-made world ------------------------------------------------------------

TEST_F(WorldFilesTest, HandMadeWorldLoadsAndSavesBackByteForByte) {
  std::vector<uint8_t> title = board_bytes("Title screen", false);
  std::vector<uint8_t> harbor = board_bytes("The Harbor", true);
  std::vector<uint8_t> file = world_bytes({title, harbor}, 1);
  write_bytes("HARBOR.MYR", file);

  ASSERT_TRUE(load_world("HARBOR", ".MYR"));
  EXPECT_EQ(take_io_result(), 0);
  EXPECT_EQ(board_store.last_board, 1);
  EXPECT_EQ(world_header.current_board, 1);
  EXPECT_EQ(world_header.health, 85);
  EXPECT_EQ(world_header.world_name.str(), "HARBOR");
  EXPECT_EQ(find_flag("DOOROPEN"), 1);
  EXPECT_EQ(find_flag("LAST"), 10);
  EXPECT_EQ(world_file_name.str(), "HARBOR");
  EXPECT_EQ(board.name.str(), "The Harbor");
  EXPECT_EQ(board.settings.message.str(), "Hello");
  ASSERT_EQ(board.actor_count, 2);
  ASSERT_TRUE(board.actors[1].program);
  EXPECT_EQ(board.actors[2].program, board.actors[1].program) << "the share is by identity";
  EXPECT_EQ(board.actors[2].program_length, 6);

  save_world("COPY", ".MYR");
  EXPECT_EQ(take_io_result(), 0);
  // The title board is 199 bytes, so the harbor's bytes start at 512 + 2 + 199 + 2 = 715. Only the
  // harbor is expected with its references zeroed: it was opened and packed again by the save,
  // while the title board was never opened and goes out with its junk bytes intact.
  size_t second_board = 512 + 2 + title.size() + 2;
  EXPECT_EQ(read_bytes("COPY.MYR"), without_references(file, second_board, 2, {0, 6, 0}));
  EXPECT_EQ(board.name.str(), "The Harbor") << "the board is open again after saving";
  EXPECT_TRUE(board.actors[1].program);
}

// Memory after a tour of the world stays that of the world: each board's
// bytes are a block of their own, which no other board keeps alive, and a
// board left unchanged keeps its block instead of getting a new one.
TEST_F(WorldFilesTest, EachBoardOwnsItsBytesAndATourAllocatesNoBoardAgain) {
  // The last board number is raised first so that boards 1 to 3 belong to the world. Each board
  // then gets its own name and a cell in its own place, so no two of them hold the same bytes.
  board_store.last_board = 3;
  for (int16_t n = 0; n <= 3; ++n) {
    change_board(n);
    board.name.assign("Board " + std::to_string(n));
    board.cells[2 + n][2] = Cell{kNormal, 0x0C};
  }
  ASSERT_TRUE(save_world("TOUR", ".MYR"));
  ASSERT_TRUE(load_world("TOUR", ".MYR"));
  std::vector<const uint8_t*> blocks;
  for (int16_t n = 0; n <= 3; ++n) {
    EXPECT_EQ(board_store.blocks[n].data.use_count(), 1) << "board " << n << " shares its memory";
    blocks.push_back(board_store.blocks[n].data.get());
  }
  // The tour opens all four boards and ends on board 2. The edit below therefore lands there, and
  // leaving for board 1 is what stores it.
  for (int16_t n : {1, 2, 3, 0, 2}) change_board(n);
  for (int16_t n = 0; n <= 3; ++n) {
    EXPECT_EQ(board_store.blocks[n].data.get(), blocks[n]) << "board " << n << " was stored again";
  }
  board.cells[10][10] = Cell{kNormal, 0x0A};
  change_board(1);
  EXPECT_NE(board_store.blocks[2].data.get(), blocks[2]) << "a changed board is stored anew";
  EXPECT_EQ(board_store.blocks[2].data.use_count(), 1);
}

TEST_F(WorldFilesTest, FormWithoutTheMarkerHasTheHeaderAtOffset2) {
  std::vector<std::vector<uint8_t>> boards;
  for (int i = 0; i < 4; ++i) boards.push_back(board_bytes("Board " + std::to_string(i), false));
  write_bytes("OLD.MYR", world_bytes(boards, 2, false));
  ASSERT_TRUE(load_world("OLD", ".MYR"));
  EXPECT_EQ(board_store.last_board, 3);
  EXPECT_EQ(world_header.health, 85);
  EXPECT_EQ(world_header.world_name.str(), "HARBOR");
  EXPECT_EQ(board.name.str(), "Board 2");

  save_world("OLD", ".MYR");
  // Board 2 starts at 512 + 2 + 199 + 2 + 199 + 2 = 916. It is the current board, so it alone is
  // packed again and loses its reference. The expected first block has the marker, the header
  // moved from offset 2 to 4, and zeros where the old form held EE.
  size_t board_two = 512 + 2 + boards[0].size() + 2 + boards[1].size() + 2;
  EXPECT_EQ(read_bytes("OLD.MYR"), without_references(world_bytes(boards, 2, true), board_two, 0, {0}))
      << "files are always written with the marker";
}

TEST_F(WorldFilesTest, NameIsFoundInAnyCaseAndSavingReplacesThatFile) {
  write_bytes("harbor.myr", world_bytes({board_bytes("Title screen", false)}, 0));
  ASSERT_TRUE(load_world("HARBOR", ".MYR"));
  board.name.assign("Renamed");
  save_world("HARBOR", ".MYR");
  // Comparing the whole directory shows both halves of the rule: the file keeps its lower-case
  // name, and no second HARBOR.MYR appears beside it.
  EXPECT_EQ(directory_names(), std::vector<std::string>{"harbor.myr"});
  ASSERT_TRUE(load_world("Harbor", ".myr"));
  EXPECT_EQ(board.name.str(), "Renamed");
}

// ---- refused files --------------------------------------------------------------------

TEST_F(WorldFilesTest, NewerFormatIsRefusedAfterTheOldWorldIsGone) {
  std::vector<uint8_t> file = world_bytes({board_bytes("Title screen", false)}, 0);
  // Turns the marker FF FF into FE FF. Unlike with a missing file, the refusal comes after the
  // first block was read, and by then the old world has been dropped.
  file[0] = 0xFE;  // int16 -2
  write_bytes("NEWER.MYR", file);
  EXPECT_FALSE(load_world_on_screen("NEWER", ".MYR"));
  EXPECT_EQ(screen_text(62, 5, 16), "You need a newer");
  EXPECT_EQ(screen_attr(62, 5), 0x1E);
  EXPECT_EQ(screen_text(63, 6, 15), "version of MYR!");
  EXPECT_EQ(screen_attr(77, 6), 0x1E);
  EXPECT_EQ(board_store.blocks[0].kind, 0) << "the previous world was unloaded";
}

TEST_F(WorldFilesTest, BoardCountOutsideTheRangeIsRefused) {
  // The second number is the last board, whose highest valid value is 255. The cases are one above
  // it, a negative number and the largest int16.
  for (auto [first, second] : {std::pair{-1, 256}, {-1, -3}, {-1, 0x7FFF}}) {
    SCOPED_TRACE(second);
    std::vector<uint8_t> file = world_bytes({board_bytes("Title screen", false)}, 0);
    file[0] = static_cast<uint8_t>(first & 0xFF);
    file[1] = static_cast<uint8_t>((first >> 8) & 0xFF);
    file[2] = static_cast<uint8_t>(second & 0xFF);
    file[3] = static_cast<uint8_t>((second >> 8) & 0xFF);
    write_bytes("MANY.MYR", file);
    // A value other than 0, so that finding 0 afterwards proves the refusal reset it.
    board_store.last_board = 5;
    EXPECT_FALSE(load_world_on_screen("MANY", ".MYR"));
    EXPECT_EQ(screen_text(62, 5, 16), "Too many boards!");
    EXPECT_EQ(screen_attr(62, 5), 0x1E);
    EXPECT_EQ(board_store.last_board, 0);
    new_world();
  }
}

TEST_F(WorldFilesTest, MissingFileLeavesTheWorldAsItWas) {
  board.name.assign("Kept");
  with_error_box([] { EXPECT_FALSE(load_world_on_screen("NOWHERE", ".MYR")); });
  EXPECT_EQ(board.name.str(), "Kept");
  EXPECT_EQ(take_io_result(), 0) << "the failure went to the error box";
}

TEST_F(WorldFilesTest, FileShorterThanTheFirstBlockIsAFailedRead) {
  // The marker and a last board of 0 are both valid here; the file fails only because it has 4 of
  // the 512 bytes. The old world is already unloaded at that point, which the empty slot 0 shows.
  write_bytes("TINY.MYR", {0xFF, 0xFF, 0x00, 0x00});
  with_error_box([] { EXPECT_FALSE(load_world_on_screen("TINY", ".MYR")); });
  EXPECT_EQ(take_io_result(), 0) << "the failure went to the error box";
  EXPECT_EQ(board_store.blocks[0].kind, 0);
}

// ---- board list ---------------------------------------------------------------------------

TEST_F(WorldFilesTest, TwoHundredFiftySixBoardsCycleTheProgressFrames32Times) {
  board_store.last_board = kMaxBoardNumber;
  for (int i = 1; i <= kMaxBoardNumber; ++i) {
    change_board(static_cast<int16_t>(i));
    board.name.assign("Board " + std::to_string(i));
  }
  save_world("BIG", ".MYR");
  new_world();

  // Static, so that the lambda below can use it without a capture. It keeps its content if the
  // test is run again in the same process, hence the clear.
  static std::vector<std::tuple<int, int, int, std::string>> writes;
  writes.clear();
  video.writer = [](uint8_t x, uint8_t y, uint8_t colour, std::string_view text) {
    writes.emplace_back(x, y, colour, std::string(text));
    // The text is still drawn after being recorded, because the check of row 5 at the end reads
    // the screen.
    write_colour_waiting(x, y, colour, text);
  };
  ASSERT_TRUE(load_world_on_screen("BIG", ".MYR"));
  EXPECT_EQ(board_store.last_board, 255);
  EXPECT_EQ(board.name.str(), "Board 255");
  ASSERT_GE(writes.size(), 3u);
  const std::string blank_row = "\xB3" + std::string(19, ' ');
  EXPECT_EQ(writes[0], std::make_tuple(60, 4, 0x11, blank_row));
  EXPECT_EQ(writes[1], std::make_tuple(60, 5, 0x11, blank_row));
  EXPECT_EQ(writes[2], std::make_tuple(62, 5, 0x1F, std::string("Loading.....")));
  std::vector<std::tuple<int, int, int, std::string>> frames;
  for (const auto& w : writes) {
    // Column 69 is where the dots of the loading text begin: it starts at 62 and the word takes 7
    // columns. Each frame overwrites the 5 dots, so this position picks out the progress writes.
    if (std::get<0>(w) == 69 && std::get<1>(w) == 5) frames.push_back(w);
  }
  ASSERT_EQ(frames.size(), 256u);
  const char* texts[8] = {"....|", "...*/", "..*.-", ".*..\\", "*...|", "..../", "....-", "....\\"};
  const int colours[8] = {0x14, 0x1C, 0x15, 0x1D, 0x16, 0x1E, 0x17, 0x1F};
  // One frame is drawn per board and the eight frames repeat, so 256 boards make 32 rounds. The
  // last, 255, gives 255 % 8 = 7, the final text and colour.
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i], std::make_tuple(69, 5, colours[i % 8], std::string(texts[i % 8]))) << i;
  }
  EXPECT_EQ(screen_text(60, 5, 20), "\xB3" + std::string(19, ' ')) << "row 5 is cleared at the end";
}

// The last board is stored with `stated` as its size and `following` bytes
// after the size; the repair takes the remainder only for 52..32767 bytes.
TEST_F(WorldFilesTest, LastBoardRepair) {
  // The repair needs a stated size below 52 and a usable remainder. 51 with 300 bytes becomes 300,
  // but 52 with 300 stays 52. 10 with 51 and 0 with 32768 keep their stated sizes because the
  // remainder is just outside the range.
  struct Case {
    int stated;
    int following;
    int expected_size;
  } cases[] = {{0, 300, 300}, {51, 300, 300}, {51, 32767, 32767}, {10, 51, 10},
               {0, 52, 52},   {52, 300, 52},  {0, 32768, 0},     {40, 40, 40}};
  std::vector<uint8_t> title = board_bytes("Title screen", false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stated << " then " << c.following);
    std::vector<uint8_t> last = board_bytes("Last", false);
    // Cuts the 199-byte board or pads it with zeros to the wanted length. The size field written
    // from it is then overwritten with the stated one, at 512 + 2 + 199 = 713.
    last.resize(static_cast<size_t>(c.following), 0);
    std::vector<uint8_t> file = world_bytes({title, last}, 0);
    size_t size_at = 512 + 2 + title.size();
    file[size_at] = static_cast<uint8_t>(c.stated & 0xFF);
    file[size_at + 1] = static_cast<uint8_t>(c.stated >> 8);
    write_bytes("REPAIR.MYR", file);
    ASSERT_TRUE(load_world("REPAIR", ".MYR"));
    std::vector<int> sizes = sizes_as_read("REPAIR.MYR", 2);
    EXPECT_EQ(sizes[1], c.expected_size);
    EXPECT_EQ(sizes[0], title.size()) << "only the last board is repaired";
    new_world();
  }
}

TEST_F(WorldFilesTest, RepairedLastBoardOpensWithItsContent) {
  std::vector<uint8_t> file = world_bytes({board_bytes("Title screen", false), board_bytes("Last", true)}, 1);
  size_t size_at = 512 + 2 + board_bytes("Title screen", false).size();
  // A stated size of 0 leaves the board's 271 bytes as the remainder, which is within range, so
  // the whole board including its programs is recovered.
  file[size_at] = 0;
  file[size_at + 1] = 0;
  write_bytes("REPAIR.MYR", file);
  ASSERT_TRUE(load_world("REPAIR", ".MYR"));
  EXPECT_EQ(board.name.str(), "Last");
  EXPECT_EQ(board.actor_count, 2);
}

// The file is cut at `length` bytes: boards arrive as far as they go, none
// is read beyond the end, and every board can still be opened.
TEST_F(WorldFilesTest, FileEndingInsideTheBoardList) {
  std::vector<std::vector<uint8_t>> boards = {board_bytes("Zero", false), board_bytes("One", true),
                                              board_bytes("Two", false)};
  std::vector<uint8_t> whole = world_bytes(boards, 1);
  // Offset 715, the first byte of board One. A cut at 714 leaves half of its size field and a cut
  // at 715 the whole field but no bytes; both give size 0. A cut at 815 leaves 100 bytes.
  size_t one_at = 512 + 2 + boards[0].size() + 2;
  struct Case {
    size_t length;
    std::vector<int> sizes;  // expected stored sizes of boards 0..2
  } cases[] = {
      {512, {0, 0, 0}},
      {513, {0, 0, 0}},
      {514 + 20, {20, 0, 0}},
      {one_at - 1, {static_cast<int>(boards[0].size()), 0, 0}},
      {one_at, {static_cast<int>(boards[0].size()), 0, 0}},
      {one_at + 100, {static_cast<int>(boards[0].size()), 100, 0}},
      {whole.size() - 1, {static_cast<int>(boards[0].size()), static_cast<int>(boards[1].size()),
                          static_cast<int>(boards[2].size()) - 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    write_bytes("CUT.MYR", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(c.length)));
    ASSERT_TRUE(load_world("CUT", ".MYR"));
    EXPECT_EQ(take_io_result(), 0);
    EXPECT_EQ(board_store.last_board, 2);
    // Opening the boards in turn ends on board 2, the one the next check looks at. The sizes are
    // then read from the file again, because the load may have stored mended boards of another
    // size.
    for (int16_t i = 0; i < 3; ++i) change_board(i);
    EXPECT_EQ(board.actors[0].x, 30) << "a board with no bytes opens blank";
    EXPECT_EQ(sizes_as_read("CUT.MYR", 3), c.sizes);
    new_world();
  }
}

// A world far larger than the pieces a load reads at a time (boards
// straddle their ends), whole and cut at and around those ends: every board
// holds exactly the bytes of its entry that the file has.
TEST_F(WorldFilesTest, ABigWorldReadInPiecesKeepsEveryBoardsBytes) {
  constexpr size_t kBoardSize = 40000;
  std::vector<std::vector<uint8_t>> boards;
  for (int i = 0; i < 12; ++i) {
    boards.push_back(board_bytes("Board " + std::to_string(i), i % 2 == 1));
    // The filler differs from board to board, so bytes taken from a neighbour or from the wrong
    // piece would show. Padding to 40000 also takes the size above the signed 16-bit range.
    boards.back().resize(kBoardSize, static_cast<uint8_t>(0x40 + i));
  }
  std::vector<uint8_t> whole = world_bytes(boards, 3);
  constexpr size_t kPiece = 256 << 10;
  for (size_t length : {whole.size(), kPiece - 1, kPiece, kPiece + 1, kPiece + 2, whole.size() - 1}) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> file(whole.begin(), whole.begin() + static_cast<long>(length));
    write_bytes("BIG.MYR", file);
    FileResult result = load_world("BIG", ".MYR");
    ASSERT_TRUE(result);
    for (int16_t i = 0; i < 12; ++i) {
      size_t at = 512 + static_cast<size_t>(i) * (2 + kBoardSize) + 2;
      // For a cut at 262144, board 6 starts at 240526 and has 21618 bytes, the boards before it
      // are complete and the later ones have 0.
      size_t have = length > at ? std::min(kBoardSize, length - at) : 0;
      // A board cut before its actors end is stored mended; one cut in its
      // filler is whole, and keeps the filler that is there.
      bool mended = std::any_of(result.mended.begin(), result.mended.end(),
                                [i](const MendedBoard& m) { return m.board == i; });
      // The real content ends by byte 271 and the lengths used here leave either 0 or more than
      // 21000 bytes, so 1000 separates the two groups with room to spare.
      ASSERT_EQ(mended, have < 1000) << "board " << i;
      if (mended) continue;
      ASSERT_EQ(board_store.sizes[i], have) << "board " << i;
      std::vector<uint8_t> stored(board_store.blocks[i].data.get(), board_store.blocks[i].data.get() + have);
      EXPECT_TRUE(std::equal(stored.begin(), stored.end(), file.begin() + static_cast<long>(at))) << "board " << i;
    }
    new_world();
  }
}

TEST_F(WorldFilesTest, SizeAboveTheBoardLimitIsCutAndTheNextBoardStillRead) {
  // Board 0 claims 65535 bytes and has them all; board 1 follows them.
  std::vector<uint8_t> huge = board_bytes("Huge", false);
  // The size field becomes FF FF. Only part of the board is kept, but the reader must still move
  // past all 65535 bytes, or it would take the size of board 1 from the middle of board 0.
  huge.resize(65535, 0);
  std::vector<uint8_t> file = world_bytes({huge, board_bytes("After", false)}, 1);
  write_bytes("HUGE.MYR", file);
  ASSERT_TRUE(load_world("HUGE", ".MYR"));
  EXPECT_EQ(board_store.sizes[0], kMaxPackedBoardSize);
  EXPECT_EQ(board.name.str(), "After");
  change_board(0);
  EXPECT_EQ(board.name.str(), "Huge");

  // Cut inside the oversized board: what is there is kept.
  file.resize(512 + 2 + 1000);
  write_bytes("HUGE.MYR", file);
  ASSERT_TRUE(load_world("HUGE", ".MYR"));
  EXPECT_EQ(sizes_as_read("HUGE.MYR", 2), (std::vector<int>{1000, 0}));
}

TEST_F(WorldFilesTest, CurrentBoardOutsideTheWorldOpensBoardZero) {
  // Board 1 is the last here, so 2 is the first number outside. The header is corrected as well as
  // the open board, so a later save would not write the bad number back.
  for (int current : {2, 255, -1, -300}) {
    SCOPED_TRACE(current);
    write_bytes("CUR.MYR", world_bytes({board_bytes("Zero", false), board_bytes("One", false)}, current));
    ASSERT_TRUE(load_world("CUR", ".MYR"));
    EXPECT_EQ(world_header.current_board, 0);
    EXPECT_EQ(board.name.str(), "Zero");
  }
}

// ---- failed saves ----------------------------------------------------------------------------

TEST_F(WorldFilesTest, FailedSaveKeepsThePreviousFileAtEveryWrite) {
  board_store.last_board = 1;
  change_board(1);
  board.name.assign("Second");
  save_world("KEEP", ".MYR");
  std::vector<uint8_t> previous = read_bytes("KEEP.MYR");
  // With an empty previous file the comparisons below would prove nothing.
  ASSERT_FALSE(previous.empty());
  board.name.assign("Changed");
  // Writes: first block, then size and bytes of board 0, then of board 1.
  for (int before = 0; before < 5; ++before) {
    SCOPED_TRACE(before);
    // Lets `before` writes succeed and fails the one after them, so 0 hits the first block and 4
    // the bytes of board 1. The directory listing further down shows that no partial file stays
    // behind.
    files_fail_next_writes(1, before);
    with_error_box([] { save_world_on_screen("KEEP", ".MYR"); });
    EXPECT_EQ(take_io_result(), 0) << "the failure went to the error box";
    EXPECT_EQ(read_bytes("KEEP.MYR"), previous);
    EXPECT_EQ(directory_names(), std::vector<std::string>{"KEEP.MYR"});
    EXPECT_EQ(board.name.str(), "Changed") << "the world in memory is as it was";
    EXPECT_EQ(screen_text(60, 5, 20), "\xB3" + std::string(19, ' '));
  }
  files_fail_next_writes(0);
  save_world("KEEP", ".MYR");
  ASSERT_TRUE(load_world("KEEP", ".MYR"));
  EXPECT_EQ(board.name.str(), "Changed");
}

TEST_F(WorldFilesTest, FailedSaveUnderANewNameLeavesNoFile) {
  // The first block is written and the next write fails, so there is partial output to clean up
  // and no earlier file to fall back on.
  files_fail_next_writes(1, 1);
  with_error_box([] { save_world_on_screen("FRESH", ".MYR"); });
  EXPECT_TRUE(directory_names().empty());
}

TEST_F(WorldFilesTest, ReadOnlyFileInAReadOnlyDirectoryKeepsThePreviousFile) {
  save_world("KEEP", ".MYR");
  std::vector<uint8_t> previous = read_bytes("KEEP.MYR");
  // A writable file would be written in place; this one may not be written at all.
  std::filesystem::permissions("KEEP.MYR", std::filesystem::perms(0444));
  // Nothing between here and the restoring line may be a fatal check, since returning early would
  // leave the directory read-only and hinder its removal.
  std::filesystem::permissions(".", std::filesystem::perms(0555));
  board.name.assign("Changed");
  // Root writes into a read-only folder: the save is tried as an ordinary user.
  bool kept_in_the_editor = run_unprivileged([this] {
    with_error_box([] { save_world_on_screen("KEEP", ".MYR"); });
    return board.name.str() == "Changed";
  });
  std::filesystem::permissions(".", std::filesystem::perms::owner_all);
  EXPECT_EQ(read_bytes("KEEP.MYR"), previous);
  EXPECT_TRUE(kept_in_the_editor) << "the world stays as it is in the editor";
}

// ---- board transfer files ----------------------------------------------------------------------

TEST_F(WorldFilesTest, BoardEntryWritesAndReadsTheTransferLayout) {
  board.name.assign("Exported");
  // Edits live only in the open board until it is packed, so without this the entry written would
  // hold the board as it was before the new name.
  pack_board();
  ByteFile file;
  ASSERT_TRUE(file_create(file, "TEMP.BRD"));
  EXPECT_TRUE(write_board_entry(file, 0));
  file_close(file);
  std::vector<uint8_t> stored(board_store.sizes[0]);
  block_load(board_store.blocks[0], stored.data(), board_store.sizes[0]);
  // The builder is a temporary, but its bytes are copied into the vector before it goes away.
  std::vector<uint8_t> expected = Bytes{}.i16(static_cast<int>(stored.size())).append(stored).data;
  EXPECT_EQ(read_bytes("TEMP.BRD"), expected);

  board_store.last_board = 1;
  // The name differs in case from the one created, so this also relies on the lookup in any case.
  ASSERT_TRUE(file_open_read(file, "temp.brd"));
  EXPECT_EQ(read_board_entry(file, 1), EntryRead::kWhole);
  file_close(file);
  unpack_board(1);
  EXPECT_EQ(board.name.str(), "Exported");
}

// A size field that is absent or half there counts as missing. With 16 stated and 3 present the
// entry is cut short and keeps the 3. With 3 stated and 4 present it is whole and the extra byte
// is not taken.
TEST_F(WorldFilesTest, BoardEntryReportsWhatWasWrong) {
  struct Case {
    std::vector<uint8_t> content;
    EntryRead read;
    int size;
  } cases[] = {
      {{}, EntryRead::kMissing, 0},
      {{0x05}, EntryRead::kMissing, 0},
      {{0x10, 0x00, 1, 2, 3}, EntryRead::kCutShort, 3},
      {{0xFF, 0xFF, 1, 2, 3}, EntryRead::kCutShort, 3},
      {{0x03, 0x00, 1, 2, 3, 4}, EntryRead::kWhole, 3},
  };
  for (const Case& c : cases) {
    write_bytes("B.BRD", c.content);
    ByteFile file;
    ASSERT_TRUE(file_open_read(file, "B.BRD"));
    EXPECT_EQ(read_board_entry(file, 0), c.read);
    EXPECT_EQ(board_store.sizes[0], c.size);
    file_close(file);
    // A short entry is told by the return value alone and leaves no error code behind, so a caller
    // that ignores the value would miss it.
    EXPECT_EQ(take_io_result(), 0);
  }
}

}  // namespace
