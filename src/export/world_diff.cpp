// Sections: values as text; sequence alignment; programs; actors; squares;
// boards; the world.
#include "export/world_diff.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "export/board_form.h"
#include "export/byte_text.h"
#include "export/world_json.h"
#include "elements/catalog.h"
#include "world/board_store.h"
#include "world/records.h"

namespace {

using Lines = std::vector<std::string>;

// ---- values as text -------------------------------------------------------------------

// A value on one line: strings with byte_text's escapes, lists and objects inline.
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

// `"key" before -> after` for each member that differs, except those skipped.
Lines changed_members(const TextForm& before, const TextForm& after, const std::vector<std::string>& skip) {
  Lines changes;
  auto skipped = [&](const std::string& key) { return std::find(skip.begin(), skip.end(), key) != skip.end(); };
  auto value_or_none = [](const TextForm& object, const std::string& key) {
    return object.contains(key) ? inline_value(object[key]) : std::string("(none)");
  };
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

std::string joined(const Lines& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out;
}

// ---- sequence alignment ---------------------------------------------------------------

// One step from the first sequence to the second.
struct Step {
  enum Kind : uint8_t { kSame, kRemoved, kAdded } kind;
  size_t before;  // index in the first sequence (kSame, kRemoved)
  size_t after;   // index in the second (kSame, kAdded)
};

// Past this many pairs the middle is taken as replaced whole: the alignment
// is for reading, and no author reads a diff that large line by line.
constexpr size_t kAlignLimit = 4'000'000;

// The longest common subsequence of two sequences of sizes na and nb,
// after their common ends; same(i, j) says whether a[i] and b[j] match.
template <typename Same>
std::vector<Step> align_by(size_t na, size_t nb, const Same& same) {
  size_t head = 0;
  while (head < na && head < nb && same(head, head)) ++head;
  size_t tail = 0;
  while (tail < na - head && tail < nb - head && same(na - 1 - tail, nb - 1 - tail)) ++tail;
  size_t n = na - head - tail;
  size_t m = nb - head - tail;
  std::vector<Step> steps;
  for (size_t i = 0; i < head; ++i) steps.push_back({Step::kSame, i, i});
  if (n * m <= kAlignLimit) {
    // lengths[i][j]: common length of a[head+i..] and b[head+j..].
    std::vector<uint32_t> lengths((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> uint32_t& { return lengths[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;) {
      for (size_t j = m; j-- > 0;) {
        at(i, j) = same(head + i, head + j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
      }
    }
    size_t i = 0, j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && same(head + i, head + j)) {
        steps.push_back({Step::kSame, head + i++, head + j++});
      } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
        steps.push_back({Step::kRemoved, head + i++, 0});
      } else {
        steps.push_back({Step::kAdded, 0, head + j++});
      }
    }
  } else {
    for (size_t i = 0; i < n; ++i) steps.push_back({Step::kRemoved, head + i, 0});
    for (size_t j = 0; j < m; ++j) steps.push_back({Step::kAdded, 0, head + j});
  }
  for (size_t k = 0; k < tail; ++k) steps.push_back({Step::kSame, na - tail + k, nb - tail + k});
  return steps;
}

std::vector<Step> align(const std::vector<const TextForm*>& a, const std::vector<const TextForm*>& b) {
  return align_by(a.size(), b.size(), [&](size_t i, size_t j) { return *a[i] == *b[j]; });
}

// The stretches between matches: what was removed and what added there.
struct Stretch {
  std::vector<size_t> removed, added;
};
std::vector<Stretch> stretches_of(const std::vector<Step>& steps) {
  std::vector<Stretch> out;
  size_t k = 0;
  while (k < steps.size()) {
    if (steps[k].kind == Step::kSame) {
      ++k;
      continue;
    }
    Stretch stretch;
    for (; k < steps.size() && steps[k].kind != Step::kSame; ++k) {
      if (steps[k].kind == Step::kRemoved) stretch.removed.push_back(steps[k].before);
      if (steps[k].kind == Step::kAdded) stretch.added.push_back(steps[k].after);
    }
    out.push_back(std::move(stretch));
  }
  return out;
}

std::vector<const TextForm*> elements_of(const TextForm& array) {
  std::vector<const TextForm*> out;
  if (array.is_array()) {
    for (const TextForm& element : array) out.push_back(&element);
  }
  return out;
}

// ---- programs ---------------------------------------------------------------------------

const TextForm kNoProgram = TextForm::array();

const TextForm& program_of(const TextForm& actor) { return actor.contains("program") ? actor["program"] : kNoProgram; }

// The changed lines, each "-N: text" (line N before) or "+N: text" (after).
Lines program_changes(const TextForm& before, const TextForm& after) {
  std::vector<const TextForm*> a = elements_of(before), b = elements_of(after);
  Lines out;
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
  return "actor " + std::to_string(index) + " at (" + actor.value("x", TextForm(0)).dump() + ", " +
         actor.value("y", TextForm(0)).dump() + ")";
}

void describe_changed_actor(const std::string& board, const TextForm& before, const TextForm& after, size_t index,
                            Lines& out) {
  std::string label = board + ": " + actor_label(after, index);
  Lines fields = changed_members(before, after, {"program"});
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
  int count = 0, left = kBoardWidth + 1, right = 0, top = kBoardHeight + 1, bottom = 0;
  for (int y = 1; y <= kBoardHeight; ++y) {
    auto row = [y](const TextForm& rows) {
      return rows.size() >= static_cast<size_t>(y) ? rows[y - 1].get_ptr<const std::string*>() : nullptr;
    };
    const std::string* a = row(before);
    const std::string* b = row(after);
    if (a == nullptr || b == nullptr || *a == *b) continue;
    for (int x = 1; x <= kBoardWidth; ++x) {
      size_t at = static_cast<size_t>(x - 1) * 5;
      if (a->compare(at, 4, *b, at, 4) == 0) continue;
      ++count;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (count == 0) return "";
  std::string corner = "(" + std::to_string(left) + ", " + std::to_string(top) + ")";
  if (count == 1) return "1 square changed at " + corner;
  return std::to_string(count) + " squares changed within " + corner + "-(" + std::to_string(right) + ", " +
         std::to_string(bottom) + ")";
}

// ---- boards ----------------------------------------------------------------------------

// A text field's value as an author reads it: its text, whatever padding it carries.
std::string text_of_field(const TextForm& value) {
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
    if (before.value(key, TextForm()) == after.value(key, TextForm())) continue;
    std::string was = text_of_field(before.value(key, TextForm(""))), now = text_of_field(after.value(key, TextForm("")));
    out.push_back("\"" + std::string(key) + "\" " + quoted_bytes(was) + " -> " + quoted_bytes(now) +
                  (was == now ? " (its stored padding changed)" : ""));
  }
  Lines rest = changed_members(before, after, {"rows", "actors", "stored", "title", "message"});
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

void board_changes(const TextForm& before, const TextForm& after, const std::string& label, Lines& out) {
  for (const std::string& change : changed_settings(before, after)) out.push_back(label + ": " + change);
  std::string squares = square_changes(before["rows"], after["rows"]);
  if (!squares.empty()) out.push_back(label + ": " + squares);
  actor_changes(label, before["actors"], after["actors"], out);
}

// ---- following boards -------------------------------------------------------------------

// What a board is, apart from the numbers of other boards it refers to (its
// exits and its passages' destinations, which change when boards are
// deleted or inserted): a hash of everything else, and its references.
struct BoardIdentity {
  uint64_t hash = 0;
  std::string title;
  std::array<uint8_t, 4> exits{};
  std::vector<std::pair<int, uint8_t>> passages;  // actor index, destination
};

void hash_bytes(uint64_t& hash, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
}

bool is_passage(int i) {
  const Actor& actor = board.actors[i];
  return i > 0 && on_board_grid(actor.x, actor.y) && board.cells[actor.x][actor.y].element == kPassage;
}

// The open board's identity.
BoardIdentity identity_of_board() {
  BoardIdentity identity;
  identity.title = board.name.str();
  uint64_t hash = 0xCBF29CE484222325ull;
  hash_bytes(hash, board.name.chars.data(), board.name.chars.size());
  hash_bytes(hash, &board.name.length, 1);
  for (auto& column : board.cells) hash_bytes(hash, &column[0].element, sizeof column);
  BoardSettings settings = board.settings;
  for (int direction = 0; direction < 4; ++direction) {
    identity.exits[direction] = settings.exit(direction);
    settings.exit(direction) = 0;
  }
  uint8_t record[BoardSettings::kStoredSize];
  settings.encode(record);
  hash_bytes(hash, record, sizeof record);
  for (int i = 0; i <= board.actor_count; ++i) {
    Actor actor = board.actors[i];
    if (is_passage(i)) {
      identity.passages.emplace_back(i, actor.param3);
      actor.param3 = 0;
    }
    uint8_t stored[Actor::kStoredSize];
    actor.encode(stored);
    hash_bytes(hash, stored, sizeof stored);
    if (actor.program) hash_bytes(hash, actor.program->data(), actor.program->size());
  }
  identity.hash = hash;
  return identity;
}

// How the boards of the first world are numbered in the second: each
// board's new number, or -1 for a board removed.
struct Renumbering {
  std::vector<int> number;  // by old number
  int shift = 0;            // for numbers past the last board: new count - old count

  // Where a reference to board v leads once renumbered; a removed board's
  // references lead to board 0, as the editor's deletion makes them.
  uint8_t reference(uint8_t v) const {
    if (v >= number.size()) return static_cast<uint8_t>(std::clamp(v + shift, 0, 255));
    return static_cast<uint8_t>(std::max(number[v], 0));
  }
};

// Pairs the boards of two worlds as a line diff pairs lines: the longest
// run of boards alike but for their references, then in each stretch
// between, boards of one title, then the rest in order; boards alike left
// over on both sides were moved.
std::vector<std::pair<size_t, size_t>> pair_boards(const std::vector<BoardIdentity>& a,
                                                   const std::vector<BoardIdentity>& b, Renumbering& renumbering) {
  std::vector<std::pair<size_t, size_t>> pairs{{0, 0}};  // the title board is never moved or deleted
  std::vector<Step> steps = align_by(a.size() - 1, b.size() - 1,
                                     [&](size_t i, size_t j) { return a[i + 1].hash == b[j + 1].hash; });
  std::vector<size_t> removed, added;  // left over, by number
  for (const Step& step : steps) {
    if (step.kind == Step::kSame) pairs.emplace_back(step.before + 1, step.after + 1);
  }
  for (Stretch& stretch : stretches_of(steps)) {
    std::vector<bool> taken(stretch.added.size(), false);
    std::vector<size_t> left;
    for (size_t r : stretch.removed) {
      size_t k = 0;
      while (k < stretch.added.size() && (taken[k] || a[r + 1].title != b[stretch.added[k] + 1].title)) ++k;
      if (k < stretch.added.size()) {
        taken[k] = true;
        pairs.emplace_back(r + 1, stretch.added[k] + 1);
      } else {
        left.push_back(r);
      }
    }
    size_t next = 0;
    for (size_t r : left) {
      while (next < taken.size() && taken[next]) ++next;
      if (next < taken.size()) {
        taken[next] = true;
        pairs.emplace_back(r + 1, stretch.added[next] + 1);
      } else {
        removed.push_back(r + 1);
      }
    }
    for (size_t k = 0; k < taken.size(); ++k) {
      if (!taken[k]) added.push_back(stretch.added[k] + 1);
    }
  }
  // A board removed in one place and added in another, alike, was moved.
  for (size_t r : removed) {
    auto moved = std::find_if(added.begin(), added.end(), [&](size_t k) { return a[r].hash == b[k].hash; });
    if (moved == added.end()) continue;
    pairs.emplace_back(r, *moved);
    added.erase(moved);
  }
  renumbering.number.assign(a.size(), -1);
  for (const auto& [before, after] : pairs) renumbering.number[before] = static_cast<int>(after);
  renumbering.shift = static_cast<int>(b.size()) - static_cast<int>(a.size());
  return pairs;
}

}  // namespace

// ---- the world -------------------------------------------------------------------------------

WorldParts world_parts() {
  WorldParts parts;
  pack_board();
  parts.header = world_header_form();
  for (int16_t n = 0; n <= board_store.last_board; ++n) parts.boards.push_back(stored_board_bytes(n));
  unpack_board(world_header.current_board);
  return parts;
}

namespace {

BoardIdentity identity_of_stored(const std::vector<uint8_t>& bytes) {
  unpack_board_bytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return identity_of_board();
}

// The form of a stored board, its references renumbered.
TextForm renumbered_form(const std::vector<uint8_t>& bytes, const Renumbering* renumbering) {
  unpack_board_bytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (renumbering != nullptr) {
    for (int direction = 0; direction < 4; ++direction) {
      board.settings.exit(direction) = renumbering->reference(board.settings.exit(direction));
    }
    for (int i = 1; i <= board.actor_count; ++i) {
      if (is_passage(i)) board.actors[i].param3 = renumbering->reference(board.actors[i].param3);
    }
  }
  return board_form();
}

// Whether the old board's references, renumbered, are the new board's.
bool references_follow(const BoardIdentity& before, const BoardIdentity& after, const Renumbering& renumbering) {
  if (before.passages.size() != after.passages.size()) return false;
  for (int direction = 0; direction < 4; ++direction) {
    if (renumbering.reference(before.exits[direction]) != after.exits[direction]) return false;
  }
  for (size_t k = 0; k < before.passages.size(); ++k) {
    if (before.passages[k].first != after.passages[k].first ||
        renumbering.reference(before.passages[k].second) != after.passages[k].second) {
      return false;
    }
  }
  return true;
}

void paired_board_changes(const WorldParts& before, const WorldParts& after, size_t n, size_t m,
                          const std::vector<BoardIdentity>& a, const std::vector<BoardIdentity>& b,
                          const Renumbering& renumbering, Lines& out) {
  const std::vector<uint8_t>& old_bytes = before.boards[n];
  const std::vector<uint8_t>& new_bytes = after.boards[m];
  bool identical_numbers = std::all_of(a[n].exits.begin(), a[n].exits.end(),
                                       [&](uint8_t v) { return renumbering.reference(v) == v; }) &&
                           std::all_of(a[n].passages.begin(), a[n].passages.end(), [&](const auto& p) {
                             return renumbering.reference(p.second) == p.second;
                           });
  std::string label = board_label(b[m].title, m);
  if (n != m) out.push_back(board_label(a[n].title, n) + " renumbered " + std::to_string(n) + " \u2192 " + std::to_string(m));
  if (a[n].hash == b[m].hash && references_follow(a[n], b[m], renumbering)) {
    // Alike but for references that follow the renumbering: bytes that
    // still differ where nothing was renumbered differ in their packing.
    if (identical_numbers && old_bytes != new_bytes) out.push_back(label + ": stored bytes changed");
    return;
  }
  TextForm was = renumbered_form(old_bytes, &renumbering);
  TextForm now = renumbered_form(new_bytes, nullptr);
  board_changes(was, now, label, out);
}

}  // namespace

std::vector<std::string> world_differences(const WorldParts& before, const WorldParts& after) {
  Lines out;
  std::vector<BoardIdentity> a, b;
  for (const auto& bytes : before.boards) a.push_back(identity_of_stored(bytes));
  for (const auto& bytes : after.boards) b.push_back(identity_of_stored(bytes));
  Renumbering renumbering;
  pair_boards(a, b, renumbering);
  // The current board follows its board: only a change beyond that is one.
  TextForm header_before = before.header;
  if (header_before.contains("current_board") && header_before["current_board"].is_number_integer()) {
    header_before["current_board"] = renumbering.reference(static_cast<uint8_t>(header_before["current_board"].get<int>()));
  }
  for (const std::string& change : changed_members(header_before, after.header, {})) out.push_back("world: " + change);
  // In the first world's order, then the boards added.
  std::vector<bool> kept(b.size(), false);
  for (size_t n = 0; n < a.size(); ++n) {
    int m = renumbering.number[n];
    if (m < 0) {
      out.push_back(board_label(a[n].title, n) + " removed");
      continue;
    }
    kept[static_cast<size_t>(m)] = true;
    paired_board_changes(before, after, n, static_cast<size_t>(m), a, b, renumbering, out);
  }
  for (size_t m = 0; m < b.size(); ++m) {
    if (!kept[m]) out.push_back(board_label(b[m].title, m) + " added");
  }
  return out;
}
