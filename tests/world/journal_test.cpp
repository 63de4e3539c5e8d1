// The recovery journal: what a journal's bytes are read as when whole, cut
// short anywhere or damaged anywhere; what a session records for an edit;
// replaying it; the holds that tell a live editor from a dead one.
#include "world/journal.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "platform/files.h"
#include "platform/held_file.h"
#include "robustness/world_fixtures.h"
#include "support/harness.h"
#include "support/temp_directory.h"
#include "support/thread_masks.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

JournalPart board_part(int16_t n, size_t size, uint8_t fill) { return {.board = n, .bytes = std::vector<uint8_t>(size, fill)}; }

// A journal of a header and two batches: board 1, then board 2 and the
// first block.
struct SmallJournal {
  JournalBase base{.identity = {.exists = true, .size = 1000}, .checksum = 0x1234'5678};
  std::vector<std::vector<JournalPart>> batches{
      {board_part(1, 40, 0xA1)},
      {board_part(2, 30, 0xB2), {.board = -1, .bytes = std::vector<uint8_t>(kWorldFirstBlockSize, 0)}}};
  std::vector<uint8_t> bytes;
  size_t header_size = 0;
  std::vector<size_t> batch_ends;
  SmallJournal() {
    bytes = encode_journal_header(base, "W.MYR");
    header_size = bytes.size();
    for (const auto& batch : batches) {
      std::vector<uint8_t> encoded = encode_journal_batch(batch);
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
      batch_ends.push_back(bytes.size());
    }
  }
};

bool same_parts(const std::vector<JournalPart>& a, const std::vector<JournalPart>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].board != b[i].board || a[i].bytes != b[i].bytes) return false;
  }
  return true;
}

TEST(JournalReading, AWholeJournalGivesItsBatchesForItsOwnFileOnly) {
  SmallJournal journal;
  JournalReading good = read_journal(journal.bytes, journal.base);
  EXPECT_EQ(good.check, JournalCheck::kGood);
  EXPECT_EQ(good.world_file, "W.MYR");
  ASSERT_EQ(good.batches.size(), 2u);
  EXPECT_TRUE(same_parts(good.batches[1], journal.batches[1]));

  JournalBase changed = journal.base;
  changed.checksum ^= 1;
  EXPECT_EQ(read_journal(journal.bytes, changed).check, JournalCheck::kOtherFile);
  JournalBase gone;
  EXPECT_EQ(read_journal(journal.bytes, gone).check, JournalCheck::kOtherFile);
  std::vector<uint8_t> header_only(journal.bytes.begin(), journal.bytes.begin() + journal.header_size);
  EXPECT_EQ(read_journal(header_only, journal.base).check, JournalCheck::kEmpty);
}

// A kill while a batch is written leaves the journal cut anywhere: only the
// batches written whole before the cut are read, and nothing is damaged.
TEST(JournalReading, CutAnywhereGivesTheWholeBatchesBeforeTheCut) {
  SmallJournal journal;
  for (size_t cut = journal.header_size; cut < journal.bytes.size(); ++cut) {
    std::vector<uint8_t> bytes(journal.bytes.begin(), journal.bytes.begin() + static_cast<long>(cut));
    JournalReading reading = read_journal(bytes, journal.base);
    size_t whole = cut >= journal.batch_ends[0] ? 1 : 0;
    ASSERT_NE(reading.check, JournalCheck::kDamaged) << "cut at " << cut;
    ASSERT_EQ(reading.batches.size(), whole) << "cut at " << cut;
    EXPECT_EQ(reading.cut_short, cut != journal.header_size && cut != journal.batch_ends[0]) << "cut at " << cut;
  }
}

// Any flipped bit is either seen as damage, or (in a batch's length, which
// then reads as cut short) leaves out batches: what is read is always a
// beginning of what was written, never anything else.
TEST(JournalReading, AFlippedBitAnywhereIsSeenOrLeavesOutBatches) {
  SmallJournal journal;
  for (size_t at = 0; at < journal.bytes.size(); ++at) {
    for (int bit : {0, 7}) {
      std::vector<uint8_t> bytes = journal.bytes;
      bytes[at] = static_cast<uint8_t>(bytes[at] ^ (1 << bit));
      JournalReading reading = read_journal(bytes, journal.base);
      if (reading.check == JournalCheck::kDamaged) continue;
      ASSERT_LT(reading.batches.size(), 2u) << "flip at " << at;
      for (size_t i = 0; i < reading.batches.size(); ++i) {
        ASSERT_TRUE(same_parts(reading.batches[i], journal.batches[i])) << "flip at " << at;
      }
    }
  }
}

