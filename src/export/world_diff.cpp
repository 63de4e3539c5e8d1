// Sections: values as text; sequence alignment; programs; actors; squares;
// boards; the world.
#include "export/world_diff.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>

#include "export/actor_squares.h"
#include "export/board_form.h"
#include "export/byte_text.h"
#include "export/board_pairing.h"
#include "export/sequence_alignment.h"
#include "world/board_store.h"
#include "world/records.h"

namespace {

using Lines = std::vector<std::string>;

// ---- values as text -------------------------------------------------------------------

}  // namespace

// Calls itself for nested values, so a whole tree lands on one line: an array holding 1 and the
// array 2, 3 comes out as [1, [2, 3]], and an empty one as []. Strings and keys both go through
// quoted_bytes, so text looks the same wherever it stands in a value.
std::string inline_value(const TextForm& value) {
  if (value.is_string()) return quoted_bytes(value.get_ref<const std::string&>());
  if (value.is_array() || value.is_object()) {
    std::string out(value.is_array() ? "[" : "{");
    bool first = true;
    for (const auto& item : value.items()) {
      if (!first) out += ", ";
      first = false;
      if (value.is_object()) out += quoted_bytes(item.key()) + ": ";
      out += inline_value(item.value());
    }
    return out + (value.is_array() ? "]" : "}");
  }
  return value.dump();
}

