#include <cstdio>
#include <string>

#include "export/world_diff.h"
#include "export/world_json.h"
#include "myrtool.h"
#include "text_form_commands.h"

namespace {

// diff(1)'s statuses, which git's difftool and scripts read.
constexpr int kSame = 0;
constexpr int kDifferent = 1;
constexpr int kTrouble = 2;

int trouble(const std::string& message) {
  fail(message);
  return kTrouble;
}

// The world in the file as a diff takes it, or false with the reason.
bool parts_of_file(const std::string& path, WorldParts& parts, std::string& error) {
  if (file_kind_of(path) != FileKind::kWorld) {
    error = path + ": not a .MYR file";
    return false;
  }
  if (!load_file(path, FileKind::kWorld, error)) return false;
  parts = world_parts();
  return true;
}

}  // namespace

int run_diff_command(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: myrtool diff A.MYR B.MYR\n");
    return kTrouble;
  }
  WorldParts before, after;
  std::string error;
  if (!parts_of_file(args[0], before, error) || !parts_of_file(args[1], after, error)) return trouble(error);
  std::vector<std::string> lines = world_differences(before, after);
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  return lines.empty() ? kSame : kDifferent;
}
