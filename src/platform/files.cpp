// Sections: result code and error numbers; names; byte files.
// Text files, the directory search and the printer live beside this file.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files_internal.h"

uint16_t io_result = 0;
int io_system_error = 0;

uint16_t take_io_result() {
  uint16_t result = io_result;
  io_result = 0;
  return result;
}

// ---- result code and error numbers -------------------------------------------

namespace {

int failing_writes = 0;
int writes_before_failing = 0;
std::atomic<int> open_for_writing{0};

}  // namespace

namespace files_internal {

bool blocked() { return io_result != 0; }

void fail(uint16_t number, int system_error) {
  if (io_result != 0) return;
  io_result = number;
  io_system_error = system_error;
}

void fail_errno(int error, uint16_t otherwise) {
  switch (error) {
    case ENOENT: fail(kIoFileNotFound, error); break;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: fail(kIoPathNotFound, error); break;
    case EMFILE: case ENFILE: fail(kIoTooManyOpenFiles, error); break;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: fail(kIoAccessDenied, error); break;
    case EBADF: fail(kIoInvalidHandle, error); break;
    default: fail(otherwise, error); break;
  }
}

bool take_injected_write_failure() {
  if (failing_writes <= 0) return false;
  if (writes_before_failing > 0) {
    --writes_before_failing;
    return false;
  }
  --failing_writes;
  return true;
}

bool is_temporary_name(std::string_view name) {
  constexpr size_t kRandomLength = 6;  // what mkstemp puts in place of the X's
  if (name.size() < 3 + kRandomLength || name[0] != '.' || name[name.size() - kRandomLength - 1] != '.') return false;
  for (char c : name.substr(name.size() - kRandomLength)) {
    bool letter_or_digit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter_or_digit) return false;
  }
  return true;
}

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace files_internal

using namespace files_internal;

void files_fail_next_writes(int count, int after) {
  failing_writes = count;
  writes_before_failing = after;
}

// The system error a failure the file services decide themselves stands for.
struct OwnFailure {
  uint16_t number;
  int system_error;
};
constexpr OwnFailure kOwnFailures[] = {
    {.number = kIoFileNotFound, .system_error = ENOENT},
    {.number = kIoPathNotFound, .system_error = ENOENT},  // a name outside the directory
    {.number = kIoTooManyOpenFiles, .system_error = EMFILE},
    {.number = kIoAccessDenied, .system_error = EACCES},  // a folder, a read-only file
    {.number = kIoInvalidHandle, .system_error = EBADF},
    {.number = kIoWriteFailed, .system_error = ENOSPC},   // a write cut short: the disk is full
    {.number = kIoFileExists, .system_error = EEXIST},
};

std::string io_error_text(uint16_t number) {
  if (io_system_error != 0) return std::strerror(io_system_error);
  if (number == kIoReadPastEnd) return "the file ends too soon";
  for (const OwnFailure& own : kOwnFailures) {
    if (own.number == number) return std::strerror(own.system_error);
  }
  return "error " + std::to_string(number);
}

// ---- names ---------------------------------------------------------------------