TEST(JournalReading, NotAJournalIsDamaged) {
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>(100, 0x55)}) {
    EXPECT_EQ(read_journal(bytes, JournalBase{}).check, JournalCheck::kDamaged);
  }
}

TEST(JournalChecksum, IsTheCommonCrc32) {
  const char* text = "123456789";
  EXPECT_EQ(crc32_of(reinterpret_cast<const uint8_t*>(text), 9), 0xCBF43926u);
}

// A world of three boards saved as W.MYR, board 2 open, in a folder of
// the test's own, with a journal session begun on it.
class JournalSession : public ::testing::Test {
 protected:
  TempDirectory folder;
  ScreenTest test;
  void SetUp() override {
    journal_mode = JournalMode::kOn;
    io_result = 0;
    editor = EditorState{};
    new_world();
    board_store.last_board = 2;
    change_board(1);
    fixtures::fill_board(1, 100);
    change_board(2);
    board.name.assign("Open");
    ASSERT_TRUE(save_world("W", ".MYR"));
    world_changed = false;
    journal_begin("W.MYR");
  }
  void TearDown() override { journal_end(); }

  std::vector<uint8_t> journal_bytes() {
    std::vector<uint8_t> bytes;
    read_whole_file(journal_file_name("W.MYR"), bytes);
    return bytes;
  }
  static void plot(int x, int y) {
    board.cells[x][y] = Cell{kSolid, 0x0E};
    mark_world_changed();
  }
  // Every board's stored bytes as the world stands, the open one packed.
  static std::vector<std::vector<uint8_t>> stored_boards() {
    pack_board();
    std::vector<std::vector<uint8_t>> boards;
    for (int n = 0; n <= board_store.last_board; ++n) {
      boards.emplace_back(board_store.blocks[n].data.get(), board_store.blocks[n].data.get() + board_store.sizes[n]);
    }
    unpack_board(world_header.current_board);
    return boards;
  }
  // What the journal on disk replays to, onto the world file as stored.
  std::vector<std::vector<uint8_t>> replayed_boards(const std::string& journal = journal_file_name("W.MYR")) {
    std::vector<uint8_t> bytes;
    read_whole_file(journal, bytes);
    JournalReading reading = read_journal(bytes, read_journal_base("W.MYR"));
    EXPECT_EQ(reading.check, JournalCheck::kGood);
    EXPECT_TRUE(load_world("W", ".MYR"));
    apply_journal(reading);
    return stored_boards();
  }
};

// Files this process writes may grow no further than `limit` bytes while it
// stands: a write past it fails as on a full disk (EFBIG, its signal ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit low = saved_;
    low.rlim_cur = static_cast<rlim_t>(limit);
    setrlimit(RLIMIT_FSIZE, &low);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
};

TEST_F(JournalSession, APlotRecordsTheOpenBoardAloneAndReplaysOntoTheFile) {
  EXPECT_FALSE(std::filesystem::exists(journal_file_name("W.MYR")));
  EXPECT_TRUE(std::filesystem::exists(lock_file_name("W.MYR")));
  // Going to another board is a turn of its own, and no change.
  change_board(1);
  journal_update(JournalPace::kNow);
  EXPECT_FALSE(journal_active());
  plot(10, 10);
  // A turn with input waits for the change to age; a quiet turn records.
  journal_update(JournalPace::kWhenDue);
  EXPECT_FALSE(journal_active());
  journal_update(JournalPace::kNow);
  ASSERT_TRUE(journal_active());
  journal_wait_flushed();
  uint32_t packed = packed_board_size();
  uint64_t header = encode_journal_header(journal_base(), "W.MYR").size();
  EXPECT_LE(journal_size() - header, 2u * packed);
  JournalReading reading = read_journal(journal_bytes(), read_journal_base("W.MYR"));
  ASSERT_EQ(reading.check, JournalCheck::kGood);
  ASSERT_EQ(reading.batches.size(), 1u);
  // Board 1 alone, and the header, which now names board 1 as the open one.
  std::vector<int16_t> boards;
  for (const JournalPart& part : reading.batches[0]) boards.push_back(part.board);
  EXPECT_EQ(boards, (std::vector<int16_t>{-1, 1}));

  // Going to another board changes no stored bytes: nothing but the header.
  uint64_t size = journal_size();
  change_board(2);
  journal_update(JournalPace::kNow);
  reading = read_journal(journal_bytes(), read_journal_base("W.MYR"));
  ASSERT_EQ(reading.batches.size(), 2u);
  ASSERT_EQ(reading.batches[1].size(), 1u);
  EXPECT_EQ(reading.batches[1][0].board, -1);
  EXPECT_EQ(journal_size() - size, 12u + 1u + kWorldFirstBlockSize);

  // Replayed onto the file as stored, the journal gives the world edited.
  pack_board();
  std::vector<uint8_t> edited(board_store.blocks[1].data.get(), board_store.blocks[1].data.get() + board_store.sizes[1]);
  unpack_board(world_header.current_board);
  ASSERT_TRUE(load_world("W", ".MYR"));
  EXPECT_EQ(board.cells[10][10].element, kEmpty);
  apply_journal(reading);
  EXPECT_EQ(world_header.current_board, 2);
  pack_board();
  EXPECT_EQ(std::vector<uint8_t>(board_store.blocks[1].data.get(), board_store.blocks[1].data.get() + board_store.sizes[1]),
            edited);
}

