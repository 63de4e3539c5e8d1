/*
 * Supports running outside programs on files of their own: it quotes words for a shell command
 * line, passes the command to the backend, and makes and empties the temporary folder. No state is
 * kept here; the folder's path, returned to the caller, is what removal later needs.
 */
#include "platform/handover.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>

std::string environment_setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Single quotes keep everything as it stands but a single quote itself,
// which closes the quote, is given escaped and opens it again.
std::string shell_quoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // For example, it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

ProgramEnd run_handing_over(const std::string& command) { return backend->hand_over(command); }

std::string make_private_folder() {
  std::string base = environment_setting("TMPDIR");
  if (base.empty()) base = "/tmp";
  std::string pattern = base + "/myr-XXXXXX";
  // mkdtemp makes the folder with mode 0700.
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

void remove_private_folder(const std::string& folder) {
  // An empty path, as a failed make_private_folder returns, would otherwise turn into the root
  // folder "/" in the unlink paths below.
  if (folder.empty()) return;
  if (DIR* listing = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(listing)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(listing);
  }
  ::rmdir(folder.c_str());
}

std::string full_path(std::string_view name) {
  if (!name.empty() && name.front() == '/') return std::string(name);
  char* here = ::getcwd(nullptr, 0);
  std::string path = here == nullptr ? std::string(".") : std::string(here);
  std::free(here);
  return path + "/" + std::string(name);
}