namespace {

// The author types names; none of them may reach outside the current
// directory, so a path separator or a parent reference is refused outright.
bool name_allowed(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool exists(const std::string& name) {
  struct stat info;
  return lstat(name.c_str(), &info) == 0;
}

// The directory entry whose name equals `name` without regard to case. Of
// several such (town.myr beside TOWN.MYR), the first in byte order, so the
// same name always finds the same file whatever order the folder keeps.
std::string find_in_any_case(std::string_view name) {
  DIR* directory = opendir(".");
  if (directory == nullptr) return std::string(name);
  std::string found;
  while (dirent* entry = readdir(directory)) {
    if (same_name_ignoring_case(entry->d_name, name) && (found.empty() || entry->d_name < found)) {
      found = entry->d_name;
    }
  }
  closedir(directory);
  return found.empty() ? std::string(name) : found;
}

}  // namespace

std::string resolve_file_name(std::string_view name) {
  if (!name_allowed(name)) return {};
  std::string exact(name);
  if (exists(exact)) return exact;
  return find_in_any_case(name);
}

// ---- byte files ------------------------------------------------------------------

namespace {

// Resolves the name or fails with kIoPathNotFound.
bool resolve_or_fail(std::string_view name, std::string& resolved) {
  resolved = resolve_file_name(name);
  if (resolved.empty()) fail(kIoPathNotFound);
  return !resolved.empty();
}

// Every open is non-blocking, so a pipe or a device never holds the program:
// such a file is refused once open, as only regular files hold a world or a text.
int open_without_waiting(const std::string& path, int flags) {
  return open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
}

// Keeps the descriptor when it is a regular file; otherwise closes it and
// fails (a folder or a pipe cannot be a world, a board or a text).
bool keep_if_regular(int descriptor) {
  struct stat info;
  if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) {
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return true;
  }
  close(descriptor);
  fail(kIoAccessDenied);
  return false;
}

bool open_regular_for_reading(ByteFile& file, const std::string& path) {
  int descriptor = open_without_waiting(path, O_RDONLY);
  if (descriptor < 0) {
    fail_errno(errno, kIoFileNotFound);
    return false;
  }
  if (!keep_if_regular(descriptor)) return false;
  file.descriptor = descriptor;
  return true;
}

// What is there under a name: nothing, a regular file, or something else.
enum class Existing : uint8_t { kNothing, kRegular, kOther };
Existing existing_kind(const std::string& path, struct stat& info) {
  if (stat(path.c_str(), &info) != 0) return Existing::kNothing;
  return S_ISREG(info.st_mode) ? Existing::kRegular : Existing::kOther;
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a name leads to: symbolic links are followed to the name they
// finally give, which need not exist yet. A loop of links is left as it is,
// for the open to refuse.
std::string followed_links(const std::string& name) {
  constexpr int kMostLinks = 40;
  std::string path = name;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
    ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<size_t>(length) >= link.size()) return path;
    link.resize(static_cast<size_t>(length));
    path = link.front() == '/' ? link : folder_of(path) + link;
  }
  return name;
}

// Opens the file for writing with `flags` added to O_WRONLY | O_CREAT; only
// a regular file is kept.
bool open_for_writing_with(ByteFile& file, const std::string& target, int flags) {
  int descriptor = open_without_waiting(target, O_WRONLY | O_CREAT | flags);
  if (descriptor < 0) {
    fail_errno(errno, kIoWriteFailed);
    return false;
  }
  if (!keep_if_regular(descriptor)) return false;
  file.descriptor = descriptor;
  return true;
}

bool create_in_place(ByteFile& file, const std::string& target) {
  struct stat info;
  if (existing_kind(target, info) == Existing::kOther) {
    fail(kIoAccessDenied);
    return false;
  }
  return open_for_writing_with(file, target, O_TRUNC);
}

// The new file takes the old one's owner and group, then its mode, which a
// change of owner may have cut. False when the owner or group could not be
// given (only root may give a file away).
bool take_ownership_and_mode(int descriptor, const struct stat& old) {
  bool owned = fchown(descriptor, old.st_uid, old.st_gid) == 0;
  fchmod(descriptor, old.st_mode & 07777);
  return owned;
}

void give_new_mode(int descriptor) {
  mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
}

// A folder that takes no new file, around a file the author may write: the
// new contents are held in memory and copied into the file at close.
bool create_in_memory(ByteFile& file) {
  int descriptor = memfd_create("myr-save", MFD_CLOEXEC);
  if (descriptor < 0) {
    fail_errno(errno, kIoWriteFailed);
    return false;
  }
  file.descriptor = descriptor;
  file.write_back = true;
  return true;
}

constexpr const char kTemporarySuffix[] = ".XXXXXX";
constexpr size_t kTemporarySuffixLength = sizeof kTemporarySuffix - 1;

// True for ".BASE.XXXXXX", the name a file written beside BASE has.
bool is_temporary_of(std::string_view name, std::string_view base) {
  if (name.size() != 1 + base.size() + kTemporarySuffixLength || !is_temporary_name(name)) return false;
  return name.substr(1, base.size()) == base;
}

