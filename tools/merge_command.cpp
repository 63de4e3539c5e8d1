#include <cstdio>
#include <string>

#include "export/world_merge.h"
#include "myrtool.h"
#include "text_form_commands.h"

namespace {

// A clean merge, a merge with clashes (written, ours kept where they
// clash), and trouble (nothing written), as git's merge drivers read them.
constexpr int kMerged = 0;
constexpr int kClashed = 1;
constexpr int kTrouble = 2;

// The world in the file, whatever its name (git hands a merge driver
// temporary files), as a merge takes it. A damaged world (cut short, a
// board that cannot be read whole) is refused: what mending it loses would
// be merged as that side's deletion.
bool parts_of_world(const std::string& path, WorldParts& parts, std::string& error) {
  if (!load_file(path, FileKind::kWorld, error, nullptr, DamagedFile::kRefuse)) return false;
  parts = world_parts();
  return true;
}

}  // namespace

int run_merge_command(const std::vector<std::string>& args) {
  if (args.size() != 5 || args[3] != "-o") {
    std::fprintf(stderr, "usage: myrtool merge BASE OURS THEIRS -o OUT\n");
    return kTrouble;
  }
  WorldParts base, ours, theirs;
  std::string error;
  if (!parts_of_world(args[0], base, error) || !parts_of_world(args[1], ours, error) ||
      !parts_of_world(args[2], theirs, error)) {
    fail(error);
    return kTrouble;
  }
  std::vector<std::string> clashes = merge_worlds(base, ours, theirs);
  if (!save_file(args[4], FileKind::kWorld, error)) {
    fail(error);
    return kTrouble;
  }
  for (const std::string& clash : clashes) fail("clash: " + clash);
  return clashes.empty() ? kMerged : kClashed;
}
