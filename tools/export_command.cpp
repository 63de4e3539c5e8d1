#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "export/world_json.h"
#include "text_form_commands.h"
#include "myrtool.h"

namespace {

// Writes the world's text beside the target and renames it into place, so
// a failed write never leaves half a file under the target's name.
bool write_text_file(const std::string& path, std::string& error) {
  std::string partial = path + ".partial";
  FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool written = write_world_json([file](std::string_view piece) {
    return std::fwrite(piece.data(), 1, piece.size(), file) == piece.size();
  });
  written = std::fclose(file) == 0 && written;
  if (written && std::rename(partial.c_str(), path.c_str()) == 0) return true;
  error = "cannot write " + path + ": " + std::strerror(errno);
  std::remove(partial.c_str());
  return false;
}

int usage() {
  std::fprintf(stderr, "usage: myrtool export WORLD.MYR [-o WORLD.json]\n");
  return 2;
}

}  // namespace

int run_export_command(const std::vector<std::string>& args) {
  if (args.size() != 1 && !(args.size() == 3 && args[1] == "-o")) return usage();
  const std::string& in = args[0];
  if (file_kind_of(in) != FileKind::kWorld) return fail(in + ": not a .MYR file");
  // A slip of the keyboard must not put text where a world was.
  if (args.size() == 3 && file_kind_of(args[2]) != FileKind::kUnknown) {
    return fail("export: " + args[2] + " is a world or board file name; the text goes to a .json file");
  }
  std::string error;
  if (!load_file(in, FileKind::kWorld, error)) return fail(error);
  if (args.size() == 1) {
    bool written = write_world_json([](std::string_view piece) {
      return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
    });
    return std::fflush(stdout) == 0 && written ? 0 : fail("cannot write the standard output");
  }
  if (!write_text_file(args[2], error)) return fail(error);
  return 0;
}