// Drawing a star turns its colour without an edit, so a board only looked
// at is stored anew: with the world as saved there is nothing of it to
// recover. The journal lets go of the block it saw (a tour of a large world
// would otherwise hold it twice), and the next edit records what was
// edited, not every board looked at; the replay gives that board as saved.
TEST_F(JournalSession, ABoardStoredAnewWithTheWorldAsSavedIsNotRecordedAndItsOldBlockIsLetGo) {
  std::weak_ptr<uint8_t[]> looked_at = board_store.blocks[1].data;
  change_board(1);
  board.cells[3][3] = Cell{kStar, 0x0A};
  change_board(2);
  journal_update(JournalPace::kNow);
  EXPECT_FALSE(journal_active());
  EXPECT_TRUE(looked_at.expired());

  plot(4, 4);
  journal_update(JournalPace::kNow);
  journal_wait_flushed();
  JournalReading reading = read_journal(journal_bytes(), read_journal_base("W.MYR"));
  ASSERT_EQ(reading.check, JournalCheck::kGood);
  ASSERT_EQ(reading.batches.size(), 1u);
  std::vector<int16_t> boards;
  for (const JournalPart& part : reading.batches[0]) boards.push_back(part.board);
  EXPECT_EQ(boards, (std::vector<int16_t>{2}));
  ASSERT_TRUE(load_world("W", ".MYR"));
  apply_journal(reading);
  EXPECT_EQ(board.cells[4][4].element, kSolid);
  change_board(1);
  EXPECT_EQ(board.cells[3][3].element, kEmpty);
}

// The editor shows a turn's update from the hook: it runs before anything
// of a recording is written or the journal removed, and only then.
struct HookCalls {
  int count = 0;
  std::vector<uint64_t> journal_sizes;  // the journal's size at each call
};
HookCalls hook_calls;
void note_hook_call() {
  ++hook_calls.count;
  hook_calls.journal_sizes.push_back(journal_size());
}

TEST_F(JournalSession, TheHookBeforeRecordingRunsAheadOfEveryWriteOrRemovalAndOnlyThen) {
  hook_calls = HookCalls{};
  change_board(1);
  journal_update(JournalPace::kNow, note_hook_call);
  EXPECT_EQ(hook_calls.count, 0) << "going to another board records nothing yet";
  plot(10, 10);
  journal_update(JournalPace::kWhenDue, note_hook_call);
  EXPECT_EQ(hook_calls.count, 0) << "a change not yet due";
  journal_update(JournalPace::kNow, note_hook_call);
  ASSERT_TRUE(journal_active());
  uint64_t first = journal_size();
  journal_update(JournalPace::kNow, note_hook_call);
  plot(11, 10);
  journal_update(JournalPace::kNow, note_hook_call);
  uint64_t second = journal_size();
  EXPECT_GT(second, first);
  world_changed = false;  // undone back to the world as saved
  journal_update(JournalPace::kNow, note_hook_call);
  EXPECT_FALSE(journal_active());
  journal_update(JournalPace::kNow, note_hook_call);
  EXPECT_EQ(hook_calls.journal_sizes, (std::vector<uint64_t>{0, first, second}))
      << "once for each recording and for the removal, before the journal was written or removed";
}