namespace {

// `"key" before -> after` for each member that differs, except those skipped.
Lines changed_members(const TextForm& before, const TextForm& after, const std::vector<std::string>& skip) {
  Lines changes;
  auto skipped = [&](const std::string& key) { return std::find(skip.begin(), skip.end(), key) != skip.end(); };
  // The contains test has to come first: indexing a const object with a key it lacks is not
  // allowed.
  auto value_or_none = [](const TextForm& object, const std::string& key) {
    return object.contains(key) ? inline_value(object[key]) : std::string("(none)");
  };
  // This pass finds members that changed or are new; the one below finds only those that are gone.
  // A key in both objects is therefore reported at most once, and removals come last.
  for (const auto& item : after.items()) {
    if (skipped(item.key())) continue;
    if (!before.contains(item.key()) || before[item.key()] != item.value()) {
      changes.push_back("\"" + item.key() + "\" " + value_or_none(before, item.key()) + " -> " +
                        inline_value(item.value()));
    }
  }
  for (const auto& item : before.items()) {
    if (!skipped(item.key()) && !after.contains(item.key())) {
      changes.push_back("\"" + item.key() + "\" " + inline_value(item.value()) + " -> (none)");
    }
  }
  return changes;
}

// The separator depends on what is already in out, not on the position, so {"a", "b"} gives "a, b"
// and no parts give an empty string.
std::string joined(const Lines& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out;
}

// ---- sequence alignment ---------------------------------------------------------------

std::vector<Step> align(const std::vector<const TextForm*>& a, const std::vector<const TextForm*>& b) {
  // The pointers lead into two different trees and would never be equal themselves; the values
  // behind them are compared, each element as a whole.
  return align_by(a.size(), b.size(), [&](size_t i, size_t j) { return *a[i] == *b[j]; });
}

// The result points into the array, which must outlive it and stay unchanged. Anything but an
// array counts as having no elements.
std::vector<const TextForm*> elements_of(const TextForm& array) {
  std::vector<const TextForm*> out;
  if (array.is_array()) {
    for (const TextForm& element : array) out.push_back(&element);
  }
  return out;
}

// ---- programs ---------------------------------------------------------------------------

const TextForm kNoProgram = TextForm::array();

// Returns a reference in both cases, which is why the fallback is a constant of the file and not a
// local value. An actor without a program compares equal to one whose program is an empty array.
const TextForm& program_of(const TextForm& actor) { return actor.contains("program") ? actor["program"] : kNoProgram; }

// The changed lines, each "-N: text" (line N before) or "+N: text" (after).
Lines program_changes(const TextForm& before, const TextForm& after) {
  std::vector<const TextForm*> a = elements_of(before), b = elements_of(after);
  Lines out;
  // Matching lines add nothing. For A, B, C turned into A, X, C the middle step removes index 1
  // and then adds index 1, giving "-2: " with B and "+2: " with X.
  for (const Step& step : align(a, b)) {
    if (step.kind == Step::kRemoved) {
      out.push_back("    -" + std::to_string(step.before + 1) + ": " + inline_value(*a[step.before]));
    }
    if (step.kind == Step::kAdded) {
      out.push_back("    +" + std::to_string(step.after + 1) + ": " + inline_value(*b[step.after]));
    }
  }
  return out;
}

// ---- actors --------------------------------------------------------------------------------

std::string actor_label(const TextForm& actor, size_t index) {
  // The index is shown counted from 0, unlike program lines, and a missing coordinate reads as 0.
  return "actor " + std::to_string(index) + " at (" + actor.value("x", TextForm(0)).dump() + ", " +
         actor.value("y", TextForm(0)).dump() + ")";
}

// The label takes number and position from the later actor; a move still shows its old coordinates
// through the "x" and "y" fields. The program is kept out of the fields so that it is told line by
// line instead of as one long value.
void describe_changed_actor(const std::string& board, const TextForm& before, const TextForm& after, size_t index,
                            Lines& out) {
  std::string label = board + ": " + actor_label(after, index);
  Lines fields = changed_members(before, after, {"program", "stray"});
  if (!fields.empty()) out.push_back(label + ": " + joined(fields));
  if (program_of(before) != program_of(after)) {
    out.push_back(label + ": program changed");
    Lines lines = program_changes(program_of(before), program_of(after));
    out.insert(out.end(), lines.begin(), lines.end());
  }
}

// Actors are matched as a whole where they can be; the rest of each stretch
// between matches is taken pairwise as changed, the remainder added or removed.
void actor_changes(const std::string& board_name, const TextForm& before, const TextForm& after, Lines& out) {
  std::vector<const TextForm*> a = elements_of(before), b = elements_of(after);
  for (const Stretch& stretch : stretches_of(align(a, b))) {
    // With three removed and one added, the first removed actor is described as changed into the
    // added one and the other two as removed. Removed actors carry their old index, added ones
    // their new index.
    size_t paired = std::min(stretch.removed.size(), stretch.added.size());
    for (size_t p = 0; p < paired; ++p) {
      describe_changed_actor(board_name, *a[stretch.removed[p]], *b[stretch.added[p]], stretch.added[p], out);
    }
    for (size_t p = paired; p < stretch.removed.size(); ++p) {
      out.push_back(board_name + ": " + actor_label(*a[stretch.removed[p]], stretch.removed[p]) + " removed");
    }
    for (size_t p = paired; p < stretch.added.size(); ++p) {
      out.push_back(board_name + ": " + actor_label(*b[stretch.added[p]], stretch.added[p]) + " added");
    }
  }
}

// ---- squares -------------------------------------------------------------------------------

// How many squares differ, and the rectangle that holds them.
std::string square_changes(const TextForm& before, const TextForm& after) {
  // The rectangle starts inside out, left and top past the far edge and right and bottom at 0, so
  // the first differing square sets all four sides.
  int count = 0, left = kBoardWidth + 1, right = 0, top = kBoardHeight + 1, bottom = 0;
  for (int y = 1; y <= kBoardHeight; ++y) {
    auto row = [y](const TextForm& rows) {
      // Squares count from 1 but the array from 0. A row that is absent or not a string gives
      // null, and the loop then passes over it.
      return rows.size() >= static_cast<size_t>(y) ? rows[y - 1].get_ptr<const std::string*>() : nullptr;
    };
    const std::string* a = row(before);
    const std::string* b = row(after);
    if (a == nullptr || b == nullptr || *a == *b) continue;
    for (int x = 1; x <= kBoardWidth; ++x) {
      // A square takes five characters of its row, of which the first four are compared: x = 3
      // starts at 10 and covers 10 to 13. Both rows must reach that start, as compare throws when
      // it lies past the end.
      size_t at = static_cast<size_t>(x - 1) * 5;
      if (a->compare(at, 4, *b, at, 4) == 0) continue;
      ++count;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // The empty string tells board_changes that there is no line to add.
  if (count == 0) return "";
  std::string corner = "(" + std::to_string(left) + ", " + std::to_string(top) + ")";
  if (count == 1) return "1 square changed at " + corner;
  return std::to_string(count) + " squares changed within " + corner + "-(" + std::to_string(right) + ", " +
         std::to_string(bottom) + ")";
}

// ---- boards ----------------------------------------------------------------------------

// A text field's value as an author reads it: its text, whatever padding it carries.
std::string text_of_field(const TextForm& value) {
  // One arm of the choice is a temporary, so the result is one too, a copy of value in the other
  // case; binding it to the const reference keeps it alive until the return.
  const TextForm& text = value.is_object() ? value.value("text", TextForm("")) : value;
  return text.is_string() ? text.get<std::string>() : std::string();
}

std::string board_label(const std::string& title, size_t n) {
  return "board " + std::to_string(n) + " " + quoted_bytes(title);
}

// The changed settings, the title and message shown as text.
Lines changed_settings(const TextForm& before, const TextForm& after) {
  Lines out;
  for (const char* key : {"title", "message"}) {
    // Compares the stored values, not their text, with null standing for a missing key: absent
    // from both is no change. An object whose text is "Cave" and the plain string "Cave" differ
    // here yet read alike, which is what the padding note reports.
    if (before.value(key, TextForm()) == after.value(key, TextForm())) continue;
    std::string was = text_of_field(before.value(key, TextForm(""))), now = text_of_field(after.value(key, TextForm("")));
    out.push_back("\"" + std::string(key) + "\" " + quoted_bytes(was) + " -> " + quoted_bytes(now) +
                  (was == now ? " (its stored padding changed)" : ""));
  }
  // "bare" follows from the rows and the actors, said there.
  Lines rest = changed_members(before, after, {"rows", "actors", "stored", "title", "message", "bare"});
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// Both forms need "rows" and "actors", since they are indexed as const objects;
// paired_board_changes fills in "actors" before it calls this.
void board_changes(const TextForm& before, const TextForm& after, const std::string& label, Lines& out) {
  for (const std::string& change : changed_settings(before, after)) out.push_back(label + ": " + change);
  std::string squares = square_changes(before["rows"], after["rows"]);
  if (!squares.empty()) out.push_back(label + ": " + squares);
  actor_changes(label, before["actors"], after["actors"], out);
}

}  // namespace

// ---- the world -------------------------------------------------------------------------------

namespace {

// The open board's actors as the text would tell them: each record, where
// it stands (on its element or not), and its program's text or the actor
// it shares it with.
std::vector<uint8_t> actor_records() {
  std::vector<uint8_t> records;
  // Maps a program's address to the first actor holding it. Only that actor's index enters the
  // records, never the address, so records made from two separately opened boards can be compared.
  std::map<const void*, int> holder;
  // Runs up to and including actor_count, so a count of 0 still gives one record.
  for (int i = 0; i <= board.actor_count; ++i) {
    const Actor& actor = board.actors[i];
    uint8_t stored[Actor::kStoredSize];
    actor.encode(stored);
    records.insert(records.end(), stored, stored + sizeof stored);
    records.push_back(stands_on_actor_element(i) ? 1 : 0);
    if (!actor.program) continue;
    // emplace leaves an existing entry alone. If actors 1 and 3 share a program, actor 1 adds its
    // bytes and actor 3 just the single byte 1.
    auto [at, first] = holder.emplace(actor.program.get(), i);
    if (first) {
      records.insert(records.end(), actor.program->begin(), actor.program->end());
    } else {
      records.push_back(static_cast<uint8_t>(at->second));
    }
  }
  return records;
}

void paired_board_changes(BoardSet& a, BoardSet& b, size_t n, size_t m, const Renumbering& renumbering,
                          Lines& out) {
  // The hashes are compared first, so the full bytes are looked at only when those agree.
  bool same_bytes = a.bytes_hash(n) == b.bytes_hash(m) && a.bytes(n) == b.bytes(m);
  // Equal bytes alone are not enough to stop: a reference stored as 5 means another board once
  // board 5 has become 6.
  if (n == m && same_bytes && renumbering.keeps_numbers()) return;
  const BoardIdentity& was_identity = a.identity(n);
  const BoardIdentity& now_identity = b.identity(m);
  std::string label = board_label(now_identity.title, m);
  if (n != m) {
    out.push_back(board_label(was_identity.title, n) + " renumbered " + std::to_string(n) + " \u2192 " +
                  std::to_string(m));
  }
  bool keeps_numbers = references_keep_numbers(was_identity, renumbering);
  // Narrower than the test above: other boards may have been renumbered, but none that this one
  // refers to. A board that only moved leaves here with just its renumbered line.
  if (keeps_numbers && same_bytes) return;
  if (was_identity.hash == now_identity.hash && references_follow(was_identity, now_identity, renumbering)) {
    // Alike but for references that follow the renumbering: bytes that
    // still differ where nothing was renumbered differ in their packing.
    if (keeps_numbers && !same_bytes) out.push_back(label + ": stored bytes changed");
    return;
  }
  // The actors' records settle most boards: when they are alike, their
  // text (most of a board's) need not be made.
  open_renumbered(a.bytes(n), &renumbering);
  // board_form and actor_records take no board: they read the one opened last. Everything needed
  // from the first board must be taken before the second is opened.
  TextForm was = board_form(ActorsInForm::kLeftOut);
  std::vector<uint8_t> was_actors = actor_records();
  open_renumbered(b.bytes(m), nullptr);
  TextForm now = board_form(ActorsInForm::kLeftOut);
  if (actor_records() != was_actors) {
    // The later board is still open from the comparison, so its actors are made first; the earlier
    // one then has to be opened again, with the same renumbering, for its own.
    now["actors"] = board_form()["actors"];
    open_renumbered(a.bytes(n), &renumbering);
    was["actors"] = board_form()["actors"];
  } else {
    // Empty arrays on both sides make actor_changes find nothing while keeping the key it is given
    // present.
    was["actors"] = now["actors"] = TextForm::array();
  }
  board_changes(was, now, label, out);
}

}  // namespace

std::vector<std::string> world_differences(const WorldParts& before, const WorldParts& after) {
  Lines out;
  BoardSet a(before), b(after);
  Renumbering renumbering = pair_boards(a, b);
  // The current board follows its board: only a change beyond that is one.
  TextForm header_before = before.header;
  // Only an integer can be mapped to a new number; a missing or different value is left to be
  // compared as it stands.
  if (header_before.contains("current_board") && header_before["current_board"].is_number_integer()) {
    header_before["current_board"] = renumbering.reference(static_cast<uint8_t>(header_before["current_board"].get<int>()));
  }
  for (const std::string& change : changed_members(header_before, after.header, {})) out.push_back("world: " + change);
  // In the first world's order, then the boards added.
  std::vector<bool> kept(b.size(), false);
  for (size_t n = 0; n < a.size(); ++n) {
    // A negative number means the board has no partner in the second world.
    int m = renumbering.after(n);
    if (m < 0) {
      out.push_back(board_label(a.identity(n).title, n) + " removed");
      continue;
    }
    // Indexed by the second world's numbers, so the last loop can name as added exactly those
    // boards that no earlier board was paired with.
    kept[static_cast<size_t>(m)] = true;
    paired_board_changes(a, b, n, static_cast<size_t>(m), renumbering, out);
  }
  for (size_t m = 0; m < b.size(); ++m) {
    if (!kept[m]) out.push_back(board_label(b.identity(m).title, m) + " added");
  }
  return out;
}
