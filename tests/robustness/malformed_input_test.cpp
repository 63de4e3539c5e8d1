// Damaged stored boards and worlds: each fault is named where it is, no byte
// outside the data is read (the bytes are handed over in buffers of exactly
// their size, so the sanitizers see any overread), and the board that opens
// holds together. The checker itself is shown to catch each kind of fault.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "robustness/world_fixtures.h"
#include "support/harness.h"
#include "support/temp_directory.h"
#include "world/board_store.h"
#include "world/byte_order.h"
#include "world/consistency.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

// Offsets inside one stored actor record.
constexpr int kLinkA = 11;
// A stored length above zero means that many text bytes follow the record. A negative length -n
// means the actor shares actor n's text and stores no bytes of its own, so the fixture's actor 2
// is stored with -1 here.
constexpr int kProgramLength = 23;

// The members are public because the damage functions reach actor() through a plain reference to
// this class. Protected access would refuse that even inside a derived test.
class MalformedInputTest : public ::testing::Test {
 public:
  void SetUp() override {
    // Actors 1..3: 1 with a text of 40 bytes, 2 sharing it, 3 without one.
    for (int i = 1; i <= 3; ++i) add_actor(static_cast<int16_t>(10 + i), 5, kObject, 0x0F, 3, Actor{});
    board.actors[1].program = fixtures::program_for(0, 1, 40);
    board.actors[1].program_length = 40;
    board.actors[2].program = board.actors[1].program;
    board.actors[2].program_length = 40;
    // Packing is what produces the bytes the tests damage. They are copied out of the block into
    // stored, so they outlast later packs, and the unpack then opens board 0 again from the store.
    pack_board();
    stored.assign(board_store.blocks[0].data.get(), board_store.blocks[0].data.get() + board_store.sizes[0]);
    unpack_board(0);
    actors_at = actor_table_offset(stored);
  }

  // Where actor 0's record starts: after the title, the runs over 1500
  // cells, the settings and the count.
  static size_t actor_table_offset(const std::vector<uint8_t>& bytes) {
    // Each run takes three bytes, a count and a cell of two bytes, and a count of 0 stands for
    // 256. Five runs of 256 and one of 220 make 1500 cells in 18 bytes. The walk has no bounds
    // check, so it may only be given a board that is still whole.
    size_t pos = kPackedNameSize;
    for (int cells = 0; cells < kBoardWidth * kBoardHeight; pos += 3) cells += bytes[pos] == 0 ? 256 : bytes[pos];
    return pos + BoardSettings::kStoredSize + 2;
  }
  // The 40 bytes are actor 1's text, which lies between its record and actor 2's. Actor 2 shares
  // that text and actor 3 has none, so nothing more is added for later records. The offsets hold
  // for the undamaged layout only.
  size_t actor(int i) const { return actors_at + static_cast<size_t>(i) * Actor::kStoredSize + (i >= 2 ? 40 : 0); }

  ScreenTest test;
  std::vector<uint8_t> stored;
  size_t actors_at = 0;
};

// One way to damage a copy of the stored board. The function gets the copy to change and the test,
// which it asks where each actor's record starts.
struct Damage {
  const char* name;
  std::function<void(std::vector<uint8_t>&, const MalformedInputTest&)> apply;
  const char* problem;  // the first fault named
};

