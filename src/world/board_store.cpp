// Sections: scratch buffer and allocation policy; memory blocks; packing;
// unpacking; switching and clearing.
#include "world/board_store.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cassert>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "elements/catalog.h"
#include "platform/run_time_stop.h"
#include "world/byte_order.h"

IoBuffer io_buffer;
AllocationPolicy allocation_policy = AllocationPolicy::kStop;
bool allocation_failed = false;

namespace {

// Every memory request of the store goes through here so the policy holds.
uint8_t* request_memory(size_t size) {
  uint8_t* memory = new (std::nothrow) uint8_t[size];
  if (memory == nullptr) {
    if (allocation_policy == AllocationPolicy::kStop) run_time_stop(kRunTimeOutOfMemory);
    allocation_failed = true;
  }
  return memory;
}

}  // namespace

// ---- scratch buffer ------------------------------------------------------

void io_buffer_obtain(uint16_t size) {
  io_buffer.data.reset(request_memory(size));
  io_buffer.size = size;
}

void io_buffer_release() {
  io_buffer.data.reset();
  io_buffer.size = 0;
}

EnsureResult ensure_io_buffer(uint32_t required) {
  if (required > kMaxPackedBoardSize) return EnsureResult::kTooLarge;
  uint32_t size = io_buffer.size;
  while (size < required) size += kIoBufferStep;
  if (size == io_buffer.size && io_buffer.data) return EnsureResult::kLargeEnough;
  io_buffer_obtain(static_cast<uint16_t>(std::min<uint32_t>(size, 65535)));
  return EnsureResult::kReplaced;
}

// ---- memory blocks -------------------------------------------------------

bool block_alloc(MemBlock& block, uint16_t size) {
  block.kind = 0;
  block.data.reset();
  if (size == 0) return true;
  allocation_policy = AllocationPolicy::kReport;
  allocation_failed = false;
  block.kind = 1;
  block.data.reset(request_memory(size));
  allocation_policy = AllocationPolicy::kStop;
  if (allocation_failed) {
    block.kind = 0;
    return false;
  }
  return true;
}

void block_store(MemBlock& block, const uint8_t* source, uint16_t size) {
  if (block.kind == 1) {
    std::memcpy(block.data.get(), source, size);
  } else if (size != 0) {
    run_time_stop(kRunTimeEmptyBlock);
  }
}

void block_load(const MemBlock& block, uint8_t* destination, uint16_t size) {
  if (block.kind == 1) {
    std::memcpy(destination, block.data.get(), size);
  } else if (size != 0) {
    run_time_stop(kRunTimeEmptyBlock);
  }
}

void block_free(MemBlock& block, uint16_t size) {
  if (block.kind != 1 && size != 0) run_time_stop(kRunTimeEmptyBlock);
  block.data.reset();
  block.kind = 0;
}

void block_copy_handle(const MemBlock& source, MemBlock& destination) { destination = source; }

// ---- packing ---------------------------------------------------------------

namespace {

// The longest run of like cells one triple holds. Boards pack with runs of
// up to 255 cells, byte for byte as always. A run of 256 is stored as count
// 0, which every reader takes as 256 cells; a stored board may use such runs,
// and then packs larger with the ordinary limit (one more triple for each),
// so only a board that would otherwise not fit in 65500 bytes packs with
// them. Since no board needs fewer triples than runs of up to 256 give, a
// board read from the store always fits again.
enum class RunLimit : int { kOrdinary = 255, kLong = 256 };

constexpr uint32_t kMaxBoardHeadSize = kPackedNameSize + kPackedRunSize * kBoardWidth * kBoardHeight +
                                       BoardSettings::kStoredSize + 2;

uint32_t board_head_size(int runs) {
  return kPackedNameSize + kPackedRunSize * static_cast<uint32_t>(runs) + BoardSettings::kStoredSize + 2;
}

// The cell runs of the open board, as stored: a triple of count, element
// and colour for each run of like visible cells, in stored order (row by
// row), with runs of up to `limit` cells.
struct CellRuns {
  int count = 0;
  std::array<uint8_t, kPackedRunSize * kBoardWidth * kBoardHeight> bytes;

