// Sections: result code and error numbers; names; byte files.
// Text files, the directory search and the printer live beside this file.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files_internal.h"

uint16_t io_result = 0;

uint16_t take_io_result() {
  uint16_t result = io_result;
  io_result = 0;
  return result;
}

// ---- result code and error numbers -------------------------------------------

namespace {

int failing_writes = 0;
int writes_before_failing = 0;

}  // namespace

namespace files_internal {

bool blocked() { return io_result != 0; }

void fail(uint16_t number) {
  if (io_result == 0) io_result = number;
}

void fail_errno(int error, uint16_t otherwise) {
  switch (error) {
    case ENOENT: fail(kIoFileNotFound); break;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: fail(kIoPathNotFound); break;
    case EMFILE: case ENFILE: fail(kIoTooManyOpenFiles); break;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: fail(kIoAccessDenied); break;
    case EBADF: fail(kIoInvalidHandle); break;
    default: fail(otherwise); break;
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

// The directory entry whose name equals `name` without regard to case.
std::string find_in_any_case(std::string_view name) {
  DIR* directory = opendir(".");
  if (directory == nullptr) return std::string(name);
  std::string found(name);
  while (dirent* entry = readdir(directory)) {
    if (same_name_ignoring_case(entry->d_name, name)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(directory);
  return found;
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

bool is_directory(int descriptor) {
  struct stat info;
  return fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode);
}

// The mode a new file gets: the replaced file's, or what the umask allows.
mode_t mode_for(const std::string& target) {
  struct stat info;
  if (stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool create_in_place(ByteFile& file, const std::string& target, bool exclusive = false) {
  int flags = exclusive ? O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC : O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  int descriptor = open(target.c_str(), flags, 0666);
  if (descriptor < 0) {
    if (errno == EEXIST) fail(kIoFileExists);
    fail_errno(errno, kIoWriteFailed);
    return false;
  }
  file.descriptor = descriptor;
  return true;
}

// Opens a hidden temporary file beside the target. A read-only target or a
// directory of that name is refused as creating over it would be.
bool create_safely(ByteFile& file, const std::string& target) {
  struct stat info;
  if (stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode) || access(target.c_str(), W_OK) != 0) {
      fail(kIoAccessDenied);
      return false;
    }
  }
  std::string temporary = "." + target + ".XXXXXX";
  int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) {
    fail_errno(errno, kIoWriteFailed);
    return false;
  }
  fchmod(descriptor, mode_for(target));
  fcntl(descriptor, F_SETFD, FD_CLOEXEC);
  file.descriptor = descriptor;
  file.temporary = temporary;
  return true;
}

// Makes a rename in the current directory last through a power cut.
void sync_directory() {
  int descriptor = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

// Flushes, closes and renames a safely created file over its target.
bool commit(ByteFile& file) {
  bool ok = fsync(file.descriptor) == 0;
  if (!ok) fail_errno(errno, kIoWriteFailed);
  if (close(file.descriptor) != 0 && ok) {
    fail_errno(errno, kIoWriteFailed);
    ok = false;
  }
  if (ok && rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    fail_errno(errno, kIoWriteFailed);
    ok = false;
  }
  if (ok) sync_directory();
  return ok;
}

}  // namespace

bool file_open_read(ByteFile& file, std::string_view name) {
  file = ByteFile{};
  std::string resolved;
  if (blocked() || !resolve_or_fail(name, resolved)) return false;
  int descriptor = open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    fail_errno(errno, kIoFileNotFound);
    return false;
  }
  if (is_directory(descriptor)) {
    close(descriptor);
    fail(kIoAccessDenied);
    return false;
  }
  file.descriptor = descriptor;
  return true;
}

bool file_create(ByteFile& file, std::string_view name, ReplaceMode mode) {
  file = ByteFile{};
  std::string resolved;
  if (blocked() || !resolve_or_fail(name, resolved)) return false;
  file.mode = mode;
  file.target = resolved;
  if (mode == ReplaceMode::kNever) {
    // The name in another letter case is the same file to the author.
    if (exists(resolved)) {
      fail(kIoFileExists);
      return false;
    }
    return create_in_place(file, resolved, true);
  }
  return mode == ReplaceMode::kSafely ? create_safely(file, resolved) : create_in_place(file, resolved);
}

uint32_t file_read(ByteFile& file, uint8_t* out, uint32_t n) {
  if (blocked()) return 0;
  if (file.descriptor < 0) {
    fail(kIoInvalidHandle);
    return 0;
  }
  uint32_t done = 0;
  while (done < n) {
    ssize_t got = read(file.descriptor, out + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      fail_errno(errno, kIoReadPastEnd);
      break;
    }
    if (got == 0) break;
    done += static_cast<uint32_t>(got);
  }
  return done;
}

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
  if (file.mode == ReplaceMode::kSafely) {
    // An unread failure or a failed write means the new content is not
    // whole: the old file must stay.
    bool whole = !file.write_failed && !blocked();
    if (!whole) close(file.descriptor);
    if (!whole || !commit(file)) unlink(file.temporary.c_str());
  } else if (close(file.descriptor) != 0) {
    fail_errno(errno, kIoWriteFailed);
  }
  file = ByteFile{};
}

void file_discard(ByteFile& file) {
  if (file.descriptor < 0) return;
  close(file.descriptor);
  unlink(file.mode == ReplaceMode::kSafely ? file.temporary.c_str() : file.target.c_str());
  file = ByteFile{};
}

bool file_delete(std::string_view name) {
  std::string resolved;
  if (blocked() || !resolve_or_fail(name, resolved)) return false;
  if (unlink(resolved.c_str()) != 0) {
    fail_errno(errno, kIoFileNotFound);
    return false;
  }
  return true;
}