TEST_F(MalformedInputTest, EachFaultIsNamedAndTheBoardThatOpensHoldsTogether) {
  auto put = [](std::vector<uint8_t>& b, size_t at, int value) { put_i16(b.data() + at, static_cast<int16_t>(value)); };
  auto cut = [](std::vector<uint8_t>& b, size_t length) { b.resize(length); };
  // The actor count is the two bytes just before actor 0's record.
  size_t count_at = actors_at - 2;
  // The cuts run from the front of the board to its back, and each stops inside another part: the
  // cut at actor 2 less 10 takes the last 10 bytes of actor 1's text. In the share cases a length
  // of -3 in actor 2 names actor 3, which comes later, and -2 names actor 2 itself. A share must
  // name an actor already read, as its text has to exist by then.
  const std::vector<Damage> cases = {
      {"nothing at all", [&](auto& b, auto&) { cut(b, 0); }, "the title is cut short"},
      {"cut inside the title", [&](auto& b, auto&) { cut(b, 20); }, "the title is cut short"},
      {"cut inside the runs", [&](auto& b, auto&) { cut(b, kPackedNameSize + 4); }, "the cell runs end early"},
      {"cut inside the settings", [&](auto& b, auto&) { cut(b, count_at - 10); }, "the settings are cut short"},
      {"cut before the count", [&](auto& b, auto&) { cut(b, count_at); }, "the actor count is missing"},
      {"cut inside an actor", [&](auto& b, auto& t) { cut(b, t.actor(1) + 5); }, "the actor table ends early"},
      {"cut inside a text", [&](auto& b, auto& t) { cut(b, t.actor(2) - 10); }, "a program text runs past the end"},
      {"count above 151", [&](auto& b, auto&) { put(b, count_at, 400); }, "the actor count is outside 0..151"},
      {"count below 0", [&](auto& b, auto&) { put(b, count_at, -3); }, "the actor count is outside 0..151"},
      {"share of a later actor", [&](auto& b, auto& t) { put(b, t.actor(2) + kProgramLength, -3); },
       "a shared program names no earlier actor"},
      {"share of itself", [&](auto& b, auto& t) { put(b, t.actor(2) + kProgramLength, -2); },
       "a shared program names no earlier actor"},
      {"share of the player", [&](auto& b, auto& t) { put(b, t.actor(3) + kProgramLength, -32768); },
       "a shared program names no earlier actor"},
      {"text longer than the board", [&](auto& b, auto& t) { put(b, t.actor(1) + kProgramLength, 32767); },
       "a program text runs past the end"},
      {"actor off the grid", [&](auto& b, auto& t) { b[t.actor(3)] = 200; }, "an actor stands outside the board"},
  };
  for (const Damage& damage : cases) {
    SCOPED_TRACE(damage.name);
    // Each case starts from the whole board again, so one case's damage cannot hide another's.
    std::vector<uint8_t> bytes = stored;
    damage.apply(bytes, *this);
    // Exactly the damaged bytes, in a buffer of their own size.
    auto exact = std::make_unique<uint8_t[]>(bytes.size() + (bytes.empty() ? 1 : 0));
    if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
    UnpackReport report = unpack_board_bytes(exact.get(), static_cast<uint32_t>(bytes.size()));
    ASSERT_FALSE(report.ok());
    EXPECT_STREQ(report.problem, damage.problem);
    // The offset may equal the size, since a part that is missing altogether starts where the data
    // ends. With no bytes at all it has to be 0.
    EXPECT_LE(report.offset, bytes.size());
    // A report of a fault does not mean no board was opened: what could be read is now the open
    // board, and it must keep every rule the checker knows.
    EXPECT_EQ(board_consistency_problem(), nullptr);
  }
}

TEST_F(MalformedInputTest, LinksNamingNoActorAreKeptAsStored) {
  // The board has actors 0 to 3, so 4 is the first number without an actor and 151 lies one past
  // the last place of a full table. The others are the largest value, a small negative one and the
  // smallest value of 16 bits.
  const int16_t values[] = {4, 151, 32767, -2, -32768};
  for (int16_t value : values) {
    SCOPED_TRACE(value);
    std::vector<uint8_t> bytes = stored;
    put_i16(bytes.data() + actor(3) + kLinkA, value);
    // The second link lies two bytes after the first, so this sets link_b of actor 1.
    put_i16(bytes.data() + actor(1) + kLinkA + 2, value);
    UnpackReport report = unpack_board_bytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(report.ok()) << "nothing is mended: " << report.problem;
    EXPECT_EQ(board.actors[3].link_a, value);
    EXPECT_EQ(board.actors[1].link_b, value);
    EXPECT_EQ(board_consistency_problem(), nullptr) << "a link may hold any value";
    // Stored again, the board is the bytes it came from.
    pack_board();
    EXPECT_EQ(std::vector<uint8_t>(board_store.blocks[0].data.get(),
                                   board_store.blocks[0].data.get() + board_store.sizes[0]),
              bytes);
    // The pack above closed the board into the store, so it is opened again before its actors are
    // touched.
    unpack_board(0);
    // Removing actors with such links about stays safe and leaves the table whole.
    remove_actor(2);
    // The higher number goes first, so 1 still means the same actor here. What remains is the old
    // actor 3, with the odd link it was given.
    remove_actor(1);
    EXPECT_EQ(board.actor_count, 1);
    EXPECT_EQ(board_consistency_problem(), nullptr);
  }
}

