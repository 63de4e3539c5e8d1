#pragma once
// Shared set-up for the help, file and debug command tests: a private
// working directory, so every test reads and writes its own files.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "panels/help_data.h"
#include "panels/panel_files.h"

// Kept in a namespace of their own: test files of other parts have helpers
// of the same names.
namespace help_test {

// Makes a fresh directory the current one for the test's lifetime, and
// points MYR_DATA at an empty directory so the built data file stays out of
// the way unless a test puts one there.
class WorkingDirectory {
 public:
  WorkingDirectory() {
    root_ = std::filesystem::temp_directory_path() /
            ("myr_help_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::create_directories(root_ / "data");
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
    setenv("MYR_DATA", (root_ / "data").c_str(), 1);
  }
  ~WorkingDirectory() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::filesystem::path data_directory() const { return root_ / "data"; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path root_;
  std::filesystem::path previous_;
};

inline void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  write_bytes(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The help layer as start-up leaves it, reading the data file `name`.
inline void start_help(std::string_view name = "MYR.DAT") {
  install_panel_services();
  data_index_reset();
  data_file_name = name;
}

}  // namespace help_test