TEST_F(JournalSession, SavingOrUndoingBackToTheSavedWorldRemovesTheJournal) {
  plot(5, 5);
  journal_update(JournalPace::kNow);
  ASSERT_TRUE(std::filesystem::exists(journal_file_name("W.MYR")));
  world_changed = false;  // as the history leaves it after undoing every step
  journal_update(JournalPace::kNow);
  EXPECT_FALSE(std::filesystem::exists(journal_file_name("W.MYR")));

  plot(6, 6);
  journal_update(JournalPace::kNow);
  ASSERT_TRUE(std::filesystem::exists(journal_file_name("W.MYR")));
  ASSERT_TRUE(save_world("W", ".MYR"));
  world_changed = false;
  journal_saved("W.MYR");
  EXPECT_FALSE(std::filesystem::exists(journal_file_name("W.MYR")));
  // Saved under another name, the session moves there with its lock.
  journal_saved("X.MYR");
  EXPECT_FALSE(std::filesystem::exists(lock_file_name("W.MYR")));
  EXPECT_TRUE(std::filesystem::exists(lock_file_name("X.MYR")));
}

// A long session plotting on one busy board: the journal is written again
// with the last record of each board once large, and still replays to the
// world as edited.
TEST_F(JournalSession, ALongSessionsJournalStaysNearTheSizeOfWhatChanged) {
  change_board(1);
  uint64_t written = 0;
  for (int turn = 0; turn < 400; ++turn) {
    plot(2 + turn % 58, 2 + turn / 58);
    uint64_t before = journal_size();
    journal_update(JournalPace::kNow);
    if (journal_size() > before) written += journal_size() - before;
  }
  EXPECT_GT(written, uint64_t{6} << 20) << "the session appended less than the test means to";
  EXPECT_LT(journal_size(), uint64_t{5} << 20);
  std::vector<uint8_t> edited = open_board_bytes();
  JournalReading reading = read_journal(journal_bytes(), read_journal_base("W.MYR"));
  ASSERT_EQ(reading.check, JournalCheck::kGood);
  ASSERT_TRUE(load_world("W", ".MYR"));
  apply_journal(reading);
  EXPECT_EQ(world_header.current_board, 1);
  EXPECT_EQ(open_board_bytes(), edited);
}

// A journal taken up after a kill goes on as the session's own: it is
// written again once large like any other, with the records of the boards
// it holds, not of every board of the world.
TEST_F(JournalSession, AJournalTakenUpAfterAKillStaysNearTheSizeOfWhatChanged) {
  journal_end();
  fixtures::full_world(50, 300);
  ASSERT_TRUE(save_world("W", ".MYR"));
  world_changed = false;
  journal_begin("W.MYR");
  change_board(1);
  plot(2, 2);
  journal_update(JournalPace::kNow);
  // Killed: its journal is left behind, held by nobody.
  std::filesystem::copy_file(journal_file_name("W.MYR"), journal_file_name("W.MYR", 2));
  journal_end();
  ASSERT_TRUE(load_world("W", ".MYR"));
  journal_begin("W.MYR");
  HeldFile orphan;
  ASSERT_EQ(hold_file(orphan, journal_file_name("W.MYR", 2), HoldKind::kExclusive, HoldOpen::kExisting),
            HoldOutcome::kHeld);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(read_held_file(orphan, bytes));
  JournalReading reading = read_journal(bytes, journal_base());
  ASSERT_EQ(reading.check, JournalCheck::kGood);
  apply_journal(reading);
  mark_world_changed();
  journal_adopt(orphan, reading);

  ASSERT_EQ(world_header.current_board, 1);
  uint64_t world_size = 0;
  for (int n = 0; n <= board_store.last_board; ++n) world_size += board_store.sizes[n];
  ASSERT_GT(world_size, uint64_t{3} << 19) << "the world is smaller than the test means it to be";
  uint64_t largest = 0;
  for (int turn = 0; turn < 200; ++turn) {
    plot(3 + turn % 50, 3 + turn / 50);
    journal_update(JournalPace::kNow);
    largest = std::max(largest, journal_size());
  }
  EXPECT_LT(largest, uint64_t{5} << 20);
  journal_wait_flushed();
  std::vector<std::vector<uint8_t>> edited = stored_boards();
  EXPECT_EQ(replayed_boards(journal_file_name("W.MYR", 2)), edited);
}