TEST_F(MalformedInputTest, TheCheckerCatchesEachKindOfFault) {
  struct Fault {
    const char* name;
    std::function<void()> apply;
    const char* problem;
  };
  // These faults are put into the open board in memory and not into stored bytes. A length of -1
  // is right in a stored record but must be resolved to a real text once a board is open. With 39
  // against 40 the shared text is still long enough for both, so the disagreement is all there is
  // to find.
  const std::vector<Fault> faults = {
      {"actor count", [] { board.actor_count = 152; }, "the actor count is outside 0..151"},
      {"actor off the grid", [] { board.actors[2].x = 62; }, "an actor stands outside the board"},
      {"share by number", [] { board.actors[2].program_length = -1; }, "a program is still shared by number"},
      {"text lost", [] { board.actors[1].program.reset(); }, "a program text is shorter than its length"},
      {"sharers disagree", [] { board.actors[2].program_length = 39; },
       "actors sharing a text disagree on its length"},
      {"border", [] { board.cells[0][5] = Cell{kNormal, 0x0E}; }, "the border ring is broken"},
      {"too large",
       [] {
         // Each actor gets a text of its own, so none is stored as a share: three times 30000 is
         // 90000 bytes, well over the 65500 a board may take.
         for (int i = 1; i <= 3; ++i) {
           board.actors[i].program = fixtures::program_for(0, i, 30000);
           board.actors[i].program_length = 30000;
         }
       },
       "the board is too large to store"},
  };
  ASSERT_EQ(world_consistency_problem(), nullptr) << "the fixture holds together";
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    // Opening the stored copy again undoes the fault of the round before, as the faults change
    // only the open board and are not packed.
    unpack_board(0);
    fault.apply();
    EXPECT_STREQ(board_consistency_problem(), fault.problem);
    // The stored copy of board 0 is still good here, so the world check has to judge the open
    // board as it is in memory and put its number before the problem.
    EXPECT_EQ(std::string(world_consistency_problem()), std::string("board 0: ") + fault.problem);
  }
}

TEST_F(MalformedInputTest, AStoredBoardIsCheckedAsItWouldOpenAndTheOpenBoardIsLeftAlone) {
  board_store.last_board = 1;
  // Leaving board 0 puts it into the store, so the checks below look at a stored board while
  // another one is open.
  change_board(1);
  board.name.assign("Open");
  // Board 0's stored copy claims bytes its block does not hold.
  board_store.sizes[0] = 10;
  board_store.blocks[0] = MemBlock{};
  EXPECT_STREQ(world_consistency_problem(), "board 0: its size names bytes no block holds");
  board_store.sizes[0] = 0;
  EXPECT_EQ(world_consistency_problem(), nullptr) << "an empty stored board opens as a cleared one";
  EXPECT_EQ(board.name.str(), "Open");
  // The last board is 1, so 2 is the first number outside the world.
  world_header.current_board = 2;
  EXPECT_STREQ(world_consistency_problem(), "the current board is not in the world");
}