  uint32_t size() const { return kPackedRunSize * static_cast<uint32_t>(count); }
};

void encode_cell_runs(RunLimit limit, CellRuns& runs) {
  uint8_t* out = runs.bytes.data();
  auto put = [&out](Cell cell, int length) {
    out[0] = static_cast<uint8_t>(length);  // 256 is stored as 0
    out[1] = cell.element;
    out[2] = cell.colour;
    out += kPackedRunSize;
  };
  Cell run = board.cells[1][1];
  int length = 0;
  for (int y = 1; y <= kBoardHeight; ++y) {
    for (int x = 1; x <= kBoardWidth; ++x) {
      const Cell cell = board.cells[x][y];
      if (cell == run && length < static_cast<int>(limit)) {
        ++length;
      } else {
        put(run, length);
        run = cell;
        length = 1;
      }
    }
  }
  put(run, length);
  runs.count = static_cast<int>((out - runs.bytes.data()) / kPackedRunSize);
}

// For each actor 1..count, the highest earlier actor (1..i-1) holding the
// same text, or 0. Sorting by text then index finds every sharer in one
// pass. A text held by nothing else shares with no one, so only the texts
// held more than once (by actors that share them, or by the clipboard) are
// sorted: a board of texts of their own sorts nothing.
using Sharers = std::array<int, kMaxActorIndex + 1>;
Sharers find_sharers(int count) {
  Sharers sharer{};
  std::array<std::pair<const void*, int>, kMaxActorIndex + 1> order;
  int used = 0;
  for (int i = 1; i <= count; ++i) {
    const ProgramText& program = board.actors[i].program;
    if (program && program.use_count() > 1) order[used++] = {program.get(), i};
  }
  std::sort(order.begin(), order.begin() + used);
  for (int k = 1; k < used; ++k) {
    if (order[k].first == order[k - 1].first) sharer[order[k].second] = order[k - 1].second;
  }
  return sharer;
}

int actor_count_in_table() { return std::clamp<int>(board.actor_count, 0, kMaxActorIndex); }

// The bytes of the actors and of the programs stored with them: a program
// shared with an earlier actor is stored once, with that actor.
uint32_t actor_bytes(int count, const Sharers& sharer) {
  uint32_t rest = Actor::kStoredSize * (count + 1);
  for (int i = 0; i <= count; ++i) {
    const Actor& actor = board.actors[i];
    if (actor.program_length > 0 && sharer[i] == 0) rest += actor.program_length;
  }
  return rest;
}

// Encodes the runs with the limit the open board packs with when `rest`
// bytes of actors and programs follow its head: runs of 256 only when the
// board would not fit otherwise. Returns the packed size.
uint32_t encode_runs_to_fit(uint32_t rest, CellRuns& runs) {
  encode_cell_runs(RunLimit::kOrdinary, runs);
  if (board_head_size(runs.count) + rest > kMaxPackedBoardSize) encode_cell_runs(RunLimit::kLong, runs);
  return board_head_size(runs.count) + rest;
}

// How the open board packs: its actors and their sharers, its cell runs
// and its size.
struct PackPlan {
  int count = 0;
  Sharers sharer{};
  CellRuns runs;
  uint32_t size = 0;
};

// The plan of the open board. Grows the scratch buffer to hold the board,
// which must hold any board packed or opened.
void plan_open_board(PackPlan& plan) {
  plan.count = actor_count_in_table();
  plan.sharer = find_sharers(plan.count);
  plan.size = encode_runs_to_fit(actor_bytes(plan.count, plan.sharer), plan.runs);
  EnsureResult ensured = ensure_io_buffer(std::max(plan.size, kMaxBoardHeadSize));
  if (ensured == EnsureResult::kTooLarge) run_time_stop(kRunTimeOutOfMemory);
}

// Where the stored bytes of the open board go, piece by piece: written out,
// or compared with the bytes of a block, which tells whether packing again
// would change them without writing anything.
struct WriteBytes {
  uint8_t* out;
  uint32_t pos = 0;
  bool going() const { return true; }
  void put(const uint8_t* bytes, size_t size) {
    std::memcpy(out + pos, bytes, size);
    pos += static_cast<uint32_t>(size);
  }
  void zeros(size_t size) {
    std::memset(out + pos, 0, size);
    pos += static_cast<uint32_t>(size);
  }
};

struct CompareBytes {
  const uint8_t* with;
  uint32_t pos = 0;
  bool same = true;
  bool going() const { return same; }
  void put(const uint8_t* bytes, size_t size) {
    same = same && std::memcmp(with + pos, bytes, size) == 0;
    pos += static_cast<uint32_t>(size);
  }
  void zeros(size_t size) {
    for (size_t i = 0; same && i < size; ++i) same = with[pos + i] == 0;
    pos += static_cast<uint32_t>(size);
  }
};

// Sends the open board's stored bytes, plan.size of them, to `to`, leaving
// the board as it is; stops early once `to` is not going on.
template <typename Bytes>
void send_open_board(const PackPlan& plan, Bytes& to) {
  uint8_t piece[std::max(kPackedNameSize, BoardSettings::kStoredSize)];
  board.name.encode(piece);
  to.put(piece, kPackedNameSize);
  to.put(plan.runs.bytes.data(), plan.runs.size());
  board.settings.encode(piece);
  to.put(piece, BoardSettings::kStoredSize);
  put_i16(piece, board.actor_count);
  to.put(piece, 2);
  for (int i = 0; i <= plan.count && to.going(); ++i) {
    const Actor& actor = board.actors[i];
    if (actor.program_length > 0 && plan.sharer[i] > 0) {
      // The stored form names the earlier actor that holds the text.
      Actor stored = actor;
      stored.program_length = static_cast<int16_t>(-plan.sharer[i]);
      stored.encode(piece);
      to.put(piece, Actor::kStoredSize);
      continue;
    }
    actor.encode(piece);
    to.put(piece, Actor::kStoredSize);
    if (actor.program_length > 0) {
      // A text shorter than its length (never made by the editor) is padded
      // with zeros rather than read past its end.
      const auto* text = actor.program.get();
      size_t have = text ? std::min<size_t>(text->size(), actor.program_length) : 0;
      if (have) to.put(text->data(), have);
      to.zeros(actor.program_length - have);
    }
  }
  assert((!to.going() || to.pos == plan.size) && "packed size matches what was sent");
}

void write_open_board(const PackPlan& plan, uint8_t* out) {
  WriteBytes to{out};
  send_open_board(plan, to);
}

bool same_block_bytes(const MemBlock& block, uint16_t block_size, const uint8_t* bytes, uint32_t size) {
  return block.kind == 1 && block.data && block_size == size && std::memcmp(block.data.get(), bytes, size) == 0;
}

// Replaces the open board's block with its bytes, packed through the
// scratch buffer. A board left as it was stored packs to the same bytes:
// that is found by comparing as it packs, writing nothing, and its block is
// kept, so a tour of the world allocates nothing (a stored block never
// changes, so keeping it is the same as replacing it).
void put_open_board_block(const PackPlan& plan) {
  int16_t n = world_header.current_board;
  assert(n >= 0 && n <= kMaxBoardNumber && "current board is a board number");
  uint16_t size = static_cast<uint16_t>(plan.size);
  MemBlock& block = board_store.blocks[n];
  if (block.kind == 1 && block.data && board_store.sizes[n] == size) {
    CompareBytes stored{block.data.get()};
    send_open_board(plan, stored);
    if (stored.same) return;
  }
  write_open_board(plan, io_buffer.data.get());
  block_free(block, board_store.sizes[n]);
  board_store.sizes[n] = size;
  if (!block_alloc(block, size)) run_time_stop(kRunTimeOutOfMemory);
  block_store(block, io_buffer.data.get(), size);
}

}  // namespace

