#pragma once
// World files (".MYR": a 512-byte first block, then every board as a size
// and its packed bytes) and board transfer files (".BRD": one such entry).
#include <cstdint>
#include <string_view>

#include "platform/files.h"

constexpr const char* kWorldExtension = ".MYR";
constexpr const char* kBoardExtension = ".BRD";

constexpr int kWorldFirstBlockSize = 512;
constexpr int16_t kWorldFormatMarker = -1;
// Offsets of the first block: the header follows the marker and the board
// count, or the board count alone in the form without the marker.
constexpr int kHeaderOffsetWithMarker = 4;
constexpr int kHeaderOffsetWithoutMarker = 2;

// One frame of the load progress, drawn at (69, 5) over "Loading.....".
struct LoadProgressFrame {
  const char* text;
  uint8_t colour;
};
constexpr int kLoadProgressFrames = 8;
constexpr LoadProgressFrame kLoadProgress[kLoadProgressFrames] = {
    {.text = "....|", .colour = 0x14},   // 0
    {.text = "...*/", .colour = 0x1C},   // 1
    {.text = "..*.-", .colour = 0x15},   // 2
    {.text = ".*..\\", .colour = 0x1D},  // 3
    {.text = "*...|", .colour = 0x16},   // 4
    {.text = "..../", .colour = 0x1E},   // 5
    {.text = "....-", .colour = 0x17},   // 6
    {.text = "....\\", .colour = 0x1F},  // 7
};
static_assert(sizeof(kLoadProgress) / sizeof(kLoadProgress[0]) == kLoadProgressFrames);

// Draws frame `progress` and advances it, modulo 8.
void show_load_progress(int& progress);

// Reads the world in the file name + extension. False: see the sidebar or
// the error box; when the file could be opened the old world is gone and
// the caller must create one.
bool load_world(std::string_view name, std::string_view extension);
// Writes the world to name + extension. The file is written beside the old
// one and replaces it only when every write succeeded, so a failed save
// keeps the previous world file. Failures are shown in the error box.
// True only when the world was written.
bool save_world(std::string_view name, std::string_view extension);

// What reading one board entry found. A board cut short, or one whose size
// is above what a board may hold, keeps the bytes that were there.
enum class EntryRead : uint8_t {
  kWhole,      // size and all its bytes were read
  kCutShort,   // the file ended inside the board's bytes
  kTooLarge,   // the size is above 65500; its first 65500 bytes were kept
  kMissing,    // the file ended before the size: the board is empty
};

// Reads one board entry (uint16 size, then the packed bytes) into board n's
// block, releasing what the block held. `repair_last` applies the last-board
// repair: a stated size of 51 or less followed by more than 51 and at most
// 32767 bytes takes those bytes as the board.
EntryRead read_board_entry(ByteFile& file, int16_t n, bool repair_last = false);
// Writes board n's stored entry. False on a failed write (io_result set).
bool write_board_entry(ByteFile& file, int16_t n);

// The first block of a world file: what it says about the format.
enum class FirstBlock : uint8_t { kWithMarker, kWithoutMarker, kNewerFormat, kTooManyBoards };
struct FirstBlockInfo {
  FirstBlock form = FirstBlock::kWithMarker;
  int16_t last_board = 0;  // as stored, whatever its range
  int header_offset = kHeaderOffsetWithMarker;
};
// Reads the form of a first block of 512 bytes.
FirstBlockInfo read_first_block(const uint8_t* block);
// Fills a first block of 512 bytes from the world in memory.
void write_first_block(uint8_t* block);
