// Sections: names; checksums and byte layout; the base; reading a journal;
// applying; the session's view of the world; the session.
#include "world/journal.h"

#include <array>
#include <cstring>
#include <utility>

#include "platform/timer.h"
#include "world/board_store.h"
#include "world/byte_order.h"
#include "world/records.h"
#include "world/world.h"
#include "world/world_files.h"

// ---- names ---------------------------------------------------------------------

namespace {

constexpr std::string_view kUnnamedWorld = "myr-unnamed";

std::string hidden_base(std::string_view world_file) {
  return "." + std::string(world_file.empty() ? kUnnamedWorld : world_file);
}

}  // namespace

std::string journal_file_name(std::string_view world_file, int k) {
  // Not ".NAME.MYR." and more: that is the form of a save's own file
  // written beside the world, which other programs may clean away.
  std::string name = hidden_base(world_file) + "-journal";
  return k <= 1 ? name : name + "-" + std::to_string(k);
}

std::string lock_file_name(std::string_view world_file) { return hidden_base(world_file) + "-lock"; }

// ---- checksums and byte layout -----------------------------------------------------

namespace {

// The CRC-32 tables for eight bytes at a step: table k gives the remainder
// of a byte followed by k zero bytes, so a board's 20 KB are summed in a few
// microseconds rather than tens.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;
constexpr CrcTables kCrcTables = [] {
  CrcTables tables{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][n] = c;
  }
  for (size_t k = 1; k < 8; ++k) {
    for (uint32_t n = 0; n < 256; ++n) tables[k][n] = (tables[k - 1][n] >> 8) ^ tables[0][tables[k - 1][n] & 0xFF];
  }
  return tables;
}();
static_assert(kCrcTables[0][1] == 0x77073096u && kCrcTables[0][255] == 0x2D02EF8Du);

constexpr char kHeaderMagic[8] = {'M', 'Y', 'R', 'J', 'R', 'N', 'L', '1'};
constexpr uint32_t kBatchMagic = 0x3142'4A4Du;  // "MJB1"
constexpr size_t kBatchFrameSize = 12;            // magic, length, checksum
constexpr uint8_t kPartFirstBlock = 1;
constexpr uint8_t kPartBoard = 2;

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put_u64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads little-endian numbers and byte runs, never past the end: a read
// that would pass it reads nothing and leaves `ok` false.
struct Reader {
  const uint8_t* bytes;
  size_t length;
  size_t pos = 0;
  bool ok = true;
  bool has(size_t n) const { return ok && length - pos >= n; }
  uint64_t number(int size) {
    if (!has(static_cast<size_t>(size))) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < size; ++i) v |= static_cast<uint64_t>(bytes[pos + i]) << (8 * i);
    pos += static_cast<size_t>(size);
    return v;
  }
  const uint8_t* take(size_t n) {
    if (!has(n)) {
      ok = false;
      return nullptr;
    }
    const uint8_t* at = bytes + pos;
    pos += n;
    return at;
  }
};

}  // namespace