uint32_t packed_board_size() {
  int count = actor_count_in_table();
  CellRuns runs;
  return encode_runs_to_fit(actor_bytes(count, find_sharers(count)), runs);
}

bool board_would_overflow(uint32_t extra) {
  // Most boards are far from the limit: with the largest head any board can
  // have and every program counted, shared or not, they still fit, and the
  // cells need not be looked at.
  int count = actor_count_in_table();
  uint32_t most = kMaxBoardHeadSize + Actor::kStoredSize * (count + 1) + extra;
  for (int i = 0; i <= count; ++i) most += static_cast<uint32_t>(std::max<int16_t>(board.actors[i].program_length, 0));
  if (most <= kMaxPackedBoardSize) return false;
  return packed_board_size() + extra > kMaxPackedBoardSize;
}

void store_open_board() {
  PackPlan plan;
  plan_open_board(plan);
  put_open_board_block(plan);
}

std::vector<uint8_t> open_board_bytes() {
  PackPlan plan;
  plan_open_board(plan);
  std::vector<uint8_t> bytes(plan.size);
  write_open_board(plan, bytes.data());
  return bytes;
}

bool open_board_as_stored() {
  int16_t n = world_header.current_board;
  const MemBlock& block = board_store.blocks[n];
  uint16_t size = board_store.sizes[n];
  if (block.kind != 1 || !block.data || size == 0) return false;
  std::vector<uint8_t> open = open_board_bytes();
  if (same_block_bytes(block, size, open.data(), static_cast<uint32_t>(open.size()))) return true;
  // Bytes needing mending are stored anew, mended, whatever they hold.
  if (!scan_board_bytes(block.data.get(), size).ok()) return false;
  // Read into the open board's place and packed, the block shows whether it
  // holds this board; the copy keeps the board's own programs, so reading
  // reuses none of them.
  BoardState open_board = board;
  unpack_board_bytes(block.data.get(), size);
  bool same = open_board_bytes() == open;
  board = std::move(open_board);
  return same;
}

