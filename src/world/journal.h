#pragma once
// The recovery journal: while the open world has unsaved changes, what
// changed is appended to a hidden file beside the world and flushed to disk
// within a second or so, so that a session that simply stops (killed, a
// crash, a power cut) can be taken up again at the next start. The journal
// names the world file it applies to (its size and a checksum of its bytes)
// and then holds batches, one per recording: the boards that changed, in
// their stored bytes, and the first block when the header changed. Each
// batch carries its own checksum, so a batch cut short by a kill is left out
// and a damaged one is seen as damaged; replaying the whole batches onto the
// world file gives the world as it was at the last recording.
//
// Beside it a lock file, held by every editor that has the world open, tells
// another editor the world is open. Both holds die with their process.
// Sections: names; the base; reading a journal; the session.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/held_file.h"

// ---- names ---------------------------------------------------------------------

// A world's journals are numbered, one per editor that has it open.
constexpr int kMostJournals = 9;
// `world_file` is the world's file name as stored ("HARBOR.MYR"), or empty
// for a world never saved, whose journal has a name of its own.
std::string journal_file_name(std::string_view world_file, int k = 1);
std::string lock_file_name(std::string_view world_file);

// ---- the base ----------------------------------------------------------------------

// The world file a journal applies to, as this editor last read or wrote it.
struct JournalBase {
  FileIdentity identity;  // exists false: no file (a world never saved)
  uint32_t checksum = 0;  // of the file's bytes
};
JournalBase read_journal_base(std::string_view world_file);
// CRC-32 (the common polynomial), `seed` the value of the bytes before.
uint32_t crc32_of(const uint8_t* bytes, size_t count, uint32_t seed = 0);

// ---- reading a journal -------------------------------------------------------------

// What a journal holds for the world as it now is.
enum class JournalCheck : uint8_t {
  kGood,       // whole batches for this very file
  kEmpty,      // a good header and no batch: nothing to recover
  kDamaged,    // its header or a batch does not check out
  kOtherFile,  // good, but for other contents of the world file than now
};

// One change a batch holds.
struct JournalPart {
  int16_t board = -1;  // -1: the first block (header and board count)
  std::vector<uint8_t> bytes;
};

struct JournalReading {
  JournalCheck check = JournalCheck::kEmpty;
  JournalBase base;                // as the journal names it
  std::string world_file;          // as the journal names it
  std::vector<std::vector<JournalPart>> batches;  // the whole ones that check out, in order
  bool cut_short = false;          // a last batch was left out, cut short
};

// Reads a journal's bytes against the world file's base as it is now.
JournalReading read_journal(const std::vector<uint8_t>& bytes, const JournalBase& now);
// Applies the batches to the world in memory (the world file's, or a blank
// world for a world never saved) and opens the board the header names.
void apply_journal(const JournalReading& reading);

// The bytes of a journal's header and of one batch (for the session, the
// tests and the tools).
std::vector<uint8_t> encode_journal_header(const JournalBase& base, std::string_view world_file);
std::vector<uint8_t> encode_journal_batch(const std::vector<JournalPart>& parts);

// ---- the session ------------------------------------------------------------------

// Whether sessions keep a journal and a lock at all. The program keeps them;
// tests of other things, many running at once in one folder, leave them off.
enum class JournalMode : uint8_t { kOn, kOff };
extern JournalMode journal_mode;

// Ends any session (its journal removed) and begins one for `world_file`
// (empty: a world never saved) as the world in memory now stands: its lock
// is held, and the file read as the base journals will name.
void journal_begin(std::string_view world_file);
// Ends the session: the journal is removed and the lock let go.
void journal_end();
// After the world was saved to `world_file`: the journal is removed, and the
// file written is the new base (a new session when the name changed).
void journal_saved(std::string_view world_file);
// The world file of the session, as stored; empty for a world never saved.
const std::string& journal_world_file();
// The session's base: the world file as last loaded or saved.
const JournalBase& journal_base();

// When the editor records what changed since the last recording: kNow (a
// turn without input: the screen shows everything), or kWhenDue (a turn
// with input: only once the oldest unrecorded change is half a second old,
// so that a long stroke is recorded as it goes without slowing its keys).
enum class JournalPace : uint8_t { kWhenDue, kNow };
// Called at the end of every editor turn. With the world as saved it removes
// the journal; with changes it appends the boards and header that differ
// from the last recording and has them flushed. `before_recording`, when
// given, runs first whenever the journal is to be written or removed: the
// editor shows the turn's update with it, so a key's answer never waits on
// the journal.
void journal_update(JournalPace pace, void (*before_recording)() = nullptr);
// Records at once what differs from the last recording, every board's bytes
// compared whether or not a change was marked: for a dialog that keeps the
// author's work apart until it closes and puts it in place only for this.
void journal_record_now();
// Removes the journal to make room on a full disk for a save of the world;
// the next recording writes the whole world again. False when there was none.
bool journal_make_room();
// Why no journal could be written for this world, the first time it is
// asked after it happened; kNone when all is well or it was told already.
HeldFault journal_fault_untold();
// Waits until everything recorded is on disk.
void journal_wait_flushed();
// True while the session has a journal file on disk.
bool journal_active();
// The bytes the journal file holds now (0 when there is none).
uint64_t journal_size();

// True when another running editor holds the world file's lock or one of
// its journals.
bool world_open_elsewhere(std::string_view world_file);
// The journals of the world file that no running editor holds, by name.
std::vector<std::string> orphan_journals(std::string_view world_file);
// Takes an orphan journal, already held, as the session's own: the world in
// memory is what it recorded, and the next recordings are appended to it.
void journal_adopt(HeldFile& orphan, const JournalReading& reading);
// True when the session's world file was changed on disk since this editor
// loaded or last saved it (its size, time or identity differ).
bool world_file_changed_on_disk();
