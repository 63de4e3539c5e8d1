/*
 * Reads a JSON text into the library's world and saves that world as a .MYR file. The arguments
 * and the output's name are checked before anything is read, and the save comes last because it
 * writes whatever world the import left in the shared state. Wrong arguments return 2, other
 * failures 1.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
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
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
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
  std::string text;
  std::string error;
  if (!read_text_file(in, text, error)) return fail(error);
  JsonImport result = import_world_json(text);
  if (!result.ok) {
    // Leaves a blank world in the library instead of the outcome of a failed import; the save
    // below is not reached, so the output file is not touched.
    new_world();
    return fail(in + ":" + std::to_string(result.line) + ":" + std::to_string(result.column) + ": " + result.what);
  }
  if (!save_file(out, FileKind::kWorld, error)) return fail(error);
  return 0;
}
