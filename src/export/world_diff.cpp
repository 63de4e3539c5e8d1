// Sections: values as text; sequence alignment; programs; actors; squares;
// boards; the world.
#include "export/world_diff.h"

#include <algorithm>
#include <cstdint>

#include "export/byte_text.h"
#include "world/records.h"

namespace {

using Lines = std::vector<std::string>;

// ---- values as text -------------------------------------------------------------------

// A value on one line: strings with byte_text's escapes, lists and objects inline.
std::string inline_value(const TextForm& value) {
  // Strings go through quoted_bytes because dump() throws on bytes that are not valid UTF-8.
  if (value.is_string()) return quoted_bytes(value.get_ref<const std::string&>());
  if (value.is_array() || value.is_object()) {
    std::string out(value.is_array() ? "[" : "{");
    bool first = true;
    // items() also gives array elements a key, their index as text, so the key is written for
    // objects only. {"x": 3, "y": [1, 2]} comes out in just that form.
    for (const auto& item : value.items()) {
      if (!first) out += ", ";
      first = false;
      if (value.is_object()) out += quoted_bytes(item.key()) + ": ";
      out += inline_value(item.value());
    }
    return out + (value.is_array() ? "]" : "}");
  }
  // What remains is a number, a boolean or null, which dump() writes bare.
  return value.dump();
}

// `"key" before -> after` for each member that differs, except those skipped.
Lines changed_members(const TextForm& before, const TextForm& after, const std::vector<std::string>& skip) {
  // Works in two passes: members of `after` in their order, which finds changed and new ones, then
  // those found only in `before`. Values are compared whole, so a change deep inside a member
  // prints the entire member on both sides.
  Lines changes;
  auto skipped = [&](const std::string& key) { return std::find(skip.begin(), skip.end(), key) != skip.end(); };
  auto value_or_none = [](const TextForm& object, const std::string& key) {
    // The contains() test must come first: operator[] on a const object is undefined for a key
    // that is not there.
    return object.contains(key) ? inline_value(object[key]) : std::string("(none)");
  };
  for (const auto& item : after.items()) {
    if (skipped(item.key())) continue;
    if (!before.contains(item.key()) || before[item.key()] != item.value()) {
      changes.push_back("\"" + item.key() + "\" " + value_or_none(before, item.key()) + " -> " +
                        inline_value(item.value()));
    }
  }
  // Members present on both sides were settled above, so only those gone from `after` are reported
  // here and no key appears twice.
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
  // The index a kind does not use is set to 0, which is also a real index, so test the kind before
  // reading either one.
  enum Kind : uint8_t { kSame, kRemoved, kAdded } kind;
  size_t before;  // index in the first sequence (kSame, kRemoved)
  size_t after;   // index in the second (kSame, kAdded)
};

// Past this many pairs the middle is taken as replaced whole: the alignment
// is for reading, and no author reads a diff that large line by line.
constexpr size_t kAlignLimit = 4'000'000;

// The longest common subsequence of the two, after their common ends.
std::vector<Step> align(const std::vector<const TextForm*>& a, const std::vector<const TextForm*>& b) {
  // The elements are compared through the pointers, by value. Cutting off the common ends first
  // keeps the table below small for the usual case of a few edits in a long list.
  size_t head = 0;
  while (head < a.size() && head < b.size() && *a[head] == *b[head]) ++head;
  // The tail may not reach into the head. For [x] against [x, x] the head takes one element and
  // the tail must stay 0; otherwise n below would be 1 - 1 - 1 and wrap round to a huge size_t.
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && *a[a.size() - 1 - tail] == *b[b.size() - 1 - tail]) ++tail;
  size_t n = a.size() - head - tail;
  size_t m = b.size() - head - tail;
  std::vector<Step> steps;
  for (size_t i = 0; i < head; ++i) steps.push_back({Step::kSame, i, i});
  // A middle of 2000 by 2000 elements is still aligned, with a table of about 16 MB.
  if (n * m <= kAlignLimit) {
    // lengths[i][j]: common length of a[head+i..] and b[head+j..].
    std::vector<uint32_t> lengths((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> uint32_t& { return lengths[i * (m + 1) + j]; };
    // Filled from the ends backwards because each entry reads the ones at i + 1 and j + 1. The
    // extra last row and column stay 0: an empty rest has nothing in common with anything.
    for (size_t i = n; i-- > 0;) {
      for (size_t j = m; j-- > 0;) {
        at(i, j) = *a[head + i] == *b[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
      }
    }
    size_t i = 0, j = 0;
    while (i < n || j < m) {
      // Equal elements at the front can be taken at once without losing length. Otherwise the walk
      // goes towards the larger remaining length, and a tie removes first: [A] against [B] gives A
      // removed, then B added.
      if (i < n && j < m && *a[head + i] == *b[head + j]) {
        steps.push_back({Step::kSame, head + i++, head + j++});
      } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
        steps.push_back({Step::kRemoved, head + i++, 0});
      } else {
        steps.push_back({Step::kAdded, 0, head + j++});
      }
    }
  } else {
    // Elements equal on both sides of the middle are not looked for here, so they come out as
    // removed and added too.
    for (size_t i = 0; i < n; ++i) steps.push_back({Step::kRemoved, head + i, 0});
    for (size_t j = 0; j < m; ++j) steps.push_back({Step::kAdded, 0, head + j});
  }
  // The tail was counted from the back but is emitted from front to back, so the indices of the
  // steps keep rising.
  for (size_t k = 0; k < tail; ++k) steps.push_back({Step::kSame, a.size() - tail + k, b.size() - tail + k});
  return steps;
}

// The pointers lead into `array`, which must outlive them and stay unchanged. Anything but an
// array gives an empty list.
std::vector<const TextForm*> elements_of(const TextForm& array) {
  std::vector<const TextForm*> out;
  if (array.is_array()) {
    for (const TextForm& element : array) out.push_back(&element);
  }
  return out;
}

// ---- programs ---------------------------------------------------------------------------

const TextForm kNoProgram = TextForm::array();

// Returns a reference, which is why the fallback is a constant of the namespace and not a
// temporary. An actor without a program thus equals one with an empty program.
const TextForm& program_of(const TextForm& actor) { return actor.contains("program") ? actor["program"] : kNoProgram; }

// The changed lines, each "-N: text" (line N before) or "+N: text" (after).
Lines program_changes(const TextForm& before, const TextForm& after) {
  // Removed lines are numbered in the old program and added ones in the new. [A, B, C] against [A,
  // D, C] gives -2 for B and +2 for D, as index 1 is written from 1.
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
  // The index counts from 0. A missing coordinate prints as 0, and asking for it as a TextForm
  // lets a value of any type print instead of throwing.
  return "actor " + std::to_string(index) + " at (" + actor.value("x", TextForm(0)).dump() + ", " +
         actor.value("y", TextForm(0)).dump() + ")";
}

void describe_changed_actor(const std::string& board, const TextForm& before, const TextForm& after, size_t index,
                            Lines& out) {
  // The label takes place and number from `after`, so a moved actor is named by where it is now;
  // its old x or y still shows among the fields.
  std::string label = board + ": " + actor_label(after, index);
  Lines fields = changed_members(before, after, {"program"});
  if (!fields.empty()) out.push_back(label + ": " + joined(fields));
  // The program was skipped above because it would print whole on one line. Here it gets a heading
  // and its own line diff.
  if (program_of(before) != program_of(after)) {
    out.push_back(label + ": program changed");
    Lines lines = program_changes(program_of(before), program_of(after));
    out.insert(out.end(), lines.begin(), lines.end());
  }
}

// Actors are matched as a whole where they can be; the rest of each stretch
// between matches is taken pairwise as changed, the remainder added or removed.
void actor_changes(const std::string& board, const TextForm& before, const TextForm& after, Lines& out) {
  std::vector<const TextForm*> a = elements_of(before), b = elements_of(after);
  std::vector<Step> steps = align(a, b);
  size_t k = 0;
  while (k < steps.size()) {
    if (steps[k].kind == Step::kSame) {
      ++k;
      continue;
    }
    // Collects a full stretch up to the next match before reporting, since align compares whole
    // actors and one changed field shows up as a removal plus an addition. The inner loop moves k
    // on, so the outer one resumes at a match or at the end.
    std::vector<size_t> removed, added;
    for (; k < steps.size() && steps[k].kind != Step::kSame; ++k) {
      if (steps[k].kind == Step::kRemoved) removed.push_back(steps[k].before);
      if (steps[k].kind == Step::kAdded) added.push_back(steps[k].after);
    }
    // With actors 2 and 3 removed and a new actor 2 added, the first pair is reported as actor 2
    // changed and old actor 3 as removed.
    size_t paired = std::min(removed.size(), added.size());
    for (size_t p = 0; p < paired; ++p) describe_changed_actor(board, *a[removed[p]], *b[added[p]], added[p], out);
    for (size_t p = paired; p < removed.size(); ++p) {
      out.push_back(board + ": " + actor_label(*a[removed[p]], removed[p]) + " removed");
    }
    for (size_t p = paired; p < added.size(); ++p) {
      out.push_back(board + ": " + actor_label(*b[added[p]], added[p]) + " added");
    }
  }
}

// ---- squares -------------------------------------------------------------------------------

// How many squares differ, and the rectangle that holds them.
std::string square_changes(const TextForm& before, const TextForm& after) {
  // The rectangle starts inside out, beyond the board on one side and 0 on the other, so the first
  // differing square sets all four edges.
  int count = 0, left = kBoardWidth + 1, right = 0, top = kBoardHeight + 1, bottom = 0;
  for (int y = 1; y <= kBoardHeight; ++y) {
    // Gives null when the list is too short or the entry is no string; such a row is left out of
    // the count.
    auto row = [y](const TextForm& rows) {
      return rows.size() >= static_cast<size_t>(y) ? rows[y - 1].get_ptr<const std::string*>() : nullptr;
    };
    const std::string* a = row(before);
    const std::string* b = row(after);
    if (a == nullptr || b == nullptr || *a == *b) continue;
    for (int x = 1; x <= kBoardWidth; ++x) {
      // Squares start five characters apart and the first four are compared, so square 3 is
      // characters 10 to 13. Both rows must reach that far: compare() throws when `at` lies past
      // the end of either.
      size_t at = static_cast<size_t>(x - 1) * 5;
      if (a->compare(at, 4, *b, at, 4) == 0) continue;
      ++count;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // An empty text tells board_changes to write no line.
  if (count == 0) return "";
  std::string corner = "(" + std::to_string(left) + ", " + std::to_string(top) + ")";
  if (count == 1) return "1 square changed at " + corner;
  return std::to_string(count) + " squares changed within " + corner + "-(" + std::to_string(right) + ", " +
         std::to_string(bottom) + ")";
}

// ---- boards ---------------------------------------------------------------------------------

std::string board_label(const TextForm& form, size_t n) {
  // The conditional yields a temporary, either a copy of the title or an empty string, and binding
  // it to the reference keeps it alive until the function returns.
  const TextForm& title = form.contains("title") ? form["title"] : TextForm("");
  // A title is either a plain string or an object with the string under "text"; get() throws on
  // any other type.
  std::string text = title.is_object() ? title.value("text", std::string()) : title.get<std::string>();
  return "board " + std::to_string(n) + " " + quoted_bytes(text);
}

void board_changes(const TextForm& before, const TextForm& after, size_t n, Lines& out) {
  std::string label = board_label(after, n);
  // Rows, actors and stored bytes are skipped because each gets its own, shorter report below.
  for (const std::string& change : changed_members(before, after, {"rows", "actors", "stored"})) {
    out.push_back(label + ": " + change);
  }
  // Both forms must have "rows" and "actors", as operator[] on a const form does not supply a
  // missing member.
  std::string squares = square_changes(before["rows"], after["rows"]);
  if (!squares.empty()) out.push_back(label + ": " + squares);
  actor_changes(label, before["actors"], after["actors"], out);
  // A missing "stored" counts as empty, so gaining or losing it is reported as well. The hex
  // itself is not printed.
  if (before.value("stored", std::string()) != after.value("stored", std::string())) {
    out.push_back(label + ": stored bytes changed");
  }
}

}  // namespace

// ---- the world -------------------------------------------------------------------------------

std::vector<std::string> world_differences(const TextForm& before, const TextForm& after) {
  Lines out;
  for (const std::string& change : changed_members(before, after, {"boards"})) out.push_back("world: " + change);
  const TextForm& a = before["boards"];
  const TextForm& b = after["boards"];
  // Boards are matched by number, not by title: one inserted in the middle makes the later ones
  // differ and the last one count as added. With 3 boards before and 5 after, 0 to 2 are compared
  // and 3 and 4 are added.
  size_t common = std::min(a.size(), b.size());
  for (size_t n = 0; n < common; ++n) {
    if (a[n] != b[n]) board_changes(a[n], b[n], n, out);
  }
  for (size_t n = common; n < b.size(); ++n) out.push_back(board_label(b[n], n) + " added");
  for (size_t n = common; n < a.size(); ++n) out.push_back(board_label(a[n], n) + " removed");
  return out;
}
