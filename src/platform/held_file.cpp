// Sections: the flushing worker; holding; appending and flushing; reading;
// file identity.
#include "platform/held_file.h"

#include "platform/quiet_thread.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// ---- the flushing worker ---------------------------------------------------------

using Clock = std::chrono::steady_clock;

// Where a replacement the worker is to put in place stands.
enum class Replacing : uint8_t { kNone, kWaiting, kDone, kFailed };

// One held file the worker flushes: what was asked for and what is done.
struct FlushEntry {
  uint64_t id = 0;
  int descriptor = -1;
  int folder = -1;        // the folder, flushed once so a new file's name lasts too
  uint64_t wanted = 0;    // bytes to be on disk
  uint64_t flushed = 0;   // bytes known to be on disk
  bool busy = false;      // the worker is flushing it now
  bool failed = false;    // a flush failed: nothing more is asked of it
  bool close_wanted = false;  // its holder let it go: the worker closes it
  // A replacement: its bytes, written at its start by the worker, and
  // once flushed, renamed from `from` over `to`.
  Replacing replacing = Replacing::kNone;
  std::vector<uint8_t> first_bytes;
  std::string from, to;
};

struct FlushWorker {
  std::mutex mutex;
  std::condition_variable wake;   // work was asked for
  std::condition_variable done;   // a flush ended
  std::vector<FlushEntry> entries;
  bool started = false;
  uint64_t flushes = 0;
  Clock::time_point last_flush{};
};

// Never destroyed: the worker thread may outlive the end of main (a
// run-time stop exits from anywhere), and must never find its state gone.
FlushWorker& worker() {
  static auto* state = new FlushWorker;
  return *state;
}

FlushEntry* entry_of(FlushWorker& state, uint64_t id) {
  for (FlushEntry& entry : state.entries) {
    if (entry.id == id && !entry.close_wanted) return &entry;
  }
  return nullptr;
}

bool wants_flush(const FlushEntry& entry) {
  return !entry.failed && !entry.busy && !entry.close_wanted && entry.wanted > entry.flushed;
}

// A replacement first: until it has the name, every append is written twice.
FlushEntry* next_wanted(FlushWorker& state) {
  FlushEntry* chosen = nullptr;
  for (FlushEntry& entry : state.entries) {
    if (!wants_flush(entry)) continue;
    if (entry.replacing == Replacing::kWaiting) return &entry;
    if (chosen == nullptr) chosen = &entry;
  }
  return chosen;
}

bool closing_wanted(const FlushWorker& state) {
  return std::any_of(state.entries.begin(), state.entries.end(),
                     [](const FlushEntry& entry) { return entry.close_wanted && !entry.busy; });
}

// Closes the files let go, with the lock let go meanwhile: closing the last
// hold of a large file frees its pages, which takes a while.
void close_let_go(FlushWorker& state, std::unique_lock<std::mutex>& lock) {
  std::vector<int> descriptors;
  auto& entries = state.entries;
  for (auto it = entries.begin(); it != entries.end();) {
    if (!it->close_wanted || it->busy) {
      ++it;
      continue;
    }
    descriptors.push_back(it->descriptor);
    if (it->folder >= 0) descriptors.push_back(it->folder);
    it = entries.erase(it);
  }
  lock.unlock();
  for (int descriptor : descriptors) close(descriptor);
  lock.lock();
  state.done.notify_all();
}

