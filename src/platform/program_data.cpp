#include "platform/program_data.h"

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

std::string program_data_directory(std::string_view name) {
  if (const char* configured = std::getenv("MYR_DATA"); configured && *configured) return configured;
  std::string beside_program = executable_directory();
  if (holds_file(beside_program, name)) return beside_program;
  return MYR_INSTALL_DATA_DIR;
}

bool open_program_data(ByteFile& file, std::string_view name) {
  if (io_result != 0) return false;  // an unread failure holds every file operation
  if (file_open_read(file, name)) return true;
  if (name.empty() || name.find('/') != std::string_view::npos) return false;
  // A file of that name that cannot be read (a pipe, say) is the author's,
  // and is reported rather than passed over for the installed one.
  if (io_result != kIoFileNotFound) return false;
  take_io_result();
  std::string path = (std::filesystem::path(program_data_directory(name)) / name).string();
  return file_open_read_path(file, path);
}
