// Sections: the flushing worker; holding; appending and flushing; reading;
// file identity.
#include "platform/held_file.h"

#include "platform/quiet_thread.h"

#include <fcntl.h>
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

// One held file the worker flushes: what was asked for and what is done.
struct FlushEntry {
  uint64_t id = 0;
  int descriptor = -1;
  int folder = -1;        // the folder, flushed once so a new file's name lasts too
  uint64_t wanted = 0;    // bytes to be on disk
  uint64_t flushed = 0;   // bytes known to be on disk
  bool busy = false;      // the worker is flushing it now
  bool failed = false;    // a flush failed: nothing more is asked of it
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
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

FlushEntry* next_wanted(FlushWorker& state) {
  for (FlushEntry& entry : state.entries) {
    if (!entry.failed && !entry.busy && entry.wanted > entry.flushed) return &entry;
  }
  return nullptr;
}

// Flushes one entry with the lock let go meanwhile.
void flush_entry(FlushWorker& state, std::unique_lock<std::mutex>& lock, FlushEntry& chosen) {
  chosen.busy = true;
  uint64_t id = chosen.id, target = chosen.wanted;
  int descriptor = chosen.descriptor, folder = std::exchange(chosen.folder, -1);
  lock.unlock();
  bool ok = fdatasync(descriptor) == 0;
  if (folder >= 0) {
    ok = fsync(folder) == 0 && ok;
    close(folder);
  }
  lock.lock();
  ++state.flushes;
  state.last_flush = Clock::now();
  // The vector may have grown meanwhile: the entry is found again by its id.
  if (FlushEntry* entry = entry_of(state, id)) {
    entry->busy = false;
    if (ok) entry->flushed = std::max(entry->flushed, target);
    entry->failed = !ok;
  }
  state.done.notify_all();
}

// Sleeps until something is to be flushed, so an editor whose journal is on
// disk has no thread waking it; flushes no more often than the pause.
void worker_loop() {
  FlushWorker& state = worker();
  std::unique_lock<std::mutex> lock(state.mutex);
  for (;;) {
    state.wake.wait(lock, [&state] { return next_wanted(state) != nullptr; });
    auto due = state.last_flush + std::chrono::milliseconds(kHeldFlushPauseMs);
    if (Clock::now() < due) {
      state.wake.wait_until(lock, due);
      continue;
    }
    if (FlushEntry* chosen = next_wanted(state)) flush_entry(state, lock, *chosen);
  }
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
                  .failed = false};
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

void release_file(HeldFile& file, Release release) {
  if (file.descriptor < 0) return;
  forget_in_worker(file);
  bool remove = release == Release::kRemove;
  if (release == Release::kRemoveIfAlone) remove = flock(file.descriptor, LOCK_EX | LOCK_NB) == 0;
  if (remove) unlink(file.name.c_str());
  close(file.descriptor);
  file = HeldFile{};
}

// ---- appending and flushing ---------------------------------------------------------

bool held_append(HeldFile& file, const uint8_t* bytes, size_t count) {
  if (file.descriptor < 0 || file.failed) return false;
  size_t done = 0;
  while (done < count) {
    ssize_t wrote = pwrite(file.descriptor, bytes + done, count - done, static_cast<off_t>(file.size + done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      file.fault = fault_of(wrote < 0 ? errno : ENOSPC);
      // What went out of a failed append is cut off again, so the file
      // ends where its last whole append ended.
      [[maybe_unused]] int cut = ftruncate(file.descriptor, static_cast<off_t>(file.size));
      file.failed = true;
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  file.size += count;
  return true;
}

bool held_replace(HeldFile& file, const std::vector<uint8_t>& bytes) {
  if (file.descriptor < 0) return false;
  std::string hidden = file.name + ".new";
  HeldFile fresh;
  if (hold_file(fresh, hidden, HoldKind::kExclusive, HoldOpen::kCreate) != HoldOutcome::kHeld) return false;
  bool ok = held_append(fresh, bytes.data(), bytes.size()) && fdatasync(fresh.descriptor) == 0 &&
            rename(hidden.c_str(), file.name.c_str()) == 0;
  if (!ok) {
    release_file(fresh, Release::kRemove);
    return false;
  }
  size_t slash = file.name.rfind('/');
  std::string folder = slash == std::string::npos ? "." : file.name.substr(0, slash + 1);
  int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
  fresh.name = file.name;
  // The old file has no name any more: letting it go removes nothing.
  release_file(file, Release::kKeep);
  file = fresh;
  return true;
}

void held_flush_soon(const HeldFile& file) {
  if (file.descriptor < 0 || file.failed) return;
  FlushWorker& state = worker();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.started) {
    // The worker takes no signal: one it took would never reach the main
    // flow, which rescues the world on a request to end.
    start_quiet_thread(worker_loop).detach();
    state.started = true;
  }
  FlushEntry* entry = entry_of(state, file.id);
  if (entry == nullptr) {
    size_t slash = file.name.rfind('/');
    std::string folder = slash == std::string::npos ? "." : file.name.substr(0, slash + 1);
    int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    state.entries.push_back({.id = file.id, .descriptor = file.descriptor, .folder = directory});
    entry = &state.entries.back();
  }
  entry->wanted = std::max(entry->wanted, file.size);
  state.wake.notify_all();
}

bool held_flushed(const HeldFile& file) {
  FlushWorker& state = worker();
  std::lock_guard<std::mutex> lock(state.mutex);
  FlushEntry* entry = entry_of(state, file.id);
  return entry != nullptr && !entry->failed && entry->flushed >= file.size;
}

void held_flush_wait(const HeldFile& file) {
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