// A journal that gave its room up for a save that then failed anyway is
// written again whole: what it held before is not missing from it.
TEST_F(JournalSession, AJournalThatGaveItsRoomUpIsWrittenAgainWhole) {
  change_board(1);
  plot(5, 5);
  journal_update(JournalPace::kNow);
  change_board(2);
  plot(7, 7);
  journal_update(JournalPace::kNow);
  ASSERT_TRUE(journal_make_room());
  EXPECT_FALSE(std::filesystem::exists(journal_file_name("W.MYR")));
  EXPECT_FALSE(journal_make_room());
  journal_update(JournalPace::kNow);
  ASSERT_TRUE(journal_active());
  std::vector<std::vector<uint8_t>> edited = stored_boards();
  EXPECT_EQ(replayed_boards(), edited);
}

// A journal that cannot take another batch (the disk is full) is written
// afresh with the last record of each board, which takes far less room
// than the batches it held: the changes stay journaled, with the one that
// did not fit, and there is nothing to tell the author.
TEST_F(JournalSession, AJournalThatCannotGrowIsWrittenAfreshSmaller) {
  change_board(1);
  for (int turn = 0; turn < 8; ++turn) {
    plot(2 + turn, 2);
    journal_update(JournalPace::kNow);
  }
  change_board(2);
  plot(3, 3);
  journal_update(JournalPace::kNow);
  change_board(1);
  uint64_t grown = journal_size();
  {
    FileSizeLimit full(grown + 100);
    plot(20, 20);
    journal_update(JournalPace::kNow);
  }
  ASSERT_TRUE(journal_active()) << "the journal was given up";
  EXPECT_LT(journal_size(), grown);
  EXPECT_EQ(journal_fault_untold(), HeldFault::kNone);
  // The next changes are appended to it as before.
  plot(21, 21);
  journal_update(JournalPace::kNow);
  journal_wait_flushed();
  std::vector<std::vector<uint8_t>> edited = stored_boards();
  EXPECT_EQ(replayed_boards(), edited);
}

TEST_F(JournalSession, ALiveHolderIsToldFromAJournalLeftBehind) {
  plot(5, 5);
  journal_update(JournalPace::kNow);
  // This session holds its journal: to another editor it is no orphan.
  EXPECT_TRUE(orphan_journals("W.MYR").empty());
  EXPECT_TRUE(file_held_elsewhere(journal_file_name("W.MYR")));

  // Another editor (another hold in this process stands for it) has the world open.
  HeldFile other;
  ASSERT_EQ(hold_file(other, lock_file_name("W.MYR"), HoldKind::kShared, HoldOpen::kCreate), HoldOutcome::kHeld);
  EXPECT_TRUE(world_open_elsewhere("W.MYR"));
  release_file(other, Release::kKeep);
  EXPECT_FALSE(world_open_elsewhere("W.MYR"));

  // A journal whose holder is gone: its file stays, and nobody holds it.
  std::filesystem::copy_file(journal_file_name("W.MYR"), journal_file_name("W.MYR", 2));
  EXPECT_EQ(orphan_journals("W.MYR"), std::vector<std::string>{journal_file_name("W.MYR", 2)});
  ASSERT_EQ(hold_file(other, journal_file_name("W.MYR", 2), HoldKind::kExclusive, HoldOpen::kExisting),
            HoldOutcome::kHeld);
  EXPECT_TRUE(orphan_journals("W.MYR").empty());
  release_file(other, Release::kRemove);
  EXPECT_FALSE(std::filesystem::exists(journal_file_name("W.MYR", 2)));
}

// A kill while the journal was being written again leaves its rewrite
// beside it: opening the world clears it away, but not one another
// running editor is writing.
TEST_F(JournalSession, ARewriteLeftByAStoppedEditorGoesWhenTheWorldIsOpened) {
  journal_end();
  std::string left = replacement_name(journal_file_name("W.MYR"));
  std::string live = replacement_name(journal_file_name("W.MYR", 2));
  write_bytes(left, std::vector<uint8_t>(100, 1));
  HeldFile other;
  ASSERT_EQ(hold_file(other, live, HoldKind::kExclusive, HoldOpen::kCreate), HoldOutcome::kHeld);
  journal_begin("W.MYR");
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(live));
  release_file(other, Release::kRemove);
}