uint32_t crc32_of(const uint8_t* bytes, size_t count, uint32_t seed) {
  const auto& t = kCrcTables;
  uint32_t c = ~seed;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint32_t low = c ^ (bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | static_cast<uint32_t>(bytes[i + 3]) << 24);
    c = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
        t[3][bytes[i + 4]] ^ t[2][bytes[i + 5]] ^ t[1][bytes[i + 6]] ^ t[0][bytes[i + 7]];
  }
  for (; i < count; ++i) c = t[0][(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

std::vector<uint8_t> encode_journal_header(const JournalBase& base, std::string_view world_file) {
  std::vector<uint8_t> out(kHeaderMagic, kHeaderMagic + sizeof kHeaderMagic);
  out.push_back(base.identity.exists ? 1 : 0);
  put_u64(out, base.identity.size);
  put_u64(out, static_cast<uint64_t>(base.identity.modified_ns));
  put_u32(out, base.checksum);
  std::string_view name = world_file.substr(0, 255);
  out.push_back(static_cast<uint8_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  put_u32(out, crc32_of(out.data(), out.size()));
  return out;
}

std::vector<uint8_t> encode_journal_batch(const std::vector<JournalPart>& parts) {
  std::vector<uint8_t> payload;
  for (const JournalPart& part : parts) {
    if (part.board < 0) {
      payload.push_back(kPartFirstBlock);
    } else {
      payload.push_back(kPartBoard);
      payload.push_back(static_cast<uint8_t>(part.board));
      payload.push_back(static_cast<uint8_t>(part.bytes.size() & 0xFF));
      payload.push_back(static_cast<uint8_t>(part.bytes.size() >> 8));
    }
    payload.insert(payload.end(), part.bytes.begin(), part.bytes.end());
  }
  std::vector<uint8_t> out;
  out.reserve(kBatchFrameSize + payload.size());
  put_u32(out, kBatchMagic);
  put_u32(out, static_cast<uint32_t>(payload.size()));
  put_u32(out, crc32_of(payload.data(), payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// ---- the base ----------------------------------------------------------------------

JournalBase read_journal_base(std::string_view world_file) {
  JournalBase base;
  if (world_file.empty()) return base;
  base.identity = file_identity(world_file);
  // Read a piece at a time: a world just loaded is not held a second time.
  uint32_t checksum = 0;
  auto add = [&checksum](const uint8_t* bytes, size_t count) { checksum = crc32_of(bytes, count, checksum); };
  if (base.identity.exists && read_file_in_pieces(world_file, add)) base.checksum = checksum;
  return base;
}

// ---- reading a journal -------------------------------------------------------------

namespace {

bool read_header(Reader& in, JournalReading& reading) {
  const uint8_t* magic = in.take(sizeof kHeaderMagic);
  if (magic == nullptr || std::memcmp(magic, kHeaderMagic, sizeof kHeaderMagic) != 0) return false;
  reading.base.identity.exists = in.number(1) != 0;
  reading.base.identity.size = in.number(8);
  reading.base.identity.modified_ns = static_cast<int64_t>(in.number(8));
  reading.base.checksum = static_cast<uint32_t>(in.number(4));
  size_t name_length = in.number(1);
  const uint8_t* name = in.take(name_length);
  size_t covered = in.pos;
  uint32_t stated = static_cast<uint32_t>(in.number(4));
  if (!in.ok || stated != crc32_of(in.bytes, covered)) return false;
  reading.world_file.assign(reinterpret_cast<const char*>(name), name_length);
  return true;
}

// The parts of one batch's payload; false when they do not fill it exactly.
bool read_parts(Reader in, std::vector<JournalPart>& parts) {
  while (in.ok && in.pos < in.length) {
    JournalPart part;
    uint64_t kind = in.number(1);
    size_t size = kWorldFirstBlockSize;
    if (kind == kPartBoard) {
      part.board = static_cast<int16_t>(in.number(1));
      size = in.number(2);
      if (size > static_cast<size_t>(kMaxPackedBoardSize)) return false;
    } else if (kind != kPartFirstBlock) {
      return false;
    }
    const uint8_t* bytes = in.take(size);
    if (bytes == nullptr) return false;
    part.bytes.assign(bytes, bytes + size);
    parts.push_back(std::move(part));
  }
  return in.ok;
}

// Reads batches up to the end, one cut short, or one that does not check out.
// False for the last.
bool read_batches(Reader& in, JournalReading& reading) {
  while (in.pos < in.length) {
    if (!in.has(kBatchFrameSize)) {
      reading.cut_short = true;
      return true;
    }
    uint32_t magic = static_cast<uint32_t>(in.number(4));
    size_t length = in.number(4);
    uint32_t stated = static_cast<uint32_t>(in.number(4));
    if (magic != kBatchMagic) return false;
    // A kill while a batch was written leaves it shorter than it says.
    if (!in.has(length)) {
      reading.cut_short = true;
      return true;
    }
    const uint8_t* payload = in.take(length);
    std::vector<JournalPart> parts;
    if (stated != crc32_of(payload, length) || !read_parts(Reader{payload, length}, parts)) return false;
    reading.batches.push_back(std::move(parts));
  }
  return true;
}

bool same_contents(const JournalBase& a, const JournalBase& b) {
  if (a.identity.exists != b.identity.exists) return false;
  return !a.identity.exists || (a.identity.size == b.identity.size && a.checksum == b.checksum);
}

}  // namespace

JournalReading read_journal(const std::vector<uint8_t>& bytes, const JournalBase& now) {
  JournalReading reading;
  Reader in{bytes.data(), bytes.size()};
  bool header = read_header(in, reading);
  // Batches after a damaged header are still read, for a copy that keeps
  // what can be kept; they are never applied to the world as it opens.
  if (!header) {
    in = Reader{bytes.data(), bytes.size()};
    const uint8_t magic[4] = {kBatchMagic & 0xFF, (kBatchMagic >> 8) & 0xFF, (kBatchMagic >> 16) & 0xFF,
                              kBatchMagic >> 24};
    while (in.pos + 4 <= in.length && std::memcmp(in.bytes + in.pos, magic, 4) != 0) ++in.pos;
    if (in.pos + 4 > in.length) in.pos = in.length;
  }
  bool batches = read_batches(in, reading);
  if (!header || !batches) {
    reading.check = JournalCheck::kDamaged;
  } else if (!same_contents(reading.base, now)) {
    reading.check = JournalCheck::kOtherFile;
  } else {
    reading.check = reading.batches.empty() ? JournalCheck::kEmpty : JournalCheck::kGood;
  }
  return reading;
}

// ---- applying ---------------------------------------------------------------------

namespace {

void put_stored_board(int16_t n, const std::vector<uint8_t>& bytes) {
  block_free(board_store.blocks[n], board_store.sizes[n]);
  board_store.sizes[n] = 0;
  if (bytes.empty()) return;
  if (!block_alloc(board_store.blocks[n], static_cast<uint16_t>(bytes.size()))) return;
  block_store(board_store.blocks[n], bytes.data(), static_cast<uint16_t>(bytes.size()));
  board_store.sizes[n] = static_cast<uint16_t>(bytes.size());
}

void apply_part(const JournalPart& part) {
  if (part.board >= 0) {
    put_stored_board(part.board, part.bytes);
    return;
  }
  FirstBlockInfo info = read_first_block(part.bytes.data());
  if (info.form != FirstBlock::kWithMarker && info.form != FirstBlock::kWithoutMarker) return;
  board_store.last_board = info.last_board;
  world_header.decode(part.bytes.data() + info.header_offset);
}

}  // namespace

void apply_journal(const JournalReading& reading) {
  pack_board();
  for (const auto& batch : reading.batches) {
    for (const JournalPart& part : batch) apply_part(part);
  }
  for (int n = board_store.last_board + 1; n < kMaxBoards; ++n) put_stored_board(static_cast<int16_t>(n), {});
  int16_t& current = world_header.current_board;
  if (current < 0 || current > board_store.last_board) current = 0;
  unpack_board(current);
}

// ---- the session's view of the world ---------------------------------------------------

namespace {

// One board as last recorded: the store's handle then (the open board's is
// stale while it is open, and a new one tells it was stored or replaced),
// and the bytes recorded.
struct SeenBoard {
  MemBlock stored;
  uint16_t stored_size = 0;
  MemBlock recorded;
  uint16_t size = 0;
  bool known = false;  // false: never recorded, so recorded whatever it holds
};

struct Session {
  bool begun = false;
  std::string world_file;
  HeldFile lock;
  HeldFile file;   // the journal; closed while there is none
  JournalBase base;
  std::array<SeenBoard, kMaxBoards> boards;
  std::array<uint8_t, kWorldFirstBlockSize> first_block{};
  bool first_known = false;
  // The first block as the base holds it, taken when the session began or
  // the world was saved.
  std::array<uint8_t, kWorldFirstBlockSize> base_first_block{};
  bool base_first_known = false;
  int16_t last_board = 0;
  uint32_t marks = 0;       // world_change_count at the last recording
  bool pending = false;     // something differs from the last recording
  uint16_t pending_since = 0;
  bool failed = false;      // no journal could be written: none is tried again
  HeldFault fault = HeldFault::kNone;  // why the last journal could not be written
  bool fault_told = false;  // the author was told of a fault, once for the world
  // The boards the journal holds a record of: what a compacted journal
  // holds, with the first block.
  std::array<bool, kMaxBoards> recorded_in_journal{};
};
Session session;

// A journal grown past this, and past four times what its last records of
// each board take, is written again as those records alone.
constexpr uint64_t kCompactionSize = uint64_t{4} << 20;

// The stored bytes of board n as the world stands, the open board packed.
struct BoardBytes {
  const uint8_t* bytes = nullptr;
  uint16_t size = 0;
};

// The open board's bytes, packed anew at each look.
std::vector<uint8_t> open_bytes;

BoardBytes board_bytes(int16_t n) {
  if (n == world_header.current_board) {
    open_bytes = open_board_bytes();
    return {open_bytes.data(), static_cast<uint16_t>(open_bytes.size())};
  }
  const MemBlock& block = board_store.blocks[n];
  return {block.data ? block.data.get() : nullptr, board_store.sizes[n]};
}

bool same_as_recorded(const SeenBoard& seen, const BoardBytes& now) {
  if (!seen.known || seen.size != now.size) return false;
  if (now.size == 0 || seen.recorded.data.get() == now.bytes) return true;
  return seen.recorded.data && std::memcmp(seen.recorded.data.get(), now.bytes, now.size) == 0;
}

// Notes board n as recorded with the bytes it now has (`same`: the bytes
// last recorded).
void note_recorded(int16_t n, const BoardBytes& now, bool same) {
  SeenBoard& seen = session.boards[n];
  seen.stored = board_store.blocks[n];
  seen.stored_size = board_store.sizes[n];
  seen.size = now.size;
  seen.known = true;
  if (n != world_header.current_board) {
    seen.recorded = board_store.blocks[n];
  } else if (!same) {
    MemBlock copy;
    if (block_alloc(copy, now.size)) block_store(copy, now.bytes, now.size);
    seen.recorded = copy;
  }
}

std::array<uint8_t, kWorldFirstBlockSize> current_first_block() {
  std::array<uint8_t, kWorldFirstBlockSize> block{};
  write_first_block(block.data());
  return block;
}

// True when the world may differ from the last recording: an edit was
// marked, a stored board was replaced, or the header or board count changed.
bool differs_from_recorded() {
  if (world_change_count != session.marks || board_store.last_board != session.last_board) return true;
  for (int n = 0; n <= board_store.last_board; ++n) {
    const SeenBoard& seen = session.boards[n];
    if (!seen.known || seen.stored.data != board_store.blocks[n].data || seen.stored_size != board_store.sizes[n]) {
      return true;
    }
  }
  return !session.first_known || current_first_block() != session.first_block;
}

// Notes the world as it stands as recorded, calling on_change(board,
// bytes, size) for each part that differs from the last recording (board
// -1: the first block) before it is noted.
template <typename OnChange>
void note_changes(OnChange&& on_change) {
  auto first = current_first_block();
  if (!session.first_known || first != session.first_block) {
    on_change(int16_t{-1}, first.data(), first.size());
    session.first_block = first;
    session.first_known = true;
  }
  for (int16_t n = 0; n <= board_store.last_board; ++n) {
    BoardBytes now = board_bytes(n);
    bool same = same_as_recorded(session.boards[n], now);
    if (!same) on_change(n, now.bytes, size_t{now.size});
    note_recorded(n, now, same);
  }
  for (int n = board_store.last_board + 1; n < kMaxBoards; ++n) session.boards[n] = SeenBoard{};
  session.last_board = board_store.last_board;
  session.marks = world_change_count;
  session.pending = false;
}

// The changes since the last recording, noted as recorded.
std::vector<JournalPart> take_changes() {
  std::vector<JournalPart> parts;
  note_changes([&parts](int16_t board, const uint8_t* bytes, size_t size) {
    parts.push_back({.board = board, .bytes = {bytes, bytes + size}});
  });
  return parts;
}

// Takes the world as it stands as recorded, without writing anything: it
// is what the base holds (just loaded or saved) or what the journal holds.
// Nothing is copied, so a world just loaded is not held twice.
void see_world() {
  note_changes([](int16_t, const uint8_t*, size_t) {});
}

// A world never saved has no base to replay onto: everything is recorded.
void forget_world() {
  for (SeenBoard& seen : session.boards) seen = SeenBoard{};
  session.first_known = false;
  session.marks = world_change_count;
  session.pending = false;
}

// A board stored anew while the world is as saved (drawing a star turns its
// colour, so a board only looked at packs to other bytes) holds nothing to
// recover: it is taken as recorded as it now stands. Its old block is let
// go (a toured world would otherwise be held twice), and the first edit
// after a tour records what was edited, not every board looked at.
void see_boards_stored_anew() {
  for (int n = 0; n <= board_store.last_board; ++n) {
    SeenBoard& seen = session.boards[n];
    if (!seen.known || seen.stored.data == board_store.blocks[n].data) continue;
    seen.stored = seen.recorded = board_store.blocks[n];
    seen.stored_size = seen.size = board_store.sizes[n];
  }
}

void see_world_as_base() {
  if (!session.base.identity.exists) {
    forget_world();
    return;
  }
  if (!session.base_first_known) {
    see_world();
    session.base_first_block = session.first_block;
    session.base_first_known = true;
    return;
  }
  see_world();
  session.first_block = session.base_first_block;
}



}  // namespace

// ---- the session ------------------------------------------------------------------

namespace {

void remove_journal() {
  release_file(session.file, Release::kRemove);
  session.recorded_in_journal.fill(false);
}

// The session's journal file, created with its header at the first
// recording under the first number no file has.
bool open_journal() {
  if (session.file.descriptor >= 0) return true;
  if (session.failed) return false;
  // Every name taken by something else is a fault as much as any.
  HeldFault fault = HeldFault::kOther;
  for (int k = 1; k <= kMostJournals; ++k) {
    std::string name = journal_file_name(session.world_file, k);
    if (file_identity(name).exists) continue;
    if (hold_file(session.file, name, HoldKind::kExclusive, HoldOpen::kCreate) != HoldOutcome::kHeld) {
      fault = session.file.fault;
      continue;
    }
    std::vector<uint8_t> header = encode_journal_header(session.base, session.world_file);
    if (held_append(session.file, header.data(), header.size())) return true;
    fault = session.file.fault;
    remove_journal();
    break;
  }
  session.fault = fault;
  session.failed = true;
  return false;
}

// The journal's last record of each board it holds, and the first block, as
// one batch: the same world, replayed.
std::vector<JournalPart> latest_records() {
  auto first = current_first_block();
  std::vector<JournalPart> parts{{.board = -1, .bytes = {first.begin(), first.end()}}};
  for (int16_t n = 0; n <= session.last_board; ++n) {
    const SeenBoard& seen = session.boards[n];
    if (!session.recorded_in_journal[n] || !seen.known) continue;
    const uint8_t* bytes = seen.recorded.data ? seen.recorded.data.get() : nullptr;
    parts.push_back({.board = n, .bytes = bytes ? std::vector<uint8_t>(bytes, bytes + seen.size) : std::vector<uint8_t>{}});
  }
  return parts;
}

// A long session's journal holds many records of the same boards: once it
// is large, it is written again with the last of each, so it grows with
// what changed, not with how often.
void compact_if_large() {
  if (session.file.size < kCompactionSize) return;
  uint64_t live = kWorldFirstBlockSize;
  for (int n = 0; n <= session.last_board; ++n) {
    if (session.recorded_in_journal[n]) live += session.boards[n].size;
  }
  if (session.file.size < 4 * live) return;
  std::vector<uint8_t> bytes = encode_journal_header(session.base, session.world_file);
  std::vector<uint8_t> batch = encode_journal_batch(latest_records());
  bytes.insert(bytes.end(), batch.begin(), batch.end());
  // A journal that cannot be written again stays as it is, whole.
  held_replace(session.file, std::move(bytes));
}

void note_in_journal(const std::vector<JournalPart>& parts) {
  for (const JournalPart& part : parts) {
    if (part.board >= 0) session.recorded_in_journal[part.board] = true;
  }
}

// A journal that cannot take another batch (the disk is full) is written
// afresh as the last record of each board, the batch that did not fit
// included, once the old file has given its room up: that takes far less
// room than the records it held. False when even that cannot be written.
bool write_afresh(const std::vector<JournalPart>& parts) {
  note_in_journal(parts);
  std::vector<uint8_t> batch = encode_journal_batch(latest_records());
  auto held = session.recorded_in_journal;
  remove_journal();
  if (!open_journal()) return false;
  if (!held_append(session.file, batch.data(), batch.size())) {
    session.fault = session.file.fault;
    remove_journal();
    return false;
  }
  session.recorded_in_journal = held;
  return true;
}

void record() {
  std::vector<JournalPart> parts = take_changes();
  if (parts.empty() || !open_journal()) return;
  std::vector<uint8_t> batch = encode_journal_batch(parts);
  if (!held_append(session.file, batch.data(), batch.size())) {
    if (!write_afresh(parts)) {
      // No journal can be written now; the next change starts a fresh one.
      forget_world();
      return;
    }
  } else {
    note_in_journal(parts);
  }
  compact_if_large();
  held_flush_soon(session.file);
}

void hold_lock() {
  if (session.world_file.empty()) return;
  hold_file(session.lock, lock_file_name(session.world_file), HoldKind::kShared, HoldOpen::kCreate);
}

}  // namespace

JournalMode journal_mode = JournalMode::kOn;

void journal_begin(std::string_view world_file) {
  journal_end();
  if (journal_mode == JournalMode::kOff) return;
  session.begun = true;
  session.world_file = std::string(world_file);
  hold_lock();
  // A journal's rewrite that a stopped editor never put in place is of no
  // use: the journal under its own name holds everything.
  for (int k = 1; k <= kMostJournals; ++k) remove_replacement_left_behind(journal_file_name(world_file, k));
  session.base = read_journal_base(world_file);
  see_world_as_base();
}

void journal_end() {
  remove_journal();
  release_file(session.lock, Release::kRemoveIfAlone);
  session = Session{};
}

void journal_saved(std::string_view world_file) {
  if (!session.begun || world_file != session.world_file) {
    journal_begin(world_file);
    return;
  }
  remove_journal();
  session.failed = false;
  session.base = read_journal_base(world_file);
  session.base_first_known = false;
  see_world_as_base();
}

const std::string& journal_world_file() { return session.world_file; }

const JournalBase& journal_base() { return session.base; }

void journal_update(JournalPace pace, void (*before_recording)()) {
  if (!session.begun) return;
  if (!world_changed) {
    // Undone back to the world as saved: nothing is left to recover, and
    // the next change is recorded against the base again. Going to another
    // board is no change, but what the base holds as the current board is
    // kept, so the first change after it records the header too.
    if (session.file.descriptor >= 0) {
      if (before_recording != nullptr) before_recording();
      remove_journal();
      see_world_as_base();
    }
    see_boards_stored_anew();
    return;
  }
  if (!differs_from_recorded()) return;
  if (!session.pending) {
    session.pending = true;
    // A stamp of now that asks for no wake-up: a negative interval passes at once.
    timer_intervals_passed(session.pending_since, -1, 1);
  }
  if (pace == JournalPace::kWhenDue && !timer_elapsed(session.pending_since, 50)) return;
  if (before_recording != nullptr) before_recording();
  record();
}

void journal_record_now() {
  if (session.begun) record();
}

bool journal_make_room() {
  if (session.file.descriptor < 0) return false;
  remove_journal();
  forget_world();
  return true;
}

HeldFault journal_fault_untold() {
  if (session.fault == HeldFault::kNone || session.fault_told) return HeldFault::kNone;
  session.fault_told = true;
  return session.fault;
}

void journal_wait_flushed() {
  if (session.file.descriptor >= 0) held_flush_wait(session.file);
}

bool journal_active() { return session.file.descriptor >= 0; }

uint64_t journal_size() { return session.file.descriptor >= 0 ? session.file.size : 0; }

bool world_open_elsewhere(std::string_view world_file) {
  if (world_file.empty() || journal_mode == JournalMode::kOff) return false;
  // This editor's own hold on the lock would count: it is let go to look.
  bool own = session.lock.descriptor >= 0 && session.world_file == world_file;
  if (own) release_file(session.lock, Release::kKeep);
  bool held = file_held_elsewhere(lock_file_name(world_file));
  for (int k = 1; k <= kMostJournals && !held; ++k) {
    std::string name = journal_file_name(world_file, k);
    held = name != session.file.name && file_held_elsewhere(name);
  }
  if (own) hold_lock();
  return held;
}

std::vector<std::string> orphan_journals(std::string_view world_file) {
  std::vector<std::string> names;
  if (journal_mode == JournalMode::kOff) return names;
  for (int k = 1; k <= kMostJournals; ++k) {
    std::string name = journal_file_name(world_file, k);
    if (name == session.file.name || !file_identity(name).exists || file_held_elsewhere(name)) continue;
    names.push_back(name);
  }
  return names;
}

void journal_adopt(HeldFile& orphan, const JournalReading& reading) {
  remove_journal();
  session.file = orphan;
  orphan = HeldFile{};
  session.failed = false;
  see_world();
  // A rewrite holds the boards the journal has records of, not the world.
  for (const auto& batch : reading.batches) note_in_journal(batch);
}

bool world_file_changed_on_disk() {
  if (session.world_file.empty() || !session.base.identity.exists) return false;
  FileIdentity now = file_identity(session.world_file);
  return now.exists && now != session.base.identity;
}