// Writes the bytes whole at `at`; 0, or the reason it failed.
int write_at(int descriptor, uint64_t at, const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t wrote = pwrite(descriptor, bytes + done, count - done, static_cast<off_t>(at + done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return wrote < 0 ? errno : ENOSPC;
    done += static_cast<size_t>(wrote);
  }
  return 0;
}

// Renames a replacement over the name once it is on disk, and flushes the
// folder after it; a replacement that fails goes.
bool put_in_place(bool flushed, const std::string& from, const std::string& to, int folder) {
  if (!flushed || rename(from.c_str(), to.c_str()) != 0) {
    unlink(from.c_str());
    return false;
  }
  if (folder >= 0) fsync(folder);
  return true;
}

// Flushes one entry with the lock let go meanwhile.
void flush_entry(FlushWorker& state, std::unique_lock<std::mutex>& lock, FlushEntry& chosen) {
  chosen.busy = true;
  uint64_t id = chosen.id, target = chosen.wanted;
  int descriptor = chosen.descriptor, folder = std::exchange(chosen.folder, -1);
  bool replacing = chosen.replacing == Replacing::kWaiting;
  std::string from = chosen.from, to = chosen.to;
  std::vector<uint8_t> first_bytes = std::move(chosen.first_bytes);
  lock.unlock();
  bool ok = write_at(descriptor, 0, first_bytes.data(), first_bytes.size()) == 0 && fdatasync(descriptor) == 0;
  if (replacing) {
    ok = put_in_place(ok, from, to, folder);
  } else if (folder >= 0) {
    ok = fsync(folder) == 0 && ok;
  }
  if (folder >= 0) close(folder);
  lock.lock();
  ++state.flushes;
  state.last_flush = Clock::now();
  // The vector may have grown meanwhile: the entry is found again by its id.
  for (FlushEntry& entry : state.entries) {
    if (entry.id != id) continue;
    entry.busy = false;
    if (ok) entry.flushed = std::max(entry.flushed, target);
    entry.failed = !ok;
    if (replacing) entry.replacing = ok ? Replacing::kDone : Replacing::kFailed;
  }
  state.done.notify_all();
}

// Sleeps until something is to be flushed or closed, so an editor whose
// journal is on disk has no thread waking it; flushes no more often than
// the pause, but for a replacement, put in place at once.
void worker_loop() {
  // Named, so that it can be told apart in a process list (and by the
  // tests that look at its signal mask).
  ::pthread_setname_np(::pthread_self(), kHeldFlushThreadName);
  FlushWorker& state = worker();
  std::unique_lock<std::mutex> lock(state.mutex);
  for (;;) {
    state.wake.wait(lock, [&state] { return next_wanted(state) != nullptr || closing_wanted(state); });
    if (closing_wanted(state)) {
      close_let_go(state, lock);
      continue;
    }
    FlushEntry* chosen = next_wanted(state);
    auto due = state.last_flush + std::chrono::milliseconds(kHeldFlushPauseMs);
    if (chosen->replacing != Replacing::kWaiting && Clock::now() < due) {
      state.wake.wait_until(lock, due);
      continue;
    }
    flush_entry(state, lock, *chosen);
  }
}

void start_worker(FlushWorker& state) {
  if (state.started) return;
  // The worker takes no signal: one it took would never reach the main
  // flow, which rescues the world on a request to end.
  start_quiet_thread(worker_loop).detach();
  state.started = true;
}

int open_folder_of(const std::string& name) {
  size_t slash = name.rfind('/');
  std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The worker's entry for a file, made when missing; under the lock.
FlushEntry& entry_for(FlushWorker& state, uint64_t id, int descriptor, const std::string& name) {
  if (FlushEntry* entry = entry_of(state, id)) return *entry;
  FlushEntry entry;
  entry.id = id;
  entry.descriptor = descriptor;
  entry.folder = open_folder_of(name);
  state.entries.push_back(std::move(entry));
  return state.entries.back();
}

// Takes in the end of a replacement the worker has put in place or given
// up on: the old file or the new one goes to the worker to be closed.
void settle_replacement(HeldFile& file) {
  if (file.outgoing.descriptor < 0) return;
  FlushWorker& state = worker();
  std::lock_guard<std::mutex> lock(state.mutex);
  FlushEntry* fresh = entry_of(state, file.id);
  Replacing where = fresh != nullptr ? fresh->replacing : Replacing::kFailed;
  if (where == Replacing::kWaiting) return;
  uint64_t let_go = file.outgoing.id;
  if (where != Replacing::kDone) {
    // The old file holds every append: it goes on under its name.
    let_go = file.id;
    file.descriptor = file.outgoing.descriptor;
    file.id = file.outgoing.id;
    file.size = file.outgoing.size;
    file.failed = file.failed || file.outgoing.failed;
  }
  for (FlushEntry& entry : state.entries) {
    if (entry.id == let_go) entry.close_wanted = true;
  }
  file.outgoing = HeldFile::Outgoing{};
  state.wake.notify_all();
}

// A replacement not yet put in place is given up on, for a file about to
// be removed: the worker renames nothing once the name has gone.
void abandon_replacement(HeldFile& file) {
  if (file.outgoing.descriptor < 0) return;
  FlushWorker& state = worker();
  {
    std::unique_lock<std::mutex> lock(state.mutex);
    state.done.wait(lock, [&] {
      FlushEntry* entry = entry_of(state, file.id);
      return entry == nullptr || !entry->busy;
    });
    FlushEntry* fresh = entry_of(state, file.id);
    if (fresh != nullptr && fresh->replacing == Replacing::kWaiting) {
      fresh->replacing = Replacing::kFailed;
      unlink(fresh->from.c_str());
    }
  }
  settle_replacement(file);
}

// Waits until the worker has put a replacement in place or given up on it.
void wait_for_replacement(HeldFile& file) {
  if (file.outgoing.descriptor < 0) return;
  FlushWorker& state = worker();
  {
    std::unique_lock<std::mutex> lock(state.mutex);
    FlushEntry* fresh = entry_of(state, file.id);
    if (fresh != nullptr) fresh->wanted = std::max(fresh->wanted, file.size);
    state.wake.notify_all();
    state.done.wait(lock, [&] {
      FlushEntry* entry = entry_of(state, file.id);
      return entry == nullptr || entry->replacing != Replacing::kWaiting;
    });
  }
  settle_replacement(file);
}

std::atomic<uint64_t> next_id{1};

// ---- holding ---------------------------------------------------------------------

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

int open_for_hold(const std::string& path, HoldOpen open_mode) {
  int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (open_mode == HoldOpen::kCreate ? O_CREAT : 0);
  int descriptor = open(path.c_str(), flags, 0644);
  // Another author's lock on a shared folder may be theirs alone to write,
  // and a journal left in a folder now read-only can still be read: reading
  // is enough to hold either. When even that fails, the first reason stands.
  if (descriptor < 0 && (errno == EACCES || errno == EROFS)) {
    int denied = errno;
    descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0) errno = denied;
  }
  return descriptor;
}

// One try at holding; kFailed with `again` set when the file was replaced
// or removed between the open and the hold.
HoldOutcome try_hold(HeldFile& file, const std::string& path, HoldKind kind, HoldOpen open_mode, bool& again) {
  int descriptor = open_for_hold(path, open_mode);
  if (descriptor < 0) return errno == ENOENT ? HoldOutcome::kMissing : HoldOutcome::kFailed;
  struct stat held {}, named {};
  if (fstat(descriptor, &held) != 0 || !S_ISREG(held.st_mode)) {
    close(descriptor);
    return HoldOutcome::kFailed;
  }
  if (flock(descriptor, (kind == HoldKind::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    bool elsewhere = errno == EWOULDBLOCK;
    close(descriptor);
    return elsewhere ? HoldOutcome::kHeldElsewhere : HoldOutcome::kFailed;
  }
  if (stat(path.c_str(), &named) != 0 || !same_file(held, named)) {
    close(descriptor);
    again = true;
    return HoldOutcome::kFailed;
  }
  if (open_mode == HoldOpen::kCreate && kind == HoldKind::kExclusive && ftruncate(descriptor, 0) != 0) {
    close(descriptor);
    return HoldOutcome::kFailed;
  }
  file = HeldFile{.descriptor = descriptor,
                  .name = path,
                  .size = static_cast<uint64_t>(open_mode == HoldOpen::kCreate ? 0 : held.st_size),
                  .id = next_id++,
                  .failed = false,
                  .fault = HeldFault::kNone,
                  .outgoing = {}};
  if (kind == HoldKind::kShared) file.size = static_cast<uint64_t>(held.st_size);
  return HoldOutcome::kHeld;
}

// Waits for the worker to be done with the file and forgets it there.
void forget_in_worker(const HeldFile& file) {
  FlushWorker& state = worker();
  std::unique_lock<std::mutex> lock(state.mutex);
  state.done.wait(lock, [&] {
    FlushEntry* entry = entry_of(state, file.id);
    return entry == nullptr || !entry->busy;
  });
  auto& entries = state.entries;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->id != file.id) continue;
    if (it->folder >= 0) close(it->folder);
    entries.erase(it);
    break;
  }
}

HeldFault fault_of(int error) {
  switch (error) {
    // EBADF: a file held for reading only, in a folder it cannot be written in.
    case EACCES: case EPERM: case EROFS: case EBADF: return HeldFault::kReadOnly;
    case ENOSPC: case EDQUOT: return HeldFault::kFull;
    default: return HeldFault::kOther;
  }
}

}  // namespace

