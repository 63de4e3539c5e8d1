// The directory search: "*" plus an extension over the current directory.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/files_internal.h"

using namespace files_internal;

namespace {

// True when the name matches the pattern: "*", "*.*", or "*" plus an
// extension that the name ends with (in any case) after a non-empty base.
bool matches(std::string_view name, std::string_view pattern) {
  // Temporary names are dropped ahead of the pattern tests, so even "*" does not list a file still
  // being written.
  if (name == "." || name == ".." || is_temporary_name(name)) return false;
  if (pattern == "*" || pattern == "*.*") return true;
  if (pattern.empty() || pattern[0] != '*') return same_name_ignoring_case(name, pattern);
  std::string_view extension = pattern.substr(1);
  // The base must hold at least one character: for "*.MYR", ".myr" (4 characters against 4) is
  // refused, while "a.myr" (5) goes on to the comparison.
  if (name.size() <= extension.size()) return false;
  return same_name_ignoring_case(name.substr(name.size() - extension.size()), extension);
}

uint8_t attributes_of(const char* name) {
  uint8_t attributes = name[0] == '.' ? kAttributeHidden : 0;
  struct stat info;
  // stat follows symbolic links, so a link whose target is gone fails here and is marked as not a
  // plain file.
  if (stat(name, &info) != 0) return attributes | kAttributeSystem;
  if (S_ISDIR(info.st_mode)) return attributes | kAttributeDirectory;
  if (!S_ISREG(info.st_mode)) attributes |= kAttributeSystem;
  if ((info.st_mode & S_IWUSR) == 0) attributes |= kAttributeReadOnly;
  return attributes;
}

std::string folded(std::string_view name) {
  std::string result(name);
  // The cast to unsigned char matters: toupper is undefined for the negative values that bytes
  // above 127 can have as plain char.
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

// Reads the whole directory and every match's attributes up front; find_next then only walks the
// sorted list, so files created later do not appear in a running search.
bool find_first(DirectorySearch& search, std::string_view pattern, FoundFile& found) {
  // Cleared before the blocked check, so a refused search leaves no old matches for find_next to
  // hand out.
  search = DirectorySearch{};
  if (blocked()) return false;
  DIR* directory = opendir(".");
  if (directory == nullptr) return false;
  while (dirent* entry = readdir(directory)) {
    if (matches(entry->d_name, pattern)) search.matches.push_back({entry->d_name, attributes_of(entry->d_name)});
  }
  closedir(directory);
  // The disk's own order means nothing to an author; names in order do.
  std::sort(search.matches.begin(), search.matches.end(), [](const FoundFile& a, const FoundFile& b) {
    std::string fa = folded(a.name), fb = folded(b.name);
    // Names differing only in case fold alike, so the stored bytes decide: "A.MYR" comes before
    // "a.myr" whatever order the disk gave.
    return fa != fb ? fa < fb : a.name < b.name;
  });
  return find_next(search, found);
}

bool find_next(DirectorySearch& search, FoundFile& found) {
  if (search.next >= search.matches.size()) return false;
  found = search.matches[search.next++];
  return true;
}

bool change_directory(std::string_view path) {
  if (blocked()) return false;
  // The copy supplies the closing NUL that chdir needs and a string_view need not have.
  if (::chdir(std::string(path).c_str()) == 0) return true;
  if (errno == ENOENT) {
    fail(kIoPathNotFound);
  } else {
    fail_errno(errno, kIoPathNotFound);
  }
  return false;
}

// An open descriptor, unlike a saved path, still leads back after the folder is renamed or
// deleted; O_CLOEXEC keeps it out of programs executed meanwhile.
KeptDirectory::KeptDirectory() : descriptor_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

KeptDirectory::~KeptDirectory() {
  if (descriptor_ < 0) return;
  [[maybe_unused]] int back = ::fchdir(descriptor_);
  ::close(descriptor_);
}

std::string home_folder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

std::vector<std::string> fallback_folders() {
  const char* temporary = std::getenv("TMPDIR");
  std::vector<std::string> folders;
  for (std::string folder : {home_folder(), std::string(temporary && *temporary ? temporary : "/tmp")}) {
    // Relative folders are skipped, since they would depend on the very directory that failed.
    if (folder.empty() || folder[0] != '/') continue;
    // With HOME=/tmp and TMPDIR unset, both candidates are "/tmp" and the list holds it once.
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  return folders;
}
