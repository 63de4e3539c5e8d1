/*
 * Checks how the open board is packed into its stored block and read back, how boards are
 * switched, and how damaged bytes are handled. Tests edit the global board, pack it, and read the
 * bytes through stored() from board_store; others forge bytes and feed them to unpack_board_bytes
 * or scan_board_bytes. The packed order is name, runs of cells as three-byte triples, 86 further
 * bytes, a two-byte actor count, then 33-byte actor records, each followed by its own program text
 * if it has one. Board 0 is the open one after set-up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "elements/catalog.h"
#include "platform/run_time_stop.h"
#include "robustness/world_fixtures.h"
#include "world/board_store.h"
#include "world/byte_order.h"
#include "world/world.h"

namespace {

class BoardStoreTest : public ::testing::Test {
 protected:
  // Runs before each test, so tests may change the global board, store and buffer without cleaning
  // up after themselves.
  void SetUp() override {
    io_buffer_obtain(kIoBufferStartSize);
    new_world();
  }
  // The stored bytes of board n.
  std::vector<uint8_t> stored(int n) {
    std::vector<uint8_t> bytes(board_store.sizes[n]);
    block_load(board_store.blocks[n], bytes.data(), board_store.sizes[n]);
    return bytes;
  }
  void fill_cells(Cell cell) {
    for (int y = 1; y <= kBoardHeight; ++y)
      for (int x = 1; x <= kBoardWidth; ++x) board.cells[x][y] = cell;
  }
  // The runs triples of a stored board, as (count, element, colour).
  std::vector<std::array<int, 3>> runs(const std::vector<uint8_t>& bytes) {
    std::vector<std::array<int, 3>> list;
    int cells = 0;
    size_t pos = kPackedNameSize;
    while (cells < 1500) {
      int count = bytes[pos] == 0 ? 256 : bytes[pos];
      list.push_back({bytes[pos], bytes[pos + 1], bytes[pos + 2]});
      cells += count;
      pos += 3;
    }
    return list;
  }
  // A cleared board with random cells and actors, some sharing programs.
  void make_random_board(std::mt19937& random, int round) {
    clear_board();
    int runs_wanted = static_cast<int>(random() % 400) + 1;
    for (int y = 1; y <= kBoardHeight; ++y)
      for (int x = 1; x <= kBoardWidth; ++x)
        if (random() % 1500 < static_cast<unsigned>(runs_wanted))
          board.cells[x][y] = Cell{static_cast<uint8_t>(random() % 54), static_cast<uint8_t>(random())};
    int actors = static_cast<int>(random() % 151);
    std::vector<ProgramText> texts;
    for (int i = 1; i <= actors; ++i) {
      Actor& actor = board.actors[i];
      actor = kDefaultActor;
      actor.x = static_cast<uint8_t>(random() % 60 + 1);
      // Rows run from 0 to 25, so actors on the edge row are packed as well.
      actor.y = static_cast<uint8_t>(random() % 26);
      actor.param2 = static_cast<uint8_t>(random());
      actor.reserved[3] = static_cast<uint8_t>(random());
      if (random() % 3 == 0) {
        // About one actor in three gets a program, and half of those reuse an earlier pointer once
        // there is one. Sharing means the same pointer, not equal text: two separate texts of the
        // same length hold the same bytes here.
        if (!texts.empty() && random() % 2) {
          actor.program = texts[random() % texts.size()];
        } else {
          texts.push_back(make_program(std::vector<uint8_t>(random() % 200 + 1, 'a')));
          actor.program = texts.back();
        }
        // Kept equal to the size of the text, since the length is what the record stores.
        actor.program_length = static_cast<int16_t>(actor.program->size());
      }
    }
    board.actor_count = static_cast<int16_t>(actors);
    board.name.assign("round " + std::to_string(round));
  }
  // Overwrites slots 1 to count with actors that all point at the one text, and sets the actor
  // count to match. The player in slot 0 is left alone.
  void add_shared_actors(int count, const ProgramText& text) {
    for (int i = 1; i <= count; ++i) {
      board.actors[i] = kDefaultActor;
      board.actors[i].x = static_cast<uint8_t>(10 + i);
      board.actors[i].y = 5;
      board.actors[i].program = text;
      board.actors[i].program_length = static_cast<int16_t>(text->size());
    }
    board.actor_count = static_cast<int16_t>(count);
  }
};

// 1500 cells are 5 * 255 + 225, so six triples or 18 bytes. With the name, the 86 bytes, the count
// and the player's record the board takes 190 bytes.
TEST_F(BoardStoreTest, UniformBoardPacksIntoFiveRunsOf255AndOneOf225) {
  fill_cells(Cell{kSolid, 0x0E});
  pack_board();
  auto list = runs(stored(0));
  ASSERT_EQ(list.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i][0], 255);
  EXPECT_EQ(list[5][0], 225);
  EXPECT_EQ(board_store.sizes[0], 51 + 18 + 86 + 2 + 33);
}

TEST_F(BoardStoreTest, RunsContinueAcrossRowsAndTheLastCellEndsTheBoard) {
  fill_cells(Cell{kEmpty, 0});
  // Only the very last cell differs, so the 1499 empties before it run over the row ends and the
  // final triple has a count of 1.
  board.cells[60][25] = Cell{kSolid, 1};
  pack_board();
  auto list = runs(stored(0));
  int total = 0;
  for (auto& run : list) total += run[0];
  EXPECT_EQ(total, 1500);
  EXPECT_EQ(list.back(), (std::array<int, 3>{1, kSolid, 1}));
}

TEST_F(BoardStoreTest, CountZeroUnpacksAs256Cells) {
  fill_cells(Cell{kEmpty, 0});
  pack_board();
  auto bytes = stored(0);
  // Rewrite the runs as one of 256 walls followed by empties.
  std::vector<uint8_t> forged(bytes.begin(), bytes.begin() + kPackedNameSize);
  std::vector<uint8_t> triples = {0, kSolid, 0x0F};
  // The remaining 1244 cells take four triples of 255 and one of 224, so the forged runs again
  // cover exactly 1500 cells.
  int left = 1500 - 256;
  while (left > 0) {
    int n = std::min(left, 255);
    triples.insert(triples.end(), {static_cast<uint8_t>(n), kEmpty, 0});
    left -= n;
  }
  forged.insert(forged.end(), triples.begin(), triples.end());
  // Everything behind the original runs is copied unchanged: the 86 bytes, the count and the
  // player's record.
  size_t tail = kPackedNameSize + runs(bytes).size() * 3;
  forged.insert(forged.end(), bytes.begin() + tail, bytes.end());
  EXPECT_TRUE(unpack_board_bytes(forged.data(), static_cast<uint32_t>(forged.size())).ok());
  // Cells are numbered along the rows: 256 is four full rows of 60 plus 16, so column 16 of row 5,
  // and the next one is already empty.
  EXPECT_EQ(board.cells[16][5], (Cell{kSolid, 0x0F})) << "cell 256 is (16, 5)";
  EXPECT_EQ(board.cells[17][5], (Cell{kEmpty, 0}));
}

// A stored board of runs of 256 (count 0) that fills its 65500 bytes packs
// back to the same bytes; the same cells with room to spare pack as they
// always have, in runs of at most 255.
TEST_F(BoardStoreTest, RunsOf256ArePackedOnlyWhereTheBoardWouldNotFitOtherwise) {
  struct Case {
    const char* what;
    int program_cut;    // bytes taken off the player's program
    size_t long_runs;   // runs stored with count 0 after packing
  };
  for (Case c : {Case{"at the limit", 0, 5}, Case{"with room for shorter runs", 15, 0}}) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = fixtures::long_run_board_bytes();
    const int object = 33 + fixtures::kLongRunObjectProgram;  // the object's record and text end the board
    // Counted back from the end: the object's record and text, the player's text, then the
    // player's 33-byte record.
    size_t player = bytes.size() - object - 33 - fixtures::kLongRunPlayerProgram;
    // The program length sits at offset 23 of an actor record. It has to shrink together with the
    // text removed below, or the reader would take bytes of the object's record for program.
    put_i16(bytes.data() + player + 23, static_cast<int16_t>(fixtures::kLongRunPlayerProgram - c.program_cut));
    // Takes the bytes from the tail of the player's text, just in front of the object's record.
    // With a cut of 0 the range is empty.
    bytes.erase(bytes.end() - object - c.program_cut, bytes.end() - object);
    UnpackReport report = unpack_board_bytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(report.ok()) << report.problem << " at " << report.offset << " of " << bytes.size();
    // Each run of 256 packed in runs of at most 255 takes two triples.
    size_t expected = c.long_runs > 0 ? bytes.size() : bytes.size() + 5 * 3;
    // Splitting five runs of 256 costs 15 more bytes. A cut of 15 makes exactly that much room, so
    // the shorter runs just fit and must be chosen.
    EXPECT_EQ(packed_board_size(), expected);
    pack_board();
    EXPECT_EQ(board_store.sizes[0], expected);
    auto list = runs(stored(0));
    size_t long_runs = std::count_if(list.begin(), list.end(), [](const auto& run) { return run[0] == 0; });
    EXPECT_EQ(long_runs, c.long_runs);
    if (c.long_runs > 0) {
      EXPECT_EQ(stored(0), bytes);
    }
    unpack_board(0);
    EXPECT_EQ(board.cells[22][22], (Cell{kNormal, 0x0E})) << "cell 1282 ends the last run of walls";
    EXPECT_EQ(board.cells[23][22], (Cell{kEmpty, 0}));
    EXPECT_EQ(board.actors[0].program_length, fixtures::kLongRunPlayerProgram - c.program_cut);
  }
}

TEST_F(BoardStoreTest, SharedProgramIsStoredOnceAndRestoredByIdentity) {
  ProgramText text = make_program({'@', 'x', 13});
  add_shared_actors(3, text);
  pack_board();
  auto bytes = stored(0);
  // Four records and one 3-byte text end the board. As the text follows the record of actor 1, the
  // records of actors 2 and 3 start 3 bytes later than their number times 33.
  size_t actors = bytes.size() - 4 * 33 - 3;
  EXPECT_EQ(get_i16(&bytes[actors + 33 + 23]), 3) << "actor 1 keeps the text";
  // A negative length names the actor whose text is shared, by its negated index. Actor 3 could
  // name 1 or 2 and must name 2.
  EXPECT_EQ(get_i16(&bytes[actors + 2 * 33 + 3 + 23]), -1);
  EXPECT_EQ(get_i16(&bytes[actors + 3 * 33 + 3 + 23]), -2) << "the highest earlier sharer wins";
  unpack_board(0);
  ASSERT_TRUE(board.actors[1].program);
  // Compares pointers: after reading, the three actors must share one text again instead of
  // holding equal copies, or the next pack would store it three times.
  EXPECT_EQ(board.actors[2].program, board.actors[1].program);
  EXPECT_EQ(board.actors[3].program, board.actors[1].program);
  EXPECT_EQ(board.actors[3].program_length, 3);
  EXPECT_EQ(*board.actors[1].program, *text);
}

TEST_F(BoardStoreTest, PackUnpackPackGivesIdenticalBytesForGeneratedBoards) {
  std::mt19937 random(1234);
  for (int round = 0; round < 40; ++round) {
    make_random_board(random, round);
    // Taken before packing, so the size worked out in advance is checked against the bytes really
    // stored.
    uint32_t predicted = packed_board_size();
    pack_board();
    auto first = stored(0);
    EXPECT_EQ(predicted, first.size()) << "round " << round;
    unpack_board(0);
    pack_board();
    EXPECT_EQ(stored(0), first) << "round " << round;
    // Opens the board again after the second pack, as after the first.
    unpack_board(0);
  }
}

TEST_F(BoardStoreTest, StoringTheOpenBoardStoresThePackedBytesAndLeavesItOpen) {
  std::mt19937 random(99);
  for (int round = 0; round < 20; ++round) {
    make_random_board(random, round);
    std::vector<int16_t> lengths;
    // Covers every slot of the table, not just those in use. A share mark such as -1 left in
    // program_length by the storing would show up in the comparison.
    for (const Actor& actor : board.actors) lengths.push_back(actor.program_length);
    store_open_board();
    auto stored_open = stored(0);
    for (size_t i = 0; i < lengths.size(); ++i) {
      EXPECT_EQ(board.actors[i].program_length, lengths[i]) << "round " << round << ", actor " << i << " still open";
    }
    // Packs the same board the usual way, which also shows that the storing before it has not
    // changed the contents.
    pack_board();
    EXPECT_EQ(stored_open, stored(0)) << "round " << round;
    unpack_board(0);
  }
}

// Whether `extra` more bytes would take the board past the limit, told the
// long way: the size the board packs to.
bool exceeds_by_size(uint32_t extra) { return packed_board_size() + extra > kMaxPackedBoardSize; }

TEST_F(BoardStoreTest, AnEditIsRefusedExactlyWhenTheBoardWouldNoLongerFit) {
  auto one_program = [](int length) {
    clear_board();
    board.actors[0].program = make_program(std::vector<uint8_t>(static_cast<size_t>(length), '#'));
    board.actors[0].program_length = static_cast<int16_t>(length);
  };
  auto shared_program = [this](int length) {
    clear_board();
    add_shared_actors(2, make_program(std::vector<uint8_t>(static_cast<size_t>(length), '#')));
  };
  // The shared text tells single from double counting: 40000 bytes fit once, while 80000 would be
  // far past the limit.
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a blank board", [] { clear_board(); }},
      {"a long program on a plain board", [&] { one_program(64000); }},
      {"a text shared by two actors, stored once", [&] { shared_program(40000); }},
      {"a board at the limit", [] {
         std::vector<uint8_t> bytes = fixtures::long_run_board_bytes();
         unpack_board_bytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
       }},
  };
  for (const Case& c : cases) {
    c.make();
    // Cutting the size off at the limit keeps the unsigned subtraction from wrapping around to a
    // huge room.
    uint32_t room = kMaxPackedBoardSize - std::min<uint32_t>(packed_board_size(), kMaxPackedBoardSize);
    // Exactly room more bytes still fit and one more does not, so room and room + 1 are the two
    // sides of the boundary. For the board at the limit, room is 0 and they coincide with 0 and 1.
    for (uint32_t extra : {0u, 1u, room, room + 1, room + 100}) {
      EXPECT_EQ(board_would_overflow(extra), exceeds_by_size(extra)) << c.what << ", " << extra << " more bytes";
    }
  }
}

TEST_F(BoardStoreTest, UnpackAboveLastBoardReopensTheCurrentBoard) {
  board.name.assign("kept");
  // Board 7 does not exist here, so the current one is read again from its block; the name must be
  // stored first to come back.
  pack_board();
  unpack_board(7);
  EXPECT_EQ(board.name.str(), "kept");
  EXPECT_EQ(world_header.current_board, 0);
}

TEST_F(BoardStoreTest, ChangeBoardToItselfResetsThePlayerColour) {
  board.cells[30][12].colour = 0x42;
  change_board(0);
  EXPECT_EQ(board.cells[30][12], (Cell{kPlayer, element_catalog[kPlayer].colour}));
}

TEST_F(BoardStoreTest, ChangeBoardSwitchesBetweenStoredBoards) {
  // Makes board 1 a valid target although its block is still empty.
  board_store.last_board = 1;
  board.name.assign("zero");
  change_board(1);
  EXPECT_EQ(world_header.current_board, 1);
  EXPECT_EQ(board.name.str(), "") << "an empty block is read as a cleared board";
  board.name.assign("one");
  // Switching stores the board being left before it opens the other; otherwise the names set on
  // the open board would be gone on return.
  change_board(0);
  EXPECT_EQ(board.name.str(), "zero");
  change_board(1);
  EXPECT_EQ(board.name.str(), "one");
}

TEST_F(BoardStoreTest, ClearBoardKeepsReentryPointAndSetsTheFrame) {
  board.settings.reenter_x = 12;
  board.settings.reenter_y = 7;
  board.settings.exit_east = 3;
  board.settings.max_shots = 4;
  clear_board();
  // The re-entry point is the one setting tested here that survives; the exit goes back to 0 and
  // the shot limit to 255.
  EXPECT_EQ(board.settings.reenter_x, 12);
  EXPECT_EQ(board.settings.reenter_y, 7);
  EXPECT_EQ(board.settings.exit_east, 0);
  EXPECT_EQ(board.settings.max_shots, 255);
  // The grid has one more cell on each side than the 60 by 25 board, so its corners are (0, 0) and
  // (61, 26).
  EXPECT_EQ(board.cells[0][0], (Cell{kBoardEdge, 0}));
  EXPECT_EQ(board.cells[61][26], (Cell{kBoardEdge, 0}));
  EXPECT_EQ(board.cells[1][1], (Cell{kNormal, 0x0E}));
  EXPECT_EQ(board.cells[60][13], (Cell{kNormal, 0x0E}));
  EXPECT_EQ(board.cells[2][2], (Cell{kEmpty, 0}));
  EXPECT_EQ(board.cells[30][12], (Cell{kPlayer, 0x1F}));
  EXPECT_EQ(board.actor_count, 0);
  EXPECT_EQ(board.actors[0].x, 30);
  EXPECT_EQ(board.actors[0].cycle, 1);
}

TEST_F(BoardStoreTest, EmptyBlocksOfSizeZeroAreFine) {
  MemBlock block;
  EXPECT_TRUE(block_alloc(block, 0));
  EXPECT_EQ(block.kind, 0);
  block_free(block, 0);
  // With size 0 nothing is read from the source, so a null pointer is allowed. The same call with
  // a size above 0 on an empty block ends the program.
  block_store(block, nullptr, 0);
  EXPECT_EQ(block.kind, 0);
}

TEST_F(BoardStoreTest, IoBufferGrowsInSteps) {
  EXPECT_EQ(ensure_io_buffer(100), EnsureResult::kLargeEnough);
  EXPECT_EQ(ensure_io_buffer(20001), EnsureResult::kReplaced);
  EXPECT_EQ(io_buffer.size, 20500);
  // One byte past the largest allowed size. The refusal must leave the buffer at its earlier size.
  EXPECT_EQ(ensure_io_buffer(65501), EnsureResult::kTooLarge);
  EXPECT_EQ(io_buffer.size, 20500);
}

// ---- malformed stored boards ---------------------------------------------

class MalformedBoardTest : public BoardStoreTest {
 protected:
  // Returns the bytes of a sound board for the tests to damage. The actors have no programs, so
  // the records follow each other without gaps. The board is opened again so that
  // board.actor_count agrees with the bytes when actor_table uses it.
  std::vector<uint8_t> valid_with_actors(int actors) {
    for (int i = 1; i <= actors; ++i) {
      board.actors[i] = kDefaultActor;
      board.actors[i].x = static_cast<uint8_t>(i + 1);
      board.actors[i].y = 3;
    }
    board.actor_count = static_cast<int16_t>(actors);
    pack_board();
    auto bytes = stored(0);
    unpack_board(0);
    return bytes;
  }
  // Offset of the player's record, counted back from the end. This holds only for bytes without
  // program texts and while the open board has the same actor count, so take it before forging or
  // unpacking.
  size_t actor_table(const std::vector<uint8_t>& bytes) { return bytes.size() - (board.actor_count + 1) * 33; }
  // Every actor on the grid, every link in range or -1.
  void expect_consistent() {
    // These two stop the check at once, because the loop below uses the count to index the table.
    ASSERT_GE(board.actor_count, 0);
    ASSERT_LE(board.actor_count, kMaxActorIndex);
    for (int i = 0; i <= board.actor_count; ++i) {
      EXPECT_TRUE(on_board_grid(board.actors[i].x, board.actors[i].y)) << "actor " << i;
      EXPECT_GE(board.actors[i].program_length, 0);
      if (board.actors[i].program_length > 0) {
        ASSERT_TRUE(board.actors[i].program);
        EXPECT_EQ(board.actors[i].program->size(), static_cast<size_t>(board.actors[i].program_length));
      }
    }
  }
};

TEST_F(MalformedBoardTest, ActorCountOutsideTheTableIsCut) {
  auto bytes = valid_with_actors(2);
  size_t count_at = actor_table(bytes) - 2;
  // A negative count leaves just the player. 200 and 32767 are too large, and the bytes hold two
  // further records, so two actors are read.
  struct Case { int16_t stored; int expected; };
  for (Case c : {Case{-5, 0}, Case{200, 2}, Case{32767, 2}}) {
    auto forged = bytes;
    put_i16(&forged[count_at], c.stored);
    UnpackReport report = unpack_board_bytes(forged.data(), static_cast<uint32_t>(forged.size()));
    EXPECT_FALSE(report.ok()) << c.stored;
    EXPECT_EQ(board.actor_count, c.expected) << c.stored;
    expect_consistent();
  }
}

TEST_F(MalformedBoardTest, ShareNamingNoEarlierActorReadsAsNoProgram) {
  auto bytes = valid_with_actors(2);
  size_t table = actor_table(bytes);
  // Seen from actor 1, -1 names itself, -2 a later actor and -5 none at all. -32768 has no
  // positive counterpart in 16 bits, so it must not be negated as an int16_t.
  for (int16_t k : {-1, -2, -5, -32768}) {
    auto forged = bytes;
    put_i16(&forged[table + 33 + 23], k);  // actor 1
    UnpackReport report = unpack_board_bytes(forged.data(), static_cast<uint32_t>(forged.size()));
    EXPECT_FALSE(report.ok()) << k;
    EXPECT_EQ(board.actors[1].program_length, 0) << k;
    EXPECT_FALSE(board.actors[1].program) << k;
    expect_consistent();
  }
}

TEST_F(MalformedBoardTest, ProgramRunningPastTheEndKeepsWhatIsThere) {
  auto bytes = valid_with_actors(1);
  size_t table = actor_table(bytes);
  // Actor 1 has the last record, so its claimed 500 bytes start at the end of the data, where only
  // the three added below are found.
  put_i16(&bytes[table + 33 + 23], 500);
  bytes.insert(bytes.end(), {'a', 'b', 'c'});
  UnpackReport report = unpack_board_bytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  EXPECT_FALSE(report.ok());
  EXPECT_EQ(board.actors[1].program_length, 3);
  expect_consistent();
}

TEST_F(MalformedBoardTest, EveryTruncationLeavesAConsistentBoard) {
  board.name.assign("cut");
  board.cells[5][5] = Cell{kSolid, 0x0C};
  auto bytes = valid_with_actors(3);
  for (size_t length = 0; length < bytes.size(); ++length) {
    // Each cut is a vector of its own, so the bytes removed are not lying just behind the data
    // passed in.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
    UnpackReport report = unpack_board_bytes(cut.data(), static_cast<uint32_t>(cut.size()));
    EXPECT_FALSE(report.ok()) << length;
    EXPECT_LE(report.offset, length);
    expect_consistent();
  }
  // The uncut bytes must open without a fault, which shows that the failures above come from the
  // cutting alone.
  EXPECT_TRUE(unpack_board_bytes(bytes.data(), static_cast<uint32_t>(bytes.size())).ok());
  EXPECT_EQ(board.cells[5][5], (Cell{kSolid, 0x0C}));
}

TEST_F(MalformedBoardTest, ActorOutsideTheGridIsTakenOffTheBoard) {
  auto bytes = valid_with_actors(1);
  size_t table = actor_table(bytes);
  // The first two bytes of a record are the column and the row. The actor is read but put at (0,
  // 0), a place on the grid's edge, so later code can still index the cells with it.
  bytes[table + 33] = 200;
  bytes[table + 33 + 1] = 90;
  EXPECT_FALSE(unpack_board_bytes(bytes.data(), static_cast<uint32_t>(bytes.size())).ok());
  EXPECT_EQ(board.actors[1].x, 0);
  EXPECT_EQ(board.actors[1].y, 0);
}

// True when the loader's scan and opening the board find the same: the
// same first fault at the same offset.
bool scan_agrees_with_opening(const std::vector<uint8_t>& b) {
  UnpackReport scanned = scan_board_bytes(b.data(), static_cast<uint32_t>(b.size()));
  UnpackReport opened = unpack_board_bytes(b.data(), static_cast<uint32_t>(b.size()));
  // The problem texts are compared only when both found a fault, since a clean report may carry a
  // null pointer. They are compared as strings, so equal wording is enough.
  bool agree = scanned.ok() == opened.ok() && scanned.offset == opened.offset &&
               (scanned.ok() || std::string(scanned.problem) == opened.problem);
  if (!agree) {
    ADD_FAILURE() << "scan: " << (scanned.problem ? scanned.problem : "ok") << " at " << scanned.offset
                  << "; open: " << (opened.problem ? opened.problem : "ok") << " at " << opened.offset;
  }
  return agree;
}

// The loader's scan finds what opening the board finds: the same first
// fault at the same offset, for every cut and for forged bytes at every
// place of a board with a program, a shared program and actors.
TEST_F(MalformedBoardTest, TheScanReportsWhatOpeningTheBoardReports) {
  board.cells[5][5] = Cell{kSolid, 0x0C};
  auto bytes = valid_with_actors(3);
  size_t table = actor_table(bytes);
  // Actor 1 gets a 4-byte program, actor 2 shares it.
  put_i16(&bytes[table + 33 + 23], 4);
  // The text goes right behind the records of the player and actor 1, at 2 * 33 = 66, which moves
  // the record of actor 2 from offset 66 to 70.
  bytes.insert(bytes.begin() + static_cast<long>(table + 66), {'@', 'a', 'b', 13});
  put_i16(&bytes[table + 70 + 23], -1);
  auto same = scan_agrees_with_opening;
  // The forged board has to be sound to begin with, or the comparisons below would all stop at the
  // same early fault.
  ASSERT_TRUE(scan_board_bytes(bytes.data(), static_cast<uint32_t>(bytes.size())).ok());
  ASSERT_TRUE(same(bytes));
  for (size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_TRUE(same(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length)))) << "cut at " << length;
  }
  for (size_t at = 0; at < bytes.size(); ++at) {
    // In the high byte of a 16-bit length or count, 0x7F gives a huge value while 0x80 and 0xFF
    // give negative ones; 0x00 as a run's count means 256 cells.
    for (uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      auto forged = bytes;
      forged[at] = value;
      EXPECT_TRUE(same(forged)) << "byte " << at << " = " << int(value);
    }
  }
}

// A noisy board (runs of one cell) read sixteen and four runs at a time:
// wherever the last cell falls among them, and with the runs' bytes cut or
// forged around it, the scan stops where opening the board stops.
TEST_F(MalformedBoardTest, TheScanOfNoisyRunsStopsWhereOpeningTheBoardStops) {
  for (int first_run = 1; first_run <= 16; ++first_run) {
    SCOPED_TRACE(first_run);
    for (int y = 1; y <= kBoardHeight; ++y) {
      for (int x = 1; x <= kBoardWidth; ++x) {
        int index = (y - 1) * kBoardWidth + (x - 1);
        // The first cells share colour 1 and the rest alternate between 2 and 3, so no two
        // neighbours after the first run are alike and each makes a run of its own.
        board.cells[x][y] = Cell{kSolid, static_cast<uint8_t>(index < first_run ? 1 : 2 + index % 2)};
      }
    }
    auto bytes = valid_with_actors(1);
    // One run covers first_run cells and every other cell has its own: with first_run = 16 there
    // are 1 + 1484 = 1485 runs. Each step of first_run moves the last run by one place within a
    // group of sixteen.
    size_t runs_end = kPackedNameSize + kPackedRunSize * (kBoardWidth * kBoardHeight - first_run + 1);
    ASSERT_TRUE(scan_agrees_with_opening(bytes));
    // From 17 runs before the end to one run's length past it, which covers a whole group of
    // sixteen and the bytes on both sides of the boundary.
    for (size_t at = runs_end - 17 * kPackedRunSize; at < runs_end + kPackedRunSize; ++at) {
      EXPECT_TRUE(scan_agrees_with_opening(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(at))))
          << "cut at " << at;
      // As a count, 0x00 stands for 256 cells and 0x02 for two, so the board fills up earlier than
      // the intact runs would fill it.
      for (uint8_t value : {0x00, 0x02}) {
        auto forged = bytes;
        forged[at] = value;
        EXPECT_TRUE(scan_agrees_with_opening(forged)) << "byte " << at << " = " << int(value);
      }
    }
  }
}

// ---- run-time stops ---------------------------------------------------------

using BoardStoreDeathTest = BoardStoreTest;

TEST_F(BoardStoreDeathTest, BlockOperationOnAnEmptyBlockStopsWith204) {
  MemBlock block;
  uint8_t byte = 0;
  // The statement runs in a child process that is expected to end with exit code 204, so the block
  // here is still empty for the second check.
  EXPECT_EXIT(block_store(block, &byte, 1), ::testing::ExitedWithCode(204), "Runtime error 204 at .*\\.");
  EXPECT_EXIT(block_free(block, 3), ::testing::ExitedWithCode(204), "Runtime error 204");
}

TEST_F(BoardStoreDeathTest, BoardTooLargeToStoreStopsWith203) {
  for (int i = 1; i <= 3; ++i) {
    board.actors[i] = kDefaultActor;
    board.actors[i].x = static_cast<uint8_t>(i);
    board.actors[i].y = 1;
    // Each call makes a separate text, so nothing is shared and the three add up to 90000 bytes,
    // more than a stored board can hold. One text shared by all three would fit.
    board.actors[i].program = make_program(std::vector<uint8_t>(30000, 'x'));
    board.actors[i].program_length = 30000;
  }
  board.actor_count = 3;
  EXPECT_EXIT(pack_board(), ::testing::ExitedWithCode(203), "Runtime error 203 at .*\\.");
}

}  // namespace