// Removes what earlier writes beside `base` in `folder` left when they were
// killed. A file being written holds a lock on itself, so the one another
// program is writing right now is never taken.
void remove_leftovers_of(const std::string& folder, const std::string& base) {
  DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
  if (directory == nullptr) return;
  while (dirent* entry = readdir(directory)) {
    if (!is_temporary_of(entry->d_name, base)) continue;
    std::string path = folder + entry->d_name;
    int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) continue;
    struct stat info;
    if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
      unlink(path.c_str());
    }
    close(descriptor);
  }
  closedir(directory);
}

// Opens a hidden temporary file beside the target (the file a link names).
// A read-only target, or one that is no regular file, is refused as creating
// over it would be.
bool create_safely(ByteFile& file, const std::string& name) {
  file.target = followed_links(name);
  struct stat info;
  Existing existing = existing_kind(file.target, info);
  if (existing == Existing::kOther || (existing == Existing::kRegular && access(file.target.c_str(), W_OK) != 0)) {
    fail(kIoAccessDenied);
    return false;
  }
  std::string folder = folder_of(file.target);
  std::string base = file.target.substr(folder.size());
  remove_leftovers_of(folder, base);
  std::string temporary = folder + "." + base + kTemporarySuffix;
  int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) {
    bool folder_refuses = errno == EACCES || errno == EPERM;
    if (folder_refuses && existing == Existing::kRegular) return create_in_memory(file);
    fail_errno(errno, kIoWriteFailed);
    return false;
  }
  // The lock tells a later clean-up that this file is still being written.
  flock(descriptor, LOCK_EX | LOCK_NB);
  if (existing == Existing::kRegular) {
    // Renaming over a file with other names would part it from them, and
    // over one whose owner or group the new file cannot take would give
    // the file away: both are written back into the file itself.
    bool owned = take_ownership_and_mode(descriptor, info);
    file.write_back = info.st_nlink > 1 || !owned;
  } else {
    give_new_mode(descriptor);
  }
  fcntl(descriptor, F_SETFD, FD_CLOEXEC);
  file.descriptor = descriptor;
  file.temporary = temporary;
  return true;
}

// Makes a rename in the folder last through a power cut.
void sync_folder(const std::string& folder) {
  int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

// Copies all of `from` into `to`; false on the first failure.
bool copy_contents(int from, int to) {
  if (lseek(from, 0, SEEK_SET) != 0) return false;
  uint8_t chunk[65536];
  for (;;) {
    ssize_t got = read(from, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(to, chunk + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        errno = put < 0 ? errno : ENOSPC;
        return false;
      }
      done += put;
    }
  }
}

// Writes the finished contents into the target itself and flushes it. Only
// once the target has been truncated can a failure cost it: then the
// temporary, which holds the whole new contents, is kept.
bool write_back_into_target(ByteFile& file, bool& keep_temporary) {
  int target = open_without_waiting(file.target, O_WRONLY | O_TRUNC);
  if (target < 0) {
    fail_errno(errno, kIoWriteFailed);
    return false;
  }
  keep_temporary = true;
  bool ok = copy_contents(file.descriptor, target) && fsync(target) == 0;
  if (!ok) fail_errno(errno, kIoWriteFailed);
  if (close(target) != 0 && ok) {
    fail_errno(errno, kIoWriteFailed);
    ok = false;
  }
  keep_temporary = !ok;
  return ok;
}

// Gives the temporary file the name only if no file has it, in one step
// where the file system allows it; a file system without that step gets a
// hard link, and one without hard links a look just before the rename.
bool place_without_replacing(const std::string& temporary, const std::string& target) {
  if (resolve_file_name(target) != target || exists(target)) {
    errno = EEXIST;
    return false;
  }
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(temporary.c_str(), target.c_str()) == 0) {
    unlink(temporary.c_str());
    return true;
  }
  if (errno != EPERM && errno != ENOTSUP) return false;
  return rename(temporary.c_str(), target.c_str()) == 0;
}

// Renames the temporary file to its target: over the old file, or, for a
// file that must not replace one, only under a name no file has.
bool place(const ByteFile& file) {
  if (file.mode == ReplaceMode::kNever) return place_without_replacing(file.temporary, file.target);
  return rename(file.temporary.c_str(), file.target.c_str()) == 0;
}