void pack_board() {
  PackPlan plan;
  plan_open_board(plan);
  put_open_board_block(plan);
  for (int i = 1; i <= plan.count; ++i) {
    Actor& actor = board.actors[i];
    if (actor.program_length > 0 && plan.sharer[i] > 0) actor.program_length = static_cast<int16_t>(-plan.sharer[i]);
  }
}

// ---- unpacking -------------------------------------------------------------

namespace {

// Bounded reading of stored bytes: a read that would pass the end reads
// nothing and notes the first fault.
struct BoundedReader {
  const uint8_t* bytes;
  uint32_t length;
  uint32_t pos = 0;
  UnpackReport report;

  uint32_t remaining() const { return length - pos; }
  void fault(const char* problem) {
    if (report.ok()) {
      report.problem = problem;
      report.offset = pos;
    }
  }
  // Copies n bytes when they are all there; otherwise the bytes that are,
  // and reports the shortfall. Returns the number copied.
  uint32_t take(uint8_t* out, uint32_t n, const char* problem) {
    uint32_t got = std::min(n, remaining());
    if (got) std::memcpy(out, bytes + pos, got);
    if (got < n) fault(problem);
    pos += got;
    return got;
  }
};

}  // namespace

// The cell a cleared board holds at visible position (x, y).
Cell cleared_cell(int x, int y) {
  if (x == 30 && y == 12) return Cell{kPlayer, element_catalog[kPlayer].colour};
  bool frame = x == 1 || y == 1 || x == kBoardWidth || y == kBoardHeight;
  return frame ? Cell{kNormal, 0x0E} : Cell{kEmpty, 0};
}

