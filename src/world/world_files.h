#pragma once
// World files (".MYR": a 512-byte first block, then every board as a size
// and its packed bytes) and board transfer files (".BRD": one such entry).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "world/board_store.h"

constexpr const char* kWorldExtension = ".MYR";
constexpr const char* kBoardExtension = ".BRD";

constexpr int kWorldFirstBlockSize = 512;
constexpr int16_t kWorldFormatMarker = -1;
// Offsets of the first block: the header follows the marker and the board
// count, or the board count alone in the form without the marker.
constexpr int kHeaderOffsetWithMarker = 4;
constexpr int kHeaderOffsetWithoutMarker = 2;

// What a load, a save or a board file transfer came to. Storage draws
// nothing and asks nothing: the caller tells the author.
enum class FileOutcome : uint8_t {
  kDone,           // read or written whole (a load may still carry a failed read in `code`)
  kFailed,         // a file operation failed, `code` says which; nothing more was done
  kNewerFormat,    // a world of a newer format: nothing of it was read
  kTooManyBoards,  // a world stating a last board outside 0..255: nothing of it was read
  kTooLarge,       // a board file holding more than a board may: nothing of it was kept
  kOutOfMemory,    // no room for the board of a board file: nothing of it was kept
};

struct FileResult {
  FileOutcome outcome = FileOutcome::kDone;
  uint16_t code = 0;  // the failed file operation's number (as io_result has it), 0 when none failed
  std::vector<MendedBoard> mended{};  // boards read whose bytes needed mending, stored mended
  explicit operator bool() const { return outcome == FileOutcome::kDone; }
};

// Why a load or a save did not come to kDone, in a few words for a one-line
// message ("No such file or directory", "a newer format"). A failed file
// operation is worded as the system words it, so it must be asked before
// the next file operation.
std::string file_failure_text(const FileResult& result);

// Reads the world in the file name + extension; `each_board` is called
// before each board is read (the caller's progress). Anything but kDone: when
// the file could be opened the old world is gone and the caller must create
// one. kDone with a `code`: the disk failed while the boards were read and
// the world holds what could be read. io_result is left at 0.
FileResult load_world(std::string_view name, std::string_view extension,
                      const std::function<void()>& each_board = {});
// Writes the world to name + extension. The file is written beside the old
// one and replaces it only when every write succeeded, so a failed save
// keeps the previous world file. kDone only when the world was written;
// io_result is left at 0.
FileResult save_world(std::string_view name, std::string_view extension);
// Writes the world, as save_world would, to a new file at `path` outside
// the current directory (a copy for another program); the world's own file
// and name are untouched.
FileResult save_world_copy(const std::string& path);

// Reads a board transfer file whole and puts its board in place of the open
// one, which it opens. The file is read whole before anything of the world
// is touched, so on anything but kDone the open board is as it was: a bad
// file can never cost the author the open board. io_result is left at 0.
FileResult load_board_file(std::string_view file_name);
// Writes the open board to a board transfer file, beside an existing file of
// that name, which a failed write keeps. io_result is left at 0.
FileResult write_board_file(std::string_view file_name);

// What reading one board entry found. A board cut short, or one whose size
// is above what a board may hold, keeps the bytes that were there.
enum class EntryRead : uint8_t {
  kWhole,      // size and all its bytes were read
  kCutShort,   // the file ended inside the board's bytes
  kTooLarge,   // the size is above 65500; its first 65500 bytes were kept
  kMissing,    // the file ended before the size: the board is empty
};

// Which board of a file an entry is: the last one has its stated size
// repaired (a stated size of 51 or less followed by more than 51 and at most
// 32767 bytes takes those bytes as the board); any other keeps it.
enum class EntryPlace : uint8_t { kAnyButLast, kLast };
// Reads one board entry (uint16 size, then the packed bytes) into board n's
// block, releasing what the block held.
EntryRead read_board_entry(ByteFile& file, int16_t n, EntryPlace place = EntryPlace::kAnyButLast);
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
