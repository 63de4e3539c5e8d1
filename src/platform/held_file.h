#pragma once
// Files held for as long as a world is open: a lock file that tells other
// running copies of the program that the world is open here, and a journal
// that is appended to and flushed to disk on a worker thread, so the editor
// never waits for the disk. A hold is an flock on the open file: it dies
// with its process, so a file left behind by a killed program is free
// whatever program now has its process number.
// Sections: holding; appending and flushing; reading; file identity.
//
// None of this touches io_result: a failure here is the caller's to handle
// and never holds up or fails the program's own file operations. Names are
// used exactly as given, in the current directory.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// ---- holding -------------------------------------------------------------------

// Why a hold or an append failed, as far as the author can act on it.
enum class HeldFault : uint8_t { kNone, kReadOnly, kFull, kOther };

// An open file this program holds. Plain record; closed when descriptor is -1.
struct HeldFile {
  int descriptor = -1;
  std::string name;
  uint64_t size = 0;      // bytes the file holds, with every append
  uint64_t id = 0;        // tells the flushing worker one hold from another
  bool failed = false;    // an append failed: what follows cannot be trusted
  HeldFault fault = HeldFault::kNone;  // why the last hold or append failed
  // While a replacement (held_replace) waits for the worker to put it in
  // the file's place, the file still under the name: every append goes to
  // it too, so whichever of the two has the name at a kill holds it all.
  // The fields above are the replacement's.
  struct Outgoing {
    int descriptor = -1;
    uint64_t size = 0;
    uint64_t id = 0;
    bool failed = false;
  } outgoing;
};

// How a hold is taken. kExclusive: this program alone (a journal, a lock
// tested for other holders). kShared: alongside any other shared holder (a
// world's lock, held by every copy of the program that has the world open).
enum class HoldKind : uint8_t { kExclusive, kShared };
// kExisting: only a file already there. kCreate: made when missing, and
// emptied once held.
enum class HoldOpen : uint8_t { kExisting, kCreate };

enum class HoldOutcome : uint8_t {
  kHeld,           // open and held by this program
  kHeldElsewhere,  // another running program holds it
  kMissing,        // kExisting: there is no such file
  kFailed,         // it could not be opened or created
};

// Opens and holds the file. The hold is checked to be on the file that has
// the name once held (not on one removed meanwhile by its last holder).
// kFailed leaves the file closed, with the fault.
HoldOutcome hold_file(HeldFile& file, std::string_view name, HoldKind kind, HoldOpen open);
// True when another running program holds the named file (in any way).
// Holds nothing afterwards; false for a missing file.
bool file_held_elsewhere(std::string_view name);
// How a held file is let go.
enum class Release : uint8_t { kKeep, kRemove, kRemoveIfAlone };
// Lets the file go, first waiting for the worker to be done with it (a
// replacement under way put in place, or for kRemove given up on). kRemove
// deletes it while still held, so no other program can take it up half
// gone; kRemoveIfAlone only when no other program holds it too.
void release_file(HeldFile& file, Release release);

// ---- appending and flushing ---------------------------------------------------------

// Appends the bytes whole; false (and `failed` set) otherwise.
bool held_append(HeldFile& file, const uint8_t* bytes, size_t count);
// Puts `bytes` in the file's place whole: a file under the name plus
// ".new" is held here, and the worker writes the bytes to it, flushes it
// and renames it over the name, so the caller never waits for the disk,
// and a kill at any moment leaves under the name either the old file or
// the new one, each with every append made since. `file` is the new one
// from here on (its `outgoing` the old one until the rename); should the
// worker fail, it is the old one again. False, the file as it was, when the
// new one cannot be held or a replacement is still under way.
bool held_replace(HeldFile& file, std::vector<uint8_t> bytes);
// The name a replacement of the named file is written under.
std::string replacement_name(std::string_view name);
// Removes the replacement of the named file that a program stopped before
// putting it in place left behind; one a running program holds stays.
void remove_replacement_left_behind(std::string_view name);
// True while a replacement waits for the worker to put it in place.
bool held_replacing(HeldFile& file);
// Asks the worker to flush what was appended to disk; at most one flush
// every kHeldFlushPause, so a burst of appends costs one.
constexpr int kHeldFlushPauseMs = 500;
// The name the flushing worker's thread goes by (at most 15 characters).
constexpr const char* kHeldFlushThreadName = "myr-flush";
void held_flush_soon(HeldFile& file);
// True when everything appended so far is on disk, under the file's name.
bool held_flushed(const HeldFile& file);
// Waits until everything appended so far is on disk under the file's name
// (or the flush failed).
void held_flush_wait(HeldFile& file);
// Flushes done by the worker since the program started (for its tests).
uint64_t held_flush_count();

// ---- reading -------------------------------------------------------------------

// The whole file's bytes; false when it cannot be read.
bool read_whole_file(std::string_view name, std::vector<uint8_t>& bytes);
// Gives the file's bytes to `each` a piece at a time, in order, so a large
// file is never held whole; false when it cannot be read.
bool read_file_in_pieces(std::string_view name, const std::function<void(const uint8_t*, size_t)>& each);
bool read_held_file(const HeldFile& file, std::vector<uint8_t>& bytes);

// ---- file identity ---------------------------------------------------------------

// What tells a file's contents have been replaced or changed: its size, its
// modification time and which file it is on which device.
struct FileIdentity {
  bool exists = false;
  uint64_t size = 0;
  int64_t modified_ns = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity file_identity(std::string_view name);