TEST_F(JournalSession, AFileChangedOnDiskIsSeenByItsSizeTimeOrIdentity) {
  EXPECT_FALSE(world_file_changed_on_disk());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(read_whole_file("W.MYR", bytes));
  // Another program writes a file of the same size in its place.
  std::filesystem::remove("W.MYR");
  std::ofstream("W.MYR", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(world_file_changed_on_disk());
  // A file removed is nothing this editor would overwrite.
  std::filesystem::remove("W.MYR");
  EXPECT_FALSE(world_file_changed_on_disk());
}

// The checksum of a world is taken a piece at a time, never holding the
// file twice: the pieces are the file's bytes in order, and the chained
// checksum is that of the whole.
TEST(HeldFile, AFileReadInPiecesGivesItsBytesInOrder) {
  TempDirectory folder;
  std::vector<uint8_t> bytes(200 * 1024 + 7);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  write_bytes("BIG.MYR", bytes);
  std::vector<uint8_t> read;
  size_t pieces = 0;
  uint32_t checksum = 0;
  ASSERT_TRUE(read_file_in_pieces("BIG.MYR", [&](const uint8_t* piece, size_t count) {
    read.insert(read.end(), piece, piece + count);
    checksum = crc32_of(piece, count, checksum);
    ++pieces;
  }));
  EXPECT_EQ(read, bytes);
  EXPECT_GT(pieces, 1u);
  EXPECT_EQ(checksum, crc32_of(bytes.data(), bytes.size()));
  std::filesystem::create_directory("FOLDER");
  EXPECT_FALSE(read_file_in_pieces("FOLDER", [](const uint8_t*, size_t) {}));
  EXPECT_FALSE(read_file_in_pieces("GONE.MYR", [](const uint8_t*, size_t) {}));
}

TEST(HeldFile, AnExclusiveHoldShutsOutOthersUntilLetGoAndFlushesOnTheWorker) {
  TempDirectory folder;
  HeldFile first, second;
  ASSERT_EQ(hold_file(first, "J", HoldKind::kExclusive, HoldOpen::kCreate), HoldOutcome::kHeld);
  EXPECT_EQ(hold_file(second, "J", HoldKind::kExclusive, HoldOpen::kExisting), HoldOutcome::kHeldElsewhere);
  EXPECT_EQ(hold_file(second, "K", HoldKind::kExclusive, HoldOpen::kExisting), HoldOutcome::kMissing);
  const uint8_t bytes[] = {1, 2, 3};
  ASSERT_TRUE(held_append(first, bytes, sizeof bytes));
  uint64_t flushes = held_flush_count();
  held_flush_wait(first);
  EXPECT_TRUE(held_flushed(first));
  EXPECT_GT(held_flush_count(), flushes);
  release_file(first, Release::kKeep);
  EXPECT_FALSE(file_held_elsewhere("J"));
  EXPECT_EQ(hold_file(second, "J", HoldKind::kExclusive, HoldOpen::kExisting), HoldOutcome::kHeld);
  EXPECT_EQ(second.size, 3u);
  release_file(second, Release::kRemove);
  EXPECT_FALSE(std::filesystem::exists("J"));
}

TEST(HeldFile, TheFlushingWorkerTakesNoSignals) {
  TempDirectory folder;
  HeldFile file;
  ASSERT_EQ(hold_file(file, "J", HoldKind::kExclusive, HoldOpen::kCreate), HoldOutcome::kHeld);
  const uint8_t bytes[] = {1, 2, 3};
  ASSERT_TRUE(held_append(file, bytes, sizeof bytes));
  held_flush_soon(file);  // starts the worker (if no test before did), from a thread that takes every signal
  held_flush_wait(file);
  std::vector<uint64_t> masks = named_threads_blocked(kHeldFlushThreadName);
  release_file(file, Release::kRemove);
  ASSERT_FALSE(masks.empty()) << "the worker runs";
  for (uint64_t mask : masks) {
    EXPECT_EQ(main_flow_signals_taken(mask), std::vector<int>{}) << "a request to end it took would be lost";
  }
}

std::vector<uint8_t> file_bytes(const std::string& name) {
  std::vector<uint8_t> bytes;
  read_whole_file(name, bytes);
  return bytes;
}

std::vector<uint8_t> joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A replacement is put in place by the worker, never by the caller's
// thread; until then every append goes to the old file too, so the file
// under the name holds all that was appended at every moment a kill could
// come, whichever of the two it is.
TEST(HeldFile, AReplacementTakesTheNameOnTheWorkerWithNoAppendMissing) {
  TempDirectory folder;
  HeldFile file;
  ASSERT_EQ(hold_file(file, "J", HoldKind::kExclusive, HoldOpen::kCreate), HoldOutcome::kHeld);
  const std::vector<uint8_t> old_bytes(3000, 0x0A), new_bytes(100, 0x0B), later(50, 0x0C), last(7, 0x0D);
  ASSERT_TRUE(held_append(file, old_bytes.data(), old_bytes.size()));
  ASSERT_TRUE(held_replace(file, new_bytes));
  EXPECT_EQ(file.size, new_bytes.size()) << "the file is the new one from the replacement on";
  ASSERT_TRUE(held_append(file, later.data(), later.size()));
  std::vector<uint8_t> now = file_bytes("J");
  EXPECT_TRUE(now == joined(old_bytes, later) || now == joined(new_bytes, later)) << now.size();
  held_flush_wait(file);
  EXPECT_FALSE(held_replacing(file));
  EXPECT_TRUE(held_flushed(file));
  EXPECT_EQ(file_bytes("J"), joined(new_bytes, later));
  EXPECT_FALSE(std::filesystem::exists("J.new"));
  // The file goes on as the new one, held: appends land after the rename.
  ASSERT_TRUE(held_append(file, last.data(), last.size()));
  EXPECT_EQ(file_bytes("J"), joined(joined(new_bytes, later), last));
  EXPECT_EQ(file.size, new_bytes.size() + later.size() + last.size());
  HeldFile other;
  EXPECT_EQ(hold_file(other, "J", HoldKind::kExclusive, HoldOpen::kExisting), HoldOutcome::kHeldElsewhere);
  release_file(file, Release::kRemove);
  EXPECT_FALSE(std::filesystem::exists("J"));
}

// A file removed while its replacement waits for the worker leaves neither
// name behind: the worker renames nothing once the file has gone.
TEST(HeldFile, AFileRemovedDuringAReplacementLeavesNeitherName) {
  TempDirectory folder;
  for (int round = 0; round < 20; ++round) {
    HeldFile file;
    ASSERT_EQ(hold_file(file, "J", HoldKind::kExclusive, HoldOpen::kCreate), HoldOutcome::kHeld);
    const std::vector<uint8_t> bytes(1000, 0x0A);
    ASSERT_TRUE(held_append(file, bytes.data(), bytes.size()));
    ASSERT_TRUE(held_replace(file, bytes));
    release_file(file, Release::kRemove);
    HeldFile probe;
    EXPECT_EQ(hold_file(probe, "J", HoldKind::kExclusive, HoldOpen::kExisting), HoldOutcome::kMissing) << round;
    EXPECT_FALSE(std::filesystem::exists("J.new")) << round;
  }
}

// The descriptors this process holds open on files since removed: each
// holds its file's room on the disk.
int removed_files_held_open() {
  int held = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.find(" (deleted)") != std::string::npos) ++held;
  }
  return held;
}

// A save on a full disk removes the journal for its room: the room is free
// once the removal returns, the old file and its replacement alike, at
// whatever moment of the replacement it comes.
TEST(HeldFile, ARemovedFileHoldsNoRoomOnceTheRemovalReturns) {
  TempDirectory folder;
  int before = removed_files_held_open();
  for (int round = 0; round < 20; ++round) {
    HeldFile file;
    ASSERT_EQ(hold_file(file, "J", HoldKind::kExclusive, HoldOpen::kCreate), HoldOutcome::kHeld);
    const std::vector<uint8_t> bytes(64 * 1024, 0x0A);
    ASSERT_TRUE(held_append(file, bytes.data(), bytes.size()));
    ASSERT_TRUE(held_replace(file, bytes));
    // Later rounds give the worker longer to be under way.
    for (int k = 0; k < round % 4; ++k) ASSERT_TRUE(held_append(file, bytes.data(), 100));
    if (round % 2 == 1) held_flush_soon(file);
    release_file(file, Release::kRemove);
    EXPECT_EQ(removed_files_held_open(), before) << round;
    EXPECT_FALSE(std::filesystem::exists("J") || std::filesystem::exists("J.new")) << round;
  }
}

}  // namespace
