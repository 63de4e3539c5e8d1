#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "export/world_json.h"
#include "text_form_commands.h"
#include "world/world.h"
#include "myrtool.h"

namespace {

bool read_text_file(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  text.resize(size > 0 ? static_cast<size_t>(size) : 0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad() || in.gcount() != static_cast<std::streamsize>(text.size())) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Imports the text as it is read from the file; false with `error` set when
// the file cannot be read, false alone when the text has a fault. What is
// read is kept in `kept` when the file is not a regular one: a pipe cannot
// be read again to find the fault.
bool import_in_pieces(const std::string& path, std::string& error, std::string& kept) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  std::error_code ec;
  bool keep = !std::filesystem::is_regular_file(path, ec);
  bool imported = import_world_json_pieces([file, keep, &kept](char* buffer, size_t size) {
    size_t got = std::fread(buffer, 1, size, file);
    if (keep) kept.append(buffer, got);
    return got;
  });
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) error = "cannot read " + path + ": " + std::strerror(errno);
  return imported && !failed;
}

int usage() {
  std::fprintf(stderr, "usage: myrtool import WORLD.json -o WORLD.MYR\n");
  return 2;
}

}  // namespace

int run_import_command(const std::vector<std::string>& args) {
  if (args.size() != 3 || args[1] != "-o") return usage();
  const std::string& in = args[0];
  const std::string& out = args[2];
  if (file_kind_of(out) != FileKind::kWorld) return fail("import: " + out + " must be a .MYR file");
  std::string error;
  std::string text;
  if (!import_in_pieces(in, error, text)) {
    if (!error.empty()) return fail(error);
    // A fault: the whole text, read again, says where. The first reading
    // left a world of its own half made.
    new_world();
    if (text.empty() && !read_text_file(in, text, error)) return fail(error);
    JsonImport result = import_world_json(text);
    if (!result.ok) {
      new_world();
      return fail(in + ":" + std::to_string(result.line) + ":" + std::to_string(result.column) + ": " + result.what);
    }
  }
  if (!save_file(out, FileKind::kWorld, error)) return fail(error);
  return 0;
}
