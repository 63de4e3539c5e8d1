#pragma once
// The packed board store: the scratch IoBuffer every board passes through,
// the MemBlock operations, and packing, unpacking, switching and clearing the
// open board.
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/records.h"

// Stored board layout: 51-byte title, cell runs, 86-byte settings, int16
// actor count, then each actor's 33 bytes and its program text.
constexpr int kPackedNameSize = 51;
constexpr int kPackedRunSize = 3;

// The scratch buffer. It only grows, so it holds any board packed, opened or
// read so far.
struct IoBuffer {
  std::unique_ptr<uint8_t[]> data;
  uint16_t size = 0;
};
extern IoBuffer io_buffer;

constexpr uint16_t kIoBufferStartSize = 20000;
constexpr uint16_t kIoBufferStep = 500;

enum class EnsureResult : uint8_t { kLargeEnough = 0, kReplaced = 1, kTooLarge = 2 };

// Grows the buffer in 500-byte steps to hold `required` bytes. kReplaced
// means the content is lost; kTooLarge means above 65500.
EnsureResult ensure_io_buffer(uint32_t required);
// Obtains the buffer at its start size (start-up) and releases it (exit).
void io_buffer_obtain(uint16_t size);
void io_buffer_release();

// What a failed memory request does: stop the program (the normal state) or
// report through `allocation_failed` (only around block_alloc's request).
enum class AllocationPolicy : uint8_t { kStop, kReport };
extern AllocationPolicy allocation_policy;
extern bool allocation_failed;

bool block_alloc(MemBlock& block, uint16_t size);
void block_store(MemBlock& block, const uint8_t* source, uint16_t size);
void block_load(const MemBlock& block, uint8_t* destination, uint16_t size);
void block_free(MemBlock& block, uint16_t size);
void block_copy_handle(const MemBlock& source, MemBlock& destination);

// What reading a stored board found wrong; `problem` is null when nothing.
struct UnpackReport {
  const char* problem = nullptr;  // what was malformed, first fault only
  uint32_t offset = 0;            // byte offset of that fault in the board
  bool ok() const { return problem == nullptr; }
};

// Closes the open board into its block. Leaves the board closed (shared
// programs' lengths stand for their sharers), so an unpack or a world
// replacement must follow; the next unpack reuses the program texts nobody
// else holds, sparing an allocation for each.
void pack_board();
// Stores the open board into its block and leaves it open exactly as it
// is, for a caller that needs the store current while editing goes on.
void store_open_board();
// The bytes store_open_board would store, leaving the store and the board as
// they are.
std::vector<uint8_t> open_board_bytes();
// True when the open board's stored block holds this very board, whether in
// the bytes packing writes or in a form of its own (runs of 256 where runs
// of 255 fit, say): its stored bytes need not be packed again to stand for
// it. Reads the block to tell, so it is for rare moments, such as a world
// just loaded.
bool open_board_as_stored();
// Opens stored board n (the current board when n is above last_board).
// Tells what reading its bytes found wrong, if anything.
UnpackReport unpack_board(int16_t n);
// Stores the open board and opens board n.
void change_board(int16_t n);
// Blanks the open board: frame of yellow walls, the player at (30, 12).
void clear_board();
// clear_board without touching the visible cells.
void clear_board_except_cells();
// The cell a cleared board holds at visible position (x, y).
Cell cleared_cell(int x, int y);

// The number of bytes the open board would pack to now, computed without
// changing it (programs shared by identity are counted once). Lets an edit be
// refused before it makes the board too large to store.
uint32_t packed_board_size();
// True when `extra` more stored bytes would take the open board past the
// 65500 bytes a stored board may hold.
bool board_would_overflow(uint32_t extra);

// Reads a packed board from `bytes` into the open board, as unpack_board does
// from the store. Malformed data never reads outside `length` bytes: what is
// missing comes from a cleared board, an actor count outside 0..151 is cut to
// that range, a shared program naming no earlier actor reads as no program, a
// program running past the end keeps the bytes that are there, an actor
// placed outside the board grid is taken off the visible board (x = y = 0),
// and a link naming no actor of the board becomes -1.
UnpackReport unpack_board_bytes(const uint8_t* bytes, uint32_t length);
// The report unpack_board_bytes would give for the bytes, found by a scan
// that opens nothing: what the loader uses to tell a sound stored board
// from one to mend.
UnpackReport scan_board_bytes(const uint8_t* bytes, uint32_t length);

// A stored board whose bytes needed mending to open, and the first fault.
struct MendedBoard {
  int16_t board = 0;
  UnpackReport report;
};
// Opens each stored board not marked `sound` (its bytes scanned as they
// were read: scan_board_bytes found nothing) and stores it again as it
// opens, so that what is saved is what the editor shows; sound boards keep
// their bytes. The boards mended, in board order. The open board is left
// to be replaced: the caller opens one.
std::vector<MendedBoard> mend_stored_boards(const std::bitset<kMaxBoards>& sound);