// Flushes a safely created file and puts it in the target's place: renamed
// over it, or written into it. Always closes the file; removes the
// temporary unless it holds the only whole copy of the new contents.
void commit(ByteFile& file) {
  bool ok = fsync(file.descriptor) == 0;
  if (!ok) fail_errno(errno, kIoWriteFailed);
  bool keep_temporary = false;
  if (ok && file.write_back) ok = write_back_into_target(file, keep_temporary);
  if (close(file.descriptor) != 0 && ok) {
    fail_errno(errno, kIoWriteFailed);
    ok = false;
  }
  if (file.temporary.empty()) return;
  if (ok && !file.write_back && !place(file)) {
    if (errno == EEXIST) fail(kIoFileExists);
    fail_errno(errno, kIoWriteFailed);
    ok = false;
  }
  if (ok && !file.write_back) {
    sync_folder(folder_of(file.target));
  } else if (!keep_temporary) {
    unlink(file.temporary.c_str());
  }
}

// Counts the file among those being written until it is closed.
bool count_writing(ByteFile& file, bool created) {
  if (created) {
    file.writing = true;
    open_for_writing.fetch_add(1);
  }
  return created;
}

void release(ByteFile& file) {
  if (file.writing) open_for_writing.fetch_sub(1);
  file = ByteFile{};
}

}  // namespace

bool file_open_read(ByteFile& file, std::string_view name) {
  file = ByteFile{};
  std::string resolved;
  if (blocked() || !resolve_or_fail(name, resolved)) return false;
  return open_regular_for_reading(file, resolved);
}

bool file_open_read_path(ByteFile& file, const std::string& path) {
  file = ByteFile{};
  if (blocked()) return false;
  return open_regular_for_reading(file, path);
}

bool file_create(ByteFile& file, std::string_view name, ReplaceMode mode) {
  file = ByteFile{};
  std::string resolved;
  if (blocked() || !resolve_or_fail(name, resolved)) return false;
  file.mode = mode;
  file.target = resolved;
  // The name in another letter case is the same file to the author.
  if (mode == ReplaceMode::kNever && exists(resolved)) {
    fail(kIoFileExists);
    return false;
  }
  return count_writing(file, mode == ReplaceMode::kInPlace ? create_in_place(file, resolved)
                                                           : create_safely(file, resolved));
}

bool file_create_path(ByteFile& file, const std::string& path) {
  file = ByteFile{};
  if (blocked()) return false;
  file.target = path;
  return count_writing(file, open_for_writing_with(file, path, O_EXCL));
}

namespace {

// Takes `done` bytes off the front of a scatter-gather list from entry
// `first` on, as a short read or write leaves them.
void take_off_front(iovec* list, int count, size_t done, int& first) {
  while (first < count && done >= list[first].iov_len) done -= list[first++].iov_len;
  if (first < count) {
    list[first].iov_base = static_cast<uint8_t*>(list[first].iov_base) + done;
    list[first].iov_len -= done;
  }
}

// The pieces as the system's scatter-gather list, empty ones left out.
struct PieceList {
  static constexpr int kMostPieces = 4;
  iovec list[kMostPieces]{};
  int count = 0;
  explicit PieceList(std::initializer_list<FilePiece> pieces) {
    assert(pieces.size() <= kMostPieces && "a read takes at most four pieces");
    for (const FilePiece& piece : pieces) {
      if (piece.size != 0 && count < kMostPieces) list[count++] = {piece.bytes, piece.size};
    }
  }
};

}  // namespace

uint32_t file_read_pieces(ByteFile& file, std::initializer_list<FilePiece> pieces) {
  if (blocked()) return 0;
  if (file.descriptor < 0) {
    fail(kIoInvalidHandle);
    return 0;
  }
  PieceList io(pieces);
  uint32_t done = 0;
  for (int first = 0; first < io.count;) {
    ssize_t got = readv(file.descriptor, io.list + first, io.count - first);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      fail_errno(errno, kIoReadPastEnd);
      break;
    }
    if (got == 0) break;
    done += static_cast<uint32_t>(got);
    take_off_front(io.list, io.count, static_cast<size_t>(got), first);
  }
  return done;
}

uint32_t file_read(ByteFile& file, uint8_t* out, uint32_t n) { return file_read_pieces(file, {{out, n}}); }

bool file_read_block(ByteFile& file, uint8_t* out, uint32_t n) {
  if (file_read(file, out, n) == n) return true;
  fail(kIoReadPastEnd);
  return false;
}

