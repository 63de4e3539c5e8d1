#include "platform/program_data.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// The directory of the running executable, or empty when it cannot be told.
std::string executable_directory() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return path.parent_path().string();
}

bool holds_file(const std::string& directory, std::string_view name) {
  std::error_code error;
  return !directory.empty() && std::filesystem::is_regular_file(std::filesystem::path(directory) / name, error);
}

}  // namespace

std::vector<std::string> program_data_folders() {
  if (const char* configured = std::getenv("MYR_DATA"); configured && *configured) return {configured};
  std::vector<std::string> folders;
  std::filesystem::path program = executable_directory();
  if (!program.empty()) {
    // An installed program keeps its data in the share folder beside its
    // bin folder; only a program in a build folder finds it beside itself,
    // so /usr/bin is never searched.
    std::filesystem::path installed = program.parent_path() / "share" / "myr";
    std::error_code error;
    if (!std::filesystem::is_directory(installed, error)) folders.push_back(program.string());
    folders.push_back(installed.string());
  }
  if (std::find(folders.begin(), folders.end(), MYR_INSTALL_DATA_DIR) == folders.end()) {
    folders.emplace_back(MYR_INSTALL_DATA_DIR);
  }
  return folders;
}

std::string program_data_directory(std::string_view name) {
  for (const std::string& folder : program_data_folders()) {
    if (holds_file(folder, name)) return folder;
  }
  return {};
}

bool open_program_data(ByteFile& file, std::string_view name) {
  if (io_result != 0) return false;  // an unread failure holds every file operation
  if (file_open_read(file, name)) return true;
  if (name.empty() || name.find('/') != std::string_view::npos) return false;
  // A file of that name that cannot be read (a pipe, say) is the author's,
  // and is reported rather than passed over for the installed one.
  if (io_result != kIoFileNotFound) return false;
  take_io_result();
  std::string folder = program_data_directory(name);
  if (folder.empty()) {
    io_result = kIoFileNotFound;
    return false;
  }
  return file_open_read_path(file, (std::filesystem::path(folder) / name).string());
}