HoldOutcome hold_file(HeldFile& file, std::string_view name, HoldKind kind, HoldOpen open) {
  std::string path(name);
  HoldOutcome outcome = HoldOutcome::kFailed;
  for (int attempt = 0; attempt < 8; ++attempt) {
    bool again = false;
    errno = 0;
    outcome = try_hold(file, path, kind, open, again);
    if (!again) break;
  }
  if (outcome == HoldOutcome::kFailed) file.fault = fault_of(errno);
  return outcome;
}

bool file_held_elsewhere(std::string_view name) {
  std::string path(name);
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (descriptor < 0) return false;
  bool held = flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(descriptor);
  return held;
}

namespace {

// Waits until the worker has closed every file let go: a file removed frees
// its room on the disk only then, and the room may be what it was removed for.
void wait_let_go_closed() {
  FlushWorker& state = worker();
  std::unique_lock<std::mutex> lock(state.mutex);
  state.done.wait(lock, [&state] {
    return std::none_of(state.entries.begin(), state.entries.end(),
                        [](const FlushEntry& entry) { return entry.close_wanted; });
  });
}

}  // namespace

void release_file(HeldFile& file, Release release) {
  if (file.descriptor < 0) return;
  if (release == Release::kRemove) {
    abandon_replacement(file);
    wait_let_go_closed();
  }
  wait_for_replacement(file);
  forget_in_worker(file);
  bool remove = release == Release::kRemove;
  if (release == Release::kRemoveIfAlone) remove = flock(file.descriptor, LOCK_EX | LOCK_NB) == 0;
  if (remove) unlink(file.name.c_str());
  close(file.descriptor);
  file = HeldFile{};
}