bool file_write(ByteFile& file, const uint8_t* bytes, uint32_t n) {
  if (blocked()) return false;
  if (file.descriptor < 0) {
    fail(kIoInvalidHandle);
    return false;
  }
  if (take_injected_write_failure()) {
    file.write_failed = true;
    fail(kIoWriteFailed);
    return false;
  }
  uint32_t done = 0;
  while (done < n) {
    ssize_t put = write(file.descriptor, bytes + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      file.write_failed = true;
      fail_errno(put < 0 ? errno : ENOSPC, kIoWriteFailed);
      return false;
    }
    done += static_cast<uint32_t>(put);
  }
  return true;
}

namespace {

// Writes the system's list whole, going on after a short write from where
// it stopped. False, with the failure recorded, when a write fails.
bool write_list(ByteFile& file, iovec* list, int count) {
  for (int first = 0; first < count;) {
    ssize_t put = writev(file.descriptor, list + first, std::min(count - first, IOV_MAX));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      file.write_failed = true;
      fail_errno(put < 0 ? errno : ENOSPC, kIoWriteFailed);
      return false;
    }
    take_off_front(list, count, static_cast<size_t>(put), first);
  }
  return true;
}

}  // namespace

bool file_write_pieces(ByteFile& file, const FileOutPiece* pieces, size_t count) {
  if (blocked()) return false;
  if (file.descriptor < 0) {
    fail(kIoInvalidHandle);
    return false;
  }
  std::vector<iovec> list;
  list.reserve(count);
  bool injected = false;
  for (size_t i = 0; i < count && !injected; ++i) {
    injected = take_injected_write_failure();
    if (!injected && pieces[i].size != 0) list.push_back({const_cast<uint8_t*>(pieces[i].bytes), pieces[i].size});
  }
  // The stretches before an injected failure go out, as separate writes
  // would have sent them.
  if (!write_list(file, list.data(), static_cast<int>(list.size()))) return false;
  if (injected) {
    file.write_failed = true;
    fail(kIoWriteFailed);
    return false;
  }
  return true;
}

uint32_t file_size(ByteFile& file) {
  struct stat info;
  if (blocked()) return 0;
  if (file.descriptor < 0 || fstat(file.descriptor, &info) != 0) {
    fail(kIoInvalidHandle);
    return 0;
  }
  return info.st_size > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(info.st_size);
}

uint32_t file_position(ByteFile& file) {
  if (blocked()) return 0;
  off_t position = file.descriptor < 0 ? -1 : lseek(file.descriptor, 0, SEEK_CUR);
  if (position < 0) {
    fail(kIoInvalidHandle);
    return 0;
  }
  return position > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(position);
}

bool file_seek(ByteFile& file, uint32_t offset) {
  if (blocked()) return false;
  if (file.descriptor < 0 || lseek(file.descriptor, static_cast<off_t>(offset), SEEK_SET) < 0) {
    fail(kIoInvalidHandle);
    return false;
  }
  return true;
}

void file_close(ByteFile& file) {
  if (file.descriptor < 0) return;
  if (file.mode != ReplaceMode::kInPlace && file.writing) {
    // An unread failure or a failed write means the new content is not
    // whole: the old file must stay.
    if (!file.write_failed && !blocked()) {
      commit(file);
    } else {
      close(file.descriptor);
      if (!file.temporary.empty()) unlink(file.temporary.c_str());
    }
  } else if (close(file.descriptor) != 0) {
    fail_errno(errno, kIoWriteFailed);
  }
  release(file);
}

void file_discard(ByteFile& file) {
  if (file.descriptor < 0) return;
  close(file.descriptor);
  const std::string& written = file.mode == ReplaceMode::kInPlace ? file.target : file.temporary;
  if (!written.empty()) unlink(written.c_str());
  release(file);
}

bool files_writing() { return open_for_writing.load() > 0; }

bool file_delete(std::string_view name) {
  std::string resolved;
  if (blocked() || !resolve_or_fail(name, resolved)) return false;
  if (unlink(resolved.c_str()) != 0) {
    fail_errno(errno, kIoFileNotFound);
    return false;
  }
  return true;
}
