#include "panels/world_journal.h"

#include <string>
#include <vector>

#include "platform/held_file.h"
#include "platform/input.h"
#include "view/error_box.h"
#include "view/sidebar.h"
#include "world/board_store.h"
#include "world/journal.h"
#include "world/records.h"
#include "world/rescue.h"
#include "world/world.h"

namespace {

// The jingle plays while the question waits: an answer typed meanwhile is
// taken at once.
bool ask_with_jingle(std::string_view first_line, std::string_view question) {
  error_jingle();
  bool yes = prompt_yes_no(question, first_line);
  sidebar_clear_row(4);
  return yes && input.key != KEY_ESCAPE;
}

// Writes the journal's world as a rescue file, the world in memory left as
// it was; the journal goes once the copy is whole.
void keep_as_rescue(const JournalReading& reading, HeldFile& held, JournalOffered& offered) {
  pack_board();
  BoardStore store = board_store;
  WorldHeader header = world_header;
  apply_journal(reading);
  RescueResult kept = rescue_world();
  pack_board();
  board_store = store;
  world_header = header;
  unpack_board(world_header.current_board);
  if (kept.written) {
    release_file(held, Release::kRemove);
    offered.kept_as = kept.file_name;
  } else {
    // The journal is the only copy: it stays, to be offered again.
    release_file(held, Release::kKeep);
    offered.kept_failed = true;
  }
}

// Deals with one journal left by a stopped session; applies it only while
// none was applied yet.
void take_up_journal(const std::string& name, JournalOffered& offered) {
  HeldFile held;
  if (hold_file(held, name, HoldKind::kExclusive, HoldOpen::kExisting) != HoldOutcome::kHeld) return;
  std::vector<uint8_t> bytes;
  read_held_file(held, bytes);
  JournalReading reading = read_journal(bytes, journal_base());
  switch (reading.check) {
    case JournalCheck::kEmpty:
      release_file(held, Release::kRemove);
      return;
    case JournalCheck::kGood:
      if (!offered.recovered && ask_with_jingle("Unsaved changes", "found. Recover? ")) {
        apply_journal(reading);
        mark_world_changed();
        journal_adopt(held, reading);
        offered.recovered = true;
        return;
      }
      break;
    case JournalCheck::kDamaged:
      show_sidebar_notice("Damaged journal", "not applied");
      break;
    case JournalCheck::kOtherFile:
      show_sidebar_notice("Journal is for", "an older file");
      break;
  }
  keep_as_rescue(reading, held, offered);
}

}  // namespace

bool confirm_open_elsewhere(std::string_view world_file) {
  if (!world_open_elsewhere(world_file)) return true;
  return ask_with_jingle("Open in another", "editor! Open? ");
}

JournalOffered begin_world_journal(std::string_view world_file, JournalOffer offer) {
  journal_begin(world_file);
  JournalOffered offered;
  if (offer == JournalOffer::kNone) return offered;
  // Only one journal is applied: a second one (two editors stopped on one
  // world) is kept as a rescue file for the author to compare.
  for (const std::string& name : orphan_journals(world_file)) take_up_journal(name, offered);
  return offered;
}

bool show_journal_offered(const JournalOffered& offered) {
  if (offered.kept_failed) {
    show_sidebar_message("Journal left:", "could not copy");
  } else if (!offered.kept_as.empty()) {
    show_sidebar_message("Changes kept as", offered.kept_as);
  } else {
    return false;
  }
  return true;
}

bool confirm_overwrite(std::string_view world_file) {
  if (world_file != journal_world_file() || !world_file_changed_on_disk()) return true;
  return ask_with_jingle("File changed on", "disk! Overwrite? ");
}

bool tell_journal_fault() {
  const char* why = nullptr;
  switch (journal_fault_untold()) {
    case HeldFault::kNone: return false;
    case HeldFault::kReadOnly: why = "folder read-only"; break;
    case HeldFault::kFull: why = "disk full"; break;
    case HeldFault::kOther: why = "cannot write"; break;
  }
  show_sidebar_notice("No journal:", why);
  return true;
}