namespace {

// Reads the runs over the visible cells; cells the data does not reach are
// those of a cleared board. The runs are laid out row by row, as stored,
// and then put in their columns: most runs of a busy board are one cell.
void read_cells(BoundedReader& reader) {
  constexpr int kCells = kBoardWidth * kBoardHeight;
  std::array<Cell, kCells> cells;
  int filled = 0;
  while (filled < kCells) {
    // Runs wholly there are read without a check each.
    uint32_t whole = reader.remaining() / kPackedRunSize;
    if (whole == 0) {
      // The bytes of a run cut short are passed over with it.
      reader.fault("the cell runs end early");
      reader.pos = reader.length;
      break;
    }
    const uint8_t* triple = reader.bytes + reader.pos;
    const uint8_t* end = triple + kPackedRunSize * whole;
    for (; triple != end && filled < kCells; triple += kPackedRunSize) {
      Cell cell{triple[1], triple[2]};
      int length = std::min(triple[0] == 0 ? 256 : int{triple[0]}, kCells - filled);
      if (length == 1) {
        cells[filled++] = cell;
      } else {
        std::fill_n(cells.begin() + filled, length, cell);
        filled += length;
      }
    }
    reader.pos = static_cast<uint32_t>(triple - reader.bytes);
  }
  for (int at = filled; at < kCells; ++at) cells[at] = cleared_cell(at % kBoardWidth + 1, at / kBoardWidth + 1);
  for (int y = 1; y <= kBoardHeight; ++y) {
    const Cell* row = cells.data() + (y - 1) * kBoardWidth;
    for (int x = 1; x <= kBoardWidth; ++x) board.cells[x][y] = row[x - 1];
  }
}

// Takes an actor that stands outside the grid off the visible board, so no
// later cell access through it can leave the table.
void keep_actor_on_grid(Actor& actor, BoundedReader& reader) {
  if (!on_board_grid(actor.x, actor.y)) {
    reader.fault("an actor stands outside the board");
    actor.x = 0;
    actor.y = 0;
  }
}

// The program texts of the board closed last that only its actors held:
// an unpack fills them again instead of allocating new ones.
std::vector<ProgramText> spare_programs;

void keep_spare_programs() {
  for (Actor& actor : board.actors) {
    if (actor.program && actor.program.use_count() == 1) spare_programs.push_back(std::move(actor.program));
    actor.program.reset();
  }
}

ProgramText program_from(const uint8_t* text, uint32_t length) {
  if (spare_programs.empty()) return std::make_shared<std::vector<uint8_t>>(text, text + length);
  ProgramText program = std::move(spare_programs.back());
  spare_programs.pop_back();
  program->assign(text, text + length);
  return program;
}

// Reads actor i's program text or share; returns false when the data ended.
bool read_program(BoundedReader& reader, int i) {
  Actor& actor = board.actors[i];
  if (actor.program_length > 0) {
    uint32_t want = static_cast<uint32_t>(actor.program_length);
    uint32_t have = std::min(want, reader.remaining());
    const uint8_t* text = reader.bytes + reader.pos;
    reader.pos += have;
    if (have < want) {
      reader.fault("a program text runs past the end");
      actor.program_length = static_cast<int16_t>(have);
      if (have > 0) actor.program = program_from(text, have);
      return false;
    }
    actor.program = program_from(text, have);
  } else if (actor.program_length < 0) {
    int k = -actor.program_length;
    if (k >= 1 && k < i && board.actors[k].program) {
      actor.program = board.actors[k].program;
      actor.program_length = board.actors[k].program_length;
    } else {
      reader.fault("a shared program names no earlier actor");
      actor.program_length = 0;
    }
  }
  return true;
}

void read_actors(BoundedReader& reader) {
  uint8_t count_bytes[2];
  if (reader.take(count_bytes, 2, "the actor count is missing") < 2) return;
  int stored = get_i16(count_bytes);
  int count = std::clamp(stored, 0, kMaxActorIndex);
  if (count != stored) reader.fault("the actor count is outside 0..151");
  board.actor_count = 0;
  for (int i = 0; i <= count; ++i) {
    if (reader.remaining() < Actor::kStoredSize) {
      reader.fault("the actor table ends early");
      return;
    }
    // Decoded where it lies: the record is wholly there.
    board.actors[i].decode(reader.bytes + reader.pos);
    reader.pos += Actor::kStoredSize;
    board.actor_count = static_cast<int16_t>(i);
    keep_actor_on_grid(board.actors[i], reader);
    if (!read_program(reader, i)) return;
  }
}

}  // namespace

namespace {

constexpr uint32_t kRunsAtOnce = 16;

// The cells sixteen runs of cells stand for, from their 48 bytes: each
// count byte c stands for ((c - 1) & 255) + 1 cells.
int cells_of_sixteen_runs(const uint8_t* runs) {
#if defined(__SSE2__)
  // The count bytes are every third byte: in the three 16-byte pieces of
  // the 48 they fall at offsets 0, 2 and 1 modulo 3. One less than each
  // count, as a byte, is summed by the sum of absolute differences from 0.
  const __m128i ones = _mm_set1_epi8(1);
  const __m128i zero = _mm_setzero_si128();
  const __m128i masks[3] = {
      _mm_setr_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1),
      _mm_setr_epi8(0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0),
      _mm_setr_epi8(0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0),
  };
  __m128i sums = zero;
  for (int k = 0; k < 3; ++k) {
    __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(runs + 16 * k));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(_mm_sub_epi8(piece, ones), masks[k]), zero));
  }
  return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4) + static_cast<int>(kRunsAtOnce);