// ---- appending and flushing ---------------------------------------------------------


bool held_append(HeldFile& file, const uint8_t* bytes, size_t count) {
  settle_replacement(file);
  if (file.descriptor < 0 || file.failed) return false;
  if (int error = write_at(file.descriptor, file.size, bytes, count)) {
    file.fault = fault_of(error);
    // What went out of a failed append is cut off again, so the file
    // ends where its last whole append ended.
    [[maybe_unused]] int cut = ftruncate(file.descriptor, static_cast<off_t>(file.size));
    file.failed = true;
    return false;
  }
  file.size += count;
  HeldFile::Outgoing& outgoing = file.outgoing;
  if (outgoing.descriptor >= 0 && !outgoing.failed) {
    outgoing.failed = write_at(outgoing.descriptor, outgoing.size, bytes, count) != 0;
    if (!outgoing.failed) outgoing.size += count;
  }
  return true;
}

bool held_replace(HeldFile& file, std::vector<uint8_t> bytes) {
  settle_replacement(file);
  if (file.descriptor < 0 || file.failed || file.outgoing.descriptor >= 0) return false;
  std::string hidden = replacement_name(file.name);
  HeldFile fresh;
  if (hold_file(fresh, hidden, HoldKind::kExclusive, HoldOpen::kCreate) != HoldOutcome::kHeld) return false;
  // The worker writes the bytes; appends meanwhile go after them.
  fresh.size = bytes.size();
  FlushWorker& state = worker();
  std::lock_guard<std::mutex> lock(state.mutex);
  start_worker(state);
  // The old file is flushed as before until the new one has its name.
  FlushEntry& old_entry = entry_for(state, file.id, file.descriptor, file.name);
  old_entry.wanted = std::max(old_entry.wanted, file.size);
  FlushEntry& new_entry = entry_for(state, fresh.id, fresh.descriptor, file.name);
  new_entry.wanted = fresh.size;
  new_entry.replacing = Replacing::kWaiting;
  new_entry.first_bytes = std::move(bytes);
  new_entry.from = hidden;
  new_entry.to = file.name;
  file.outgoing = {.descriptor = file.descriptor, .size = file.size, .id = file.id, .failed = false};
  file.descriptor = fresh.descriptor;
  file.id = fresh.id;
  file.size = fresh.size;
  state.wake.notify_all();
  return true;
}

