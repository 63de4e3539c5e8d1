#include "dat_command.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "panels/help_data.h"
#include "panels/panel_files.h"

namespace {

constexpr size_t kMaxLineLength = 58;

// Splits a text file into lines the way the editor reads them: a line ends
// at 13 (with a 10 after it), or a lone 10; character 26 ends the text.
std::vector<std::string> split_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;
  for (size_t i = 0; i < bytes.size() && bytes[i] != '\x1A'; ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
      pending = false;
    } else {
      line.push_back(c);
      pending = true;
    }
  }
  if (pending) lines.push_back(line);
  return lines;
}

// Reads one help file into an entry named by its file name, upper-cased.
// False, with a message, when it cannot be packed as it stands: a help text
// must not lose characters on the way into the data file.
bool read_entry(const std::filesystem::path& path, DataEntry& entry) {
  if (!is_regular_or_missing(path)) {
    std::fprintf(stderr, "myrtool dat: %s: not a regular file\n", path.c_str());
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "myrtool dat: cannot read %s\n", path.c_str());
    return false;
  }
  entry.name = upper_case(path.filename().string());
  if (entry.name.size() > static_cast<size_t>(kDataEntryNameLength)) {
    std::fprintf(stderr, "myrtool dat: %s: name longer than %d characters\n", path.c_str(), kDataEntryNameLength);
    return false;
  }
  entry.lines = split_lines(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  for (size_t i = 0; i < entry.lines.size(); ++i) {
    if (entry.lines[i].size() > kMaxLineLength || entry.lines[i] == "@") {
      std::fprintf(stderr, "myrtool dat: %s:%zu: a line longer than 58 characters or a lone @\n", path.c_str(), i + 1);
      return false;
    }
  }
  return true;
}

}  // namespace

int run_dat_command(int argc, char** argv) {
  if (argc < 2 || argc - 1 > kMaxDataEntries) {
    std::fprintf(stderr, "usage: myrtool dat OUT.DAT FILE... (1 to %d files)\n", kMaxDataEntries);
    return 2;
  }
  std::vector<DataEntry> entries(static_cast<size_t>(argc - 1));
  for (int i = 1; i < argc; ++i) {
    if (!read_entry(argv[i], entries[static_cast<size_t>(i - 1)])) return 1;
  }
  if (!is_regular_or_missing(argv[0])) {
    std::fprintf(stderr, "myrtool dat: %s: not a regular file\n", argv[0]);
    return 1;
  }
  std::vector<uint8_t> bytes = encode_data_file(entries);
  std::ofstream out(argv[0], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "myrtool dat: cannot write %s\n", argv[0]);
    return 1;
  }
  return 0;
}