#else
  int cells = 0;
  for (uint32_t k = 0; k < kRunsAtOnce; ++k) cells += ((runs[k * kPackedRunSize] + 255) & 255) + 1;
  return cells;
#endif
}

}  // namespace

UnpackReport scan_board_bytes(const uint8_t* bytes, uint32_t length) {
  BoundedReader reader{bytes, length, 0, {}};
  if (reader.remaining() < kPackedNameSize) {
    reader.fault("the title is cut short");
    reader.pos = length;
  } else {
    reader.pos += kPackedNameSize;
  }
  constexpr int kCells = kBoardWidth * kBoardHeight;
  // A count byte c stands for ((c + 255) & 255) + 1 cells: 1..255, and 256
  // for 0. Four runs at a time while the first three leave the last cell
  // unreached (so the fourth is read too), then one at a time.
  auto run = [&](uint32_t at) { return ((bytes[at] + 255) & 255) + 1; };
  int cells = 0;
  // Sixteen runs at a time while all sixteen leave the last cell unreached.
  while (reader.remaining() >= kRunsAtOnce * kPackedRunSize) {
    int sixteen = cells_of_sixteen_runs(bytes + reader.pos);
    if (cells + sixteen >= kCells) break;
    cells += sixteen;
    reader.pos += kRunsAtOnce * kPackedRunSize;
  }
  while (reader.remaining() >= 4 * kPackedRunSize) {
    uint32_t at = reader.pos;
    int first_three = run(at) + run(at + 3) + run(at + 6);
    if (cells + first_three >= kCells) break;
    cells += first_three + run(at + 9);
    reader.pos += 4 * kPackedRunSize;
  }
  while (cells < kCells) {
    if (reader.remaining() < kPackedRunSize) {
      reader.fault("the cell runs end early");
      reader.pos = length;
      break;
    }
    cells += run(reader.pos);
    reader.pos += kPackedRunSize;
  }
  if (reader.remaining() < BoardSettings::kStoredSize) {
    reader.fault("the settings are cut short");
    reader.pos = length;
  } else {
    reader.pos += BoardSettings::kStoredSize;
  }
  if (reader.remaining() < 2) {
    reader.fault("the actor count is missing");
    return reader.report;
  }
  int stored = get_i16(bytes + reader.pos);
  reader.pos += 2;
  int count = std::clamp(stored, 0, kMaxActorIndex);
  if (count != stored) reader.fault("the actor count is outside 0..151");
  std::array<bool, kMaxActorIndex + 1> has_program{};
  for (int i = 0; i <= count; ++i) {
    if (reader.remaining() < Actor::kStoredSize) {
      reader.fault("the actor table ends early");
      return reader.report;
    }
    const uint8_t* record = bytes + reader.pos;
    reader.pos += Actor::kStoredSize;
    if (!on_board_grid(record[0], record[1])) reader.fault("an actor stands outside the board");
    int program_length = get_i16(record + 23);
    if (program_length > 0) {
      if (reader.remaining() < static_cast<uint32_t>(program_length)) {
        reader.pos = length;
        reader.fault("a program text runs past the end");
        return reader.report;
      }
      reader.pos += static_cast<uint32_t>(program_length);
      has_program[i] = true;
    } else if (program_length < 0) {
      int k = -program_length;
      if (k >= 1 && k < i && has_program[k]) {
        has_program[i] = true;
      } else {
        reader.fault("a shared program names no earlier actor");
      }
    }
  }
  return reader.report;
}