std::string replacement_name(std::string_view name) { return std::string(name) + ".new"; }

void remove_replacement_left_behind(std::string_view name) {
  // A program making one this moment, whose file goes before it holds it,
  // finds it gone once held and makes it again.
  std::string left = replacement_name(name);
  if (file_identity(left).exists && !file_held_elsewhere(left)) unlink(left.c_str());
}

bool held_replacing(HeldFile& file) {
  settle_replacement(file);
  return file.outgoing.descriptor >= 0;
}

void held_flush_soon(HeldFile& file) {
  settle_replacement(file);
  if (file.descriptor < 0 || file.failed) return;
  FlushWorker& state = worker();
  std::lock_guard<std::mutex> lock(state.mutex);
  start_worker(state);
  FlushEntry& entry = entry_for(state, file.id, file.descriptor, file.name);
  entry.wanted = std::max(entry.wanted, file.size);
  if (file.outgoing.descriptor >= 0 && !file.outgoing.failed) {
    FlushEntry& old_entry = entry_for(state, file.outgoing.id, file.outgoing.descriptor, file.name);
    old_entry.wanted = std::max(old_entry.wanted, file.outgoing.size);
  }
  state.wake.notify_all();
}

bool held_flushed(const HeldFile& file) {
  FlushWorker& state = worker();
  std::lock_guard<std::mutex> lock(state.mutex);
  FlushEntry* entry = entry_of(state, file.id);
  return entry != nullptr && !entry->failed && entry->flushed >= file.size &&
         (file.outgoing.descriptor < 0 || entry->replacing == Replacing::kDone);
}

void held_flush_wait(HeldFile& file) {
  wait_for_replacement(file);
  held_flush_soon(file);
  FlushWorker& state = worker();
  std::unique_lock<std::mutex> lock(state.mutex);
  state.done.wait(lock, [&] {
    FlushEntry* entry = entry_of(state, file.id);
    return entry == nullptr || entry->failed || entry->flushed >= file.size;
  });
}

uint64_t held_flush_count() {
  FlushWorker& state = worker();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.flushes;
}

// ---- reading -------------------------------------------------------------------

namespace {

constexpr off_t kLongestRead = off_t{1} << 30;

bool read_descriptor(int descriptor, std::vector<uint8_t>& bytes) {
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kLongestRead) return false;
  bytes.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = pread(descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return true;
}

}  // namespace

bool read_whole_file(std::string_view name, std::vector<uint8_t>& bytes) {
  int descriptor = open(std::string(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return false;
  bool ok = read_descriptor(descriptor, bytes);
  close(descriptor);
  return ok;
}

bool read_file_in_pieces(std::string_view name, const std::function<void(const uint8_t*, size_t)>& each) {
  int descriptor = open(std::string(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return false;
  struct stat info {};
  bool ok = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
  constexpr size_t kPiece = 64 * 1024;
  std::vector<uint8_t> piece(ok ? kPiece : 0);
  while (ok) {
    ssize_t got = ::read(descriptor, piece.data(), piece.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    each(piece.data(), static_cast<size_t>(got));
  }
  close(descriptor);
  return ok;
}

bool read_held_file(const HeldFile& file, std::vector<uint8_t>& bytes) {
  return file.descriptor >= 0 && read_descriptor(file.descriptor, bytes);
}

// ---- file identity ---------------------------------------------------------------

FileIdentity file_identity(std::string_view name) {
  struct stat info {};
  if (stat(std::string(name).c_str(), &info) != 0) return {};
  return {.exists = true,
          .size = static_cast<uint64_t>(info.st_size),
          .modified_ns = static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
          .device = static_cast<uint64_t>(info.st_dev),
          .inode = static_cast<uint64_t>(info.st_ino)};
}
