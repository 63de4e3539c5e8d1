/*
 * Rebuilds a world from what an editor's journal recorded. The world file is loaded first, then
 * its folder is searched for a journal that reads as good against that same file, the recorded
 * batches are applied to the library's world in memory, and the result is saved to the output
 * path. The current folder is process-wide state: it is moved for the search and put back before
 * saving.
 */
#include "recover_command.h"

#include <cstdio>
#include <filesystem>

#include "myrtool.h"
#include "platform/files.h"
#include "platform/held_file.h"
#include "world/journal.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNothingToRecover = 1;
constexpr int kTrouble = 2;

const char* refusal(JournalCheck check) {
  switch (check) {
    case JournalCheck::kDamaged:
      return "is damaged";
    case JournalCheck::kOtherFile:
      return "was written for other contents of the world file";
    case JournalCheck::kEmpty:
      return "holds no changes";
    case JournalCheck::kGood:
      break;
  }
  return "";
}

// The first journal of the world (in the current folder) that a stopped
// editor left whole for the file as it is; the others are told of.
bool find_journal(const std::string& world_file, JournalReading& found, std::string& name) {
  JournalBase base = read_journal_base(world_file);
  for (int k = 1; k <= kMostJournals; ++k) {
    std::string candidate = journal_file_name(world_file, k);
    std::vector<uint8_t> bytes;
    // A missing number does not end the search: with journal 1 gone, journal 2 is still tried.
    if (!read_whole_file(candidate, bytes)) continue;
    if (file_held_elsewhere(candidate)) {
      fail(candidate + ": a running editor holds it; its changes are not lost");
      continue;
    }
    JournalReading reading = read_journal(bytes, base);
    if (reading.check != JournalCheck::kGood) {
      fail(candidate + ": not applied: it " + refusal(reading.check));
      continue;
    }
    found = std::move(reading);
    name = candidate;
    return true;
  }
  return false;
}

}  // namespace

int run_recover_command(const std::vector<std::string>& args) {
  if (args.size() != 3 || args[1] != "-o") {
    std::fprintf(stderr, "myrtool recover: wants WORLD.MYR -o OUT.MYR (try 'myrtool recover --help')\n");
    return kTrouble;
  }
  const std::string& path = args[0];
  std::string error;
  // fail returns 1, so adding 1 gives kTrouble, 2; a plain 1 would mean there was nothing to
  // recover. Loading comes before the folder changes, as a relative path counts from the starting
  // folder.
  if (!load_file(path, FileKind::kWorld, error)) return fail(error) + 1;
  fs::path given(path);
  fs::path previous = fs::current_path();
  std::error_code entered;
  if (given.has_parent_path()) fs::current_path(given.parent_path(), entered);
  JournalReading reading;
  std::string journal;
  // The editor names the journal after the file as stored ("hall" opens
  // HALL.MYR): the name given is looked up the same way.
  std::string stored = entered ? std::string() : resolve_file_name(given.filename().string());
  bool found = !stored.empty() && find_journal(stored, reading, journal);
  // Restored before anything is saved, as a relative output path must count from the folder the
  // command was started in.
  fs::current_path(previous);
  if (!found) {
    fail(path + ": no journal to recover");
    return kNothingToRecover;
  }
  apply_journal(reading);
  if (!save_file(args[2], FileKind::kWorld, error)) return fail(error) + 1;
  std::printf("%s: %zu recorded change%s applied, written to %s\n", journal.c_str(), reading.batches.size(),
              reading.batches.size() == 1 ? "" : "s", args[2].c_str());
  return 0;
}
