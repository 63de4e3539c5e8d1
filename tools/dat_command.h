#pragma once
// myrtool dat OUT.DAT FILE...: packs help texts into a help data file.

// Runs the subcommand on the arguments after "dat"; returns the exit status.
int run_dat_command(int argc, char** argv);

#include <filesystem>

// False when the path names something other than a regular file (a pipe, a
// device, a folder), which would hold the tool up or cannot be a file of
// ours; a path that names nothing yet is fine.
inline bool is_regular_or_missing(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(path, error);
  return !std::filesystem::exists(status) || std::filesystem::is_regular_file(status);
}