// A world file whose boards are each damaged in another way loads, every
// board opens and is left again, and it saves and loads back whole.
TEST_F(MalformedInputTest, AWorldOfDamagedBoardsLoadsAndStaysWhole) {
  TempDirectory directory;
  std::vector<uint8_t> file(kWorldFirstBlockSize, 0);
  new_world();
  board_store.last_board = 3;
  // The last board is set before this, so the first block announces four boards, numbers 0 to 3,
  // to match the four entries added below.
  write_first_block(file.data());
  // Appends one board as the file holds it, its size in two bytes and then its bytes.
  auto entry = [&file](std::vector<uint8_t> bytes) {
    uint8_t size[2];
    put_u16(size, static_cast<uint16_t>(bytes.size()));
    file.insert(file.end(), size, size + 2);
    file.insert(file.end(), bytes.begin(), bytes.end());
  };
  std::vector<uint8_t> shared = stored;
  // Actor 2 now claims to share the text of actor 5, on a board whose last actor is 3.
  put_i16(shared.data() + actor(2) + kProgramLength, -5);
  std::vector<uint8_t> counted = stored;
  put_i16(counted.data() + actors_at - 2, 999);
  entry(stored);
  entry(shared);
  entry(counted);
  entry({stored.begin(), stored.begin() + static_cast<long>(actor(1) + 40)});  // the file ends inside board 3
  // Board 3 is already cut short, and its size now also claims one byte more than the file has
  // left.
  file.resize(file.size() - 1);
  write_bytes("DAMAGED.MYR", file);
  ASSERT_TRUE(load_world("DAMAGED", ".MYR"));
  EXPECT_EQ(board_store.last_board, 3);
  EXPECT_EQ(world_consistency_problem(), nullptr);
  // Each change stores the board being left and opens the next, so the mended boards go through
  // the store as well as through the load.
  for (int16_t n = 3; n >= 0; --n) change_board(n);
  EXPECT_EQ(world_consistency_problem(), nullptr);
  ASSERT_TRUE(save_world("BACK", ".MYR"));
  ASSERT_TRUE(load_world("BACK", ".MYR"));
  EXPECT_EQ(world_consistency_problem(), nullptr);
  change_board(1);
  EXPECT_EQ(board.actors[2].program_length, 0) << "the share of a missing actor became no program";
  EXPECT_EQ(*board.actors[1].program, *fixtures::program_for(0, 1, 40));
}

// A sweep over randomly damaged copies of a world: however it was damaged,
// once loaded every stored board reads back as it is stored, so a save
// writes the boards as mended and not as they came.
TEST_F(MalformedInputTest, EveryBoardOfALoadedWorldIsStoredMended) {
  TempDirectory directory;
  new_world();
  board_store.last_board = 2;
  for (int16_t n = 1; n <= 2; ++n) {
    change_board(n);
    for (int i = 1; i <= 3; ++i) add_actor(static_cast<int16_t>(10 + i), 5, kObject, 0x0F, 3, Actor{});
    board.actors[1].program = fixtures::program_for(n, 1, 40);
    board.actors[1].program_length = 40;
    board.actors[2].program = board.actors[1].program;
    board.actors[2].program_length = 40;
  }
  change_board(0);
  ASSERT_TRUE(save_world("WHOLE", ".MYR"));
  const std::vector<uint8_t> whole = read_bytes("WHOLE.MYR");
  // A fixed seed gives the same damage on each run, so a failing round can be repeated.
  std::mt19937 random(7);
  int mended_loads = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> bytes = whole;
    for (int k = 0; k < 4; ++k) {
      // Positions start after the first block, so the header stays whole while the boards' sizes
      // and contents can be hit. The same place may be drawn twice, or a byte may get the value it
      // had, so a round changes four bytes at most.
      bytes[std::uniform_int_distribution<size_t>(kWorldFirstBlockSize, bytes.size() - 1)(random)] =
          static_cast<uint8_t>(random());
    }
    write_bytes("DAMAGED.MYR", bytes);
    FileResult result = load_world("DAMAGED", ".MYR");
    // Damage may also make the load refuse the file, and then there are no boards to look at.
    if (!result) continue;
    if (!result.mended.empty()) ++mended_loads;
    // Puts the open board into the store too, so the loop can read every board from its block.
    pack_board();
    for (int n = 0; n <= board_store.last_board; ++n) {
      std::vector<uint8_t> stored_bytes(board_store.sizes[n]);
      block_load(board_store.blocks[n], stored_bytes.data(), board_store.sizes[n]);
      UnpackReport report = unpack_board_bytes(stored_bytes.data(), static_cast<uint32_t>(stored_bytes.size()));
      ASSERT_TRUE(report.ok()) << "round " << round << ", board " << n << ": " << report.problem;
    }
    // The checks above unpacked each board over the open one. The current board is opened again so
    // that the next load does not close another board's contents under its number.
    unpack_board(world_header.current_board);
  }
  // Without this the sweep could pass with no board ever mended.
  EXPECT_GT(mended_loads, 20) << "the damage reached the boards";
}

}  // namespace