UnpackReport unpack_board_bytes(const uint8_t* bytes, uint32_t length) {
  keep_spare_programs();
  clear_board_except_cells();
  BoundedReader reader{bytes, length, 0, {}};
  uint8_t name[kPackedNameSize];
  board.name.encode(name);
  reader.take(name, kPackedNameSize, "the title is cut short");
  board.name.decode(name);
  read_cells(reader);
  uint8_t settings[BoardSettings::kStoredSize];
  board.settings.encode(settings);
  reader.take(settings, BoardSettings::kStoredSize, "the settings are cut short");
  board.settings.decode(settings);
  // Links are kept as stored, whatever they name: they are data carried in
  // the actor records, and nothing here follows them.
  read_actors(reader);
  spare_programs.clear();
  return reader.report;
}

UnpackReport unpack_board(int16_t n) {
  // A number above the last board reopens the current one (a list's "Add new
  // board" declined); no caller has a negative one.
  assert(n >= 0 && "a board number is never negative");
  if (n > board_store.last_board || n < 0) n = world_header.current_board;
  uint16_t size = board_store.sizes[n];
  // The scratch buffer must hold any board opened, for the pack that follows.
  if (ensure_io_buffer(size) == EnsureResult::kTooLarge) run_time_stop(kRunTimeOutOfMemory);
  // A stored block's bytes never change once stored (every pack makes a new
  // block), so they are read where they are, without a copy.
  const MemBlock& block = board_store.blocks[n];
  if (size != 0 && block.kind != 1) run_time_stop(kRunTimeEmptyBlock);
  UnpackReport report = unpack_board_bytes(size == 0 ? nullptr : block.data.get(), size);
  world_header.current_board = n;
  return report;
}

std::vector<MendedBoard> mend_stored_boards(const std::bitset<kMaxBoards>& sound) {
  std::vector<MendedBoard> mended;
  int16_t current = world_header.current_board;
  for (int16_t n = 0; n <= board_store.last_board; ++n) {
    // Only a board whose bytes hold a fault is opened and stored again.
    if (sound[static_cast<size_t>(n)]) continue;
    UnpackReport report = unpack_board(n);
    pack_board();
    mended.push_back({.board = n, .report = report});
  }
  world_header.current_board = current;
  return mended;
}

// ---- switching and clearing ------------------------------------------------

namespace {

// A board is stored with the player shown on its square, as a board played
// from the file expects. On a board at the size limit that write may not
// fit (it splits a run of like cells); the square then keeps what it shows
// and the board is stored as it was read, as any edit there is refused.
void show_player_on_its_square() {
  const Actor& player = board.actors[0];
  if (!on_board_grid(player.x, player.y)) return;
  Cell& square = board.cells[player.x][player.y];
  const Cell shown{kPlayer, element_catalog[kPlayer].colour};
  if (square == shown) return;
  const Cell before = square;
  square = shown;
  if (board_would_overflow(0)) square = before;
}

}  // namespace

void change_board(int16_t n) {
  show_player_on_its_square();
  pack_board();
  unpack_board(n);
}

namespace {

void set_border_ring() {
  for (int x = 0; x <= kBoardWidth + 1; ++x) {
    board.cells[x][0] = board.cells[x][kBoardHeight + 1] = Cell{kBoardEdge, 0};
  }
  for (int y = 0; y <= kBoardHeight + 1; ++y) {
    board.cells[0][y] = board.cells[kBoardWidth + 1][y] = Cell{kBoardEdge, 0};
  }
}

}  // namespace

// Everything clear_board does but the visible cells, which an unpack writes.
void clear_board_except_cells() {
  board.name.length = 0;
  BoardSettings& s = board.settings;
  s.max_shots = 255;
  s.is_dark = 0;
  s.exit_north = s.exit_south = s.exit_west = s.exit_east = 0;
  s.reenter_when_zapped = 0;
  s.time_limit = 0;
  s.message.length = 0;
  set_border_ring();
  for (int i = 0; i <= kMaxActorIndex; ++i) board.actors[i].program.reset();
  board.actor_count = 0;
  Actor& player = board.actors[0];
  player.x = 30;
  player.y = 12;
  player.cycle = 1;
  player.under_element = 0;
  player.under_colour = 0;
  player.program_length = 0;
}

void clear_board() {
  clear_board_except_cells();
  for (int y = 1; y <= kBoardHeight; ++y) {
    for (int x = 1; x <= kBoardWidth; ++x) board.cells[x][y] = cleared_cell(x, y);
  }
}
