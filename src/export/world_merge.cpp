// Sections: three-way values; program lines; squares; actors; boards; the world.
#include "export/world_merge.h"

#include <algorithm>

#include "export/board_form.h"
#include "export/sequence_alignment.h"
#include "export/byte_text.h"
#include "export/world_diff.h"
#include "export/world_json.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"

namespace {

using Lines = std::vector<std::string>;

// ---- three-way values ---------------------------------------------------------------

// Which side a value is taken from, or a clash (ours is then kept).
enum class Side : uint8_t { kOurs, kTheirs, kClash };

Side side_of(const TextForm& base, const TextForm& ours, const TextForm& theirs) {
  if (ours == theirs || theirs == base) return Side::kOurs;
  if (ours == base) return Side::kTheirs;
  return Side::kClash;
}

const TextForm kAbsent;

const TextForm& member_or_absent(const TextForm& object, const std::string& key) {
  auto found = object.find(key);
  return found == object.end() ? kAbsent : *found;
}

std::string shown(const TextForm& value) { return value.is_null() ? "(none)" : inline_value(value); }

std::string clash_line(const std::string& where, const TextForm& ours, const TextForm& theirs) {
  return where + ": ours " + shown(ours) + ", theirs " + shown(theirs);
}

// ---- program lines --------------------------------------------------------------------

// For each base line, the line of the side it was kept as, or -1.
std::vector<long> kept_lines(const TextForm& base, const TextForm& side) {
  std::vector<long> kept(base.size(), -1);
  for (const Step& step : align_by(base.size(), side.size(), [&](size_t i, size_t j) { return base[i] == side[j]; })) {
    if (step.kind == Step::kSame) kept[step.before] = static_cast<long>(step.after);
  }
  return kept;
}

TextForm lines_between(const TextForm& lines, size_t from, size_t to) {
  TextForm out = TextForm::array();
  for (size_t i = from; i < to; ++i) out.push_back(lines[i]);
  return out;
}

// A program both sides changed, merged as text merges: between the base
// lines both kept, each stretch is taken from the side that changed it.
// Null, with the first stretch both changed differently in `clash`, when
// they overlap.
TextForm merged_program(const TextForm& base, const TextForm& ours, const TextForm& theirs, std::string& clash) {
  std::vector<long> in_ours = kept_lines(base, ours), in_theirs = kept_lines(base, theirs);
  TextForm out = TextForm::array();
  size_t b = 0, o = 0, t = 0;
  for (size_t next = 0; next <= base.size(); ++next) {
    bool sync = next == base.size() || (in_ours[next] >= 0 && in_theirs[next] >= 0);
    if (!sync) continue;
    size_t o_end = next == base.size() ? ours.size() : static_cast<size_t>(in_ours[next]);
    size_t t_end = next == base.size() ? theirs.size() : static_cast<size_t>(in_theirs[next]);
    TextForm b_part = lines_between(base, b, next), o_part = lines_between(ours, o, o_end),
             t_part = lines_between(theirs, t, t_end);
    Side side = side_of(b_part, o_part, t_part);
    if (side == Side::kClash) {
      clash = "line " + std::to_string(o + 1) + ": ours " + inline_value(o_part) + ", theirs " + inline_value(t_part);
      return TextForm();
    }
    for (const TextForm& line : side == Side::kTheirs ? t_part : o_part) out.push_back(line);
    if (next < base.size()) out.push_back(base[next]);
    b = next + 1;
    o = o_end + 1;
    t = t_end + 1;
  }
  return out;
}

// Merges an object's members one by one, except those skipped; members are
// in ours' order, then those only theirs has.
TextForm merged_members(const TextForm& base, const TextForm& ours, const TextForm& theirs, const std::string& label,
                        const std::vector<std::string>& skip, Lines& clashes) {
  TextForm out = TextForm::object();
  auto take = [&](const std::string& key) {
    if (std::find(skip.begin(), skip.end(), key) != skip.end()) return;
    const TextForm& b = member_or_absent(base, key);
    const TextForm& o = member_or_absent(ours, key);
    const TextForm& t = member_or_absent(theirs, key);
    Side side = side_of(b, o, t);
    if (side == Side::kClash && key == "program" && b.is_array() && o.is_array() && t.is_array()) {
      std::string clash;
      TextForm program = merged_program(b, o, t, clash);
      if (!program.is_null()) {
        out[key] = program;
        return;
      }
      clashes.push_back(label + "\"program\" " + clash + " (ours kept)");
      out[key] = o;
      return;
    }
    // The board a world opens on is where its last author left off, not
    // something either author made: ours, never a clash.
    if (side == Side::kClash && key != "current_board") clashes.push_back(clash_line(label + "\"" + key + "\"", o, t));
    const TextForm& chosen = side == Side::kTheirs ? t : o;
    if (!chosen.is_null()) out[key] = chosen;
  };
  for (const auto& item : ours.items()) take(item.key());
  for (const auto& item : theirs.items()) {
    if (!ours.contains(item.key())) take(item.key());
  }
  return out;
}

// ---- squares ---------------------------------------------------------------------------

constexpr size_t kCellText = 4;

TextForm merged_rows(const TextForm& base, const TextForm& ours, const TextForm& theirs, const std::string& label,
                     Lines& clashes) {
  TextForm rows = ours;
  for (size_t y = 0; y < rows.size() && y < base.size() && y < theirs.size(); ++y) {
    Side side = side_of(base[y], ours[y], theirs[y]);
    if (side == Side::kOurs) continue;
    if (side == Side::kTheirs) {
      rows[y] = theirs[y];
      continue;
    }
    // Both changed the row: square by square.
    const std::string& b = base[y].get_ref<const std::string&>();
    const std::string& o = ours[y].get_ref<const std::string&>();
    const std::string& t = theirs[y].get_ref<const std::string&>();
    std::string row = o;
    for (size_t x = 0; x * (kCellText + 1) + kCellText <= row.size(); ++x) {
      size_t at = x * (kCellText + 1);
      std::string bc = b.substr(at, kCellText), oc = o.substr(at, kCellText), tc = t.substr(at, kCellText);
      Side cell = side_of(TextForm(bc), TextForm(oc), TextForm(tc));
      if (cell == Side::kTheirs) row.replace(at, kCellText, tc);
      if (cell == Side::kClash) {
        clashes.push_back(label + "square (" + std::to_string(x + 1) + ", " + std::to_string(y + 1) + "): ours " + oc +
                          ", theirs " + tc);
      }
    }
    rows[y] = row;
  }
  return rows;
}

// ---- actors ------------------------------------------------------------------------------

// Actors are followed by their index: each actor both sides kept is merged
// field by field; actors added after the base's last are taken from the one
// side that added them. Lists that changed length otherwise are taken whole
// from the one side that changed them, or clash.
TextForm merged_actors(const TextForm& base, const TextForm& ours, const TextForm& theirs, const std::string& label,
                       Lines& clashes) {
  Side whole = side_of(base, ours, theirs);
  if (whole != Side::kClash) return whole == Side::kTheirs ? theirs : ours;
  if (ours.size() < base.size() || theirs.size() < base.size()) {
    clashes.push_back(label + "actors: both sides changed the list and one removed actors (ours kept)");
    return ours;
  }
  TextForm out = TextForm::array();
  for (size_t i = 0; i < base.size(); ++i) {
    out.push_back(merged_members(base[i], ours[i], theirs[i], label + "actor " + std::to_string(i) + ": ", {}, clashes));
  }
  bool ours_added = ours.size() > base.size(), theirs_added = theirs.size() > base.size();
  if (ours_added && theirs_added) {
    clashes.push_back(label + "actors: both sides added actors after actor " + std::to_string(base.size() - 1) +
                      " (ours kept)");
  }
  const TextForm& extra = ours_added || !theirs_added ? ours : theirs;
  for (size_t i = base.size(); i < extra.size(); ++i) out.push_back(extra[i]);
  return out;
}

// ---- boards ------------------------------------------------------------------------------

std::string board_label(const TextForm& form, size_t n) {
  const TextForm& title = member_or_absent(form, "title");
  const TextForm& text = title.is_object() ? member_or_absent(title, "text") : title;
  return "board " + std::to_string(n) + " " + quoted_bytes(text.is_string() ? text.get<std::string>() : "") + ": ";
}

TextForm merged_board(const TextForm& base, const TextForm& ours, const TextForm& theirs, size_t n, Lines& clashes) {
  std::string label = board_label(ours, n);
  TextForm out = merged_members(base, ours, theirs, label, {"rows", "actors", "bare"}, clashes);
  // Squares stored without their actor on any side stay so.
  TextForm bare = TextForm::array();
  for (const TextForm* side : {&ours, &theirs, &base}) {
    for (const TextForm& square : member_or_absent(*side, "bare")) {
      if (std::find(bare.begin(), bare.end(), square) == bare.end()) bare.push_back(square);
    }
  }
  if (!bare.empty()) out["bare"] = bare;
  out["rows"] = merged_rows(base["rows"], ours["rows"], theirs["rows"], label, clashes);
  out["actors"] = merged_actors(base["actors"], ours["actors"], theirs["actors"], label, clashes);
  return out;
}

// Where one merged board comes from: its board in each world (-1 where it
// has none).
struct Source {
  int base = -1;
  int ours = -1;
  int theirs = -1;
};

// The form of a stored board, its references renumbered into the merge.
TextForm form_in_merge(BoardSet& set, int n, const Renumbering& renumbering) {
  open_renumbered(set.bytes(static_cast<size_t>(n)), &renumbering);
  return board_form();
}

bool changed_from_base(BoardSet& base, BoardSet& side, size_t n, size_t m, const Renumbering& renumbering) {
  if (base.bytes_hash(n) == side.bytes_hash(m) && base.bytes(n) == side.bytes(m) &&
      references_keep_numbers(base.identity(n), renumbering)) {
    return false;
  }
  return base.identity(n).hash != side.identity(m).hash ||
         !references_follow(base.identity(n), side.identity(m), renumbering);
}

// ---- the world ------------------------------------------------------------------------------

// The merged world's boards, and how each world's numbers map into it.
struct Plan {
  std::vector<Source> boards;
  Renumbering base, ours, theirs;  // each world's numbers in the merge
  std::vector<int> kept_though_theirs_deleted;  // base numbers of boards ours changed and theirs deleted
};

// Which boards the merge holds, in ours' order with theirs' added boards
// after; a board deleted on one side stays deleted unless the other side
// changed it (a clash when ours deleted it: ours is kept).
Plan plan_boards(BoardSet& b, BoardSet& o, BoardSet& t, Lines& clashes) {
  Renumbering to_ours = pair_boards(b, o), to_theirs = pair_boards(b, t);
  std::vector<int> base_of_ours(o.size(), -1), base_of_theirs(t.size(), -1);
  for (size_t n = 0; n < b.size(); ++n) {
    if (to_ours.after(n) >= 0) base_of_ours[static_cast<size_t>(to_ours.after(n))] = static_cast<int>(n);
    if (to_theirs.after(n) >= 0) base_of_theirs[static_cast<size_t>(to_theirs.after(n))] = static_cast<int>(n);
  }
  Plan plan;
  for (size_t m = 0; m < o.size(); ++m) {
    int n = base_of_ours[m];
    Source source{n, static_cast<int>(m), n < 0 ? -1 : to_theirs.after(static_cast<size_t>(n))};
    if (n >= 0 && source.theirs < 0) {
      if (!changed_from_base(b, o, static_cast<size_t>(n), m, to_ours)) continue;
      clashes.push_back("board " + std::to_string(n) + " " + quoted_bytes(b.identity(static_cast<size_t>(n)).title) +
                        ": changed in ours, deleted in theirs (ours kept)");
      plan.kept_though_theirs_deleted.push_back(n);
    }
    plan.boards.push_back(source);
  }
  for (size_t n = 0; n < b.size(); ++n) {
    int in_theirs = to_theirs.after(n);
    if (to_ours.after(n) < 0 && in_theirs >= 0 &&
        changed_from_base(b, t, n, static_cast<size_t>(in_theirs), to_theirs)) {
      clashes.push_back("board " + std::to_string(n) + " " + quoted_bytes(b.identity(n).title) +
                        ": deleted in ours, changed in theirs (ours kept)");
    }
  }
  for (size_t k = 0; k < t.size(); ++k) {
    if (base_of_theirs[k] < 0) plan.boards.push_back({-1, -1, static_cast<int>(k)});
  }
  auto numbering = [&](size_t count, int Source::*side) {
    Renumbering renumbering;
    renumbering.number.assign(count, -1);
    for (size_t r = 0; r < plan.boards.size(); ++r) {
      int n = plan.boards[r].*side;
      if (n >= 0) renumbering.number[static_cast<size_t>(n)] = static_cast<int>(r);
    }
    renumbering.shift = static_cast<int>(plan.boards.size()) - static_cast<int>(count);
    return renumbering;
  };
  plan.base = numbering(b.size(), &Source::base);
  plan.ours = numbering(o.size(), &Source::ours);
  plan.theirs = numbering(t.size(), &Source::theirs);
  return plan;
}

// The stored bytes of board r of the merge, when one world's bytes serve
// as they stand: no side changed it but one, and no number in it moves.
const std::vector<uint8_t>* bytes_as_they_stand(BoardSet& b, BoardSet& o, BoardSet& t, const Source& s,
                                               const Plan& plan) {
  if (!plan.base.keeps_numbers() || !plan.ours.keeps_numbers() || !plan.theirs.keeps_numbers()) return nullptr;
  if (s.ours < 0) return &t.bytes(static_cast<size_t>(s.theirs));
  if (s.base < 0 || s.theirs < 0) return &o.bytes(static_cast<size_t>(s.ours));
  const auto& base = b.bytes(static_cast<size_t>(s.base));
  const auto& ours = o.bytes(static_cast<size_t>(s.ours));
  const auto& theirs = t.bytes(static_cast<size_t>(s.theirs));
  if (ours == base || ours == theirs) return ours == base ? &theirs : &ours;
  if (theirs == base) return &ours;
  return nullptr;
}

constexpr const char* kExitKeys[4] = {"exit_north", "exit_south", "exit_west", "exit_east"};

// Theirs' deletion of a board the merge keeps sent their references to it
// to board 0; those references lead to it again, so that the reset is not
// taken as theirs' change and the kept board stays where the exits and
// passages of ours and the base lead.
void restore_references_to_kept_boards(BoardSet& b, BoardSet& t, const Source& s, const Plan& plan, TextForm& theirs) {
  const std::vector<int>& kept = plan.kept_though_theirs_deleted;
  if (kept.empty()) return;
  auto was_kept = [&](uint8_t v) { return std::find(kept.begin(), kept.end(), v) != kept.end(); };
  const BoardIdentity& before = b.identity(static_cast<size_t>(s.base));
  const BoardIdentity& after = t.identity(static_cast<size_t>(s.theirs));
  for (size_t direction = 0; direction < 4; ++direction) {
    if (after.exits[direction] == 0 && was_kept(before.exits[direction])) {
      theirs[kExitKeys[direction]] = plan.base.reference(before.exits[direction]);
    }
  }
  for (const auto& [index, destination] : before.passages) {
    auto found = std::find(after.passages.begin(), after.passages.end(), std::make_pair(index, uint8_t{0}));
    if (found != after.passages.end() && was_kept(destination)) {
      theirs["actors"][static_cast<size_t>(index)]["param3"] = plan.base.reference(destination);
    }
  }
}

void merge_board(BoardSet& b, BoardSet& o, BoardSet& t, const Source& s, const Plan& plan, size_t r, Lines& clashes) {
  auto n = static_cast<int16_t>(r);
  if (const std::vector<uint8_t>* bytes = bytes_as_they_stand(b, o, t, s, plan)) {
    put_board_bytes(n, *bytes);
    return;
  }
  TextForm ours = s.ours >= 0 ? form_in_merge(o, s.ours, plan.ours) : form_in_merge(t, s.theirs, plan.theirs);
  TextForm merged = ours;
  if (s.base >= 0 && s.ours >= 0 && s.theirs >= 0) {
    TextForm base = form_in_merge(b, s.base, plan.base);
    TextForm theirs = form_in_merge(t, s.theirs, plan.theirs);
    restore_references_to_kept_boards(b, t, s, plan, theirs);
    merged = merged_board(base, ours, theirs, r, clashes);
  }
  // The side's own bytes where the merge is that side as it stands.
  const std::vector<uint8_t>& side_bytes = s.ours >= 0 ? o.bytes(static_cast<size_t>(s.ours))
                                                       : t.bytes(static_cast<size_t>(s.theirs));
  bool side_numbers_kept = s.ours >= 0 ? plan.ours.keeps_numbers() : plan.theirs.keeps_numbers();
  if (merged == ours && side_numbers_kept) {
    put_board_bytes(n, side_bytes);
    return;
  }
  std::string pointer = "/boards/" + std::to_string(r);
  try {
    import_board_form(merged, pointer, n);
  } catch (const FormFault& fault) {
    // Changes that each hold together may not together: ours stands.
    clashes.push_back(board_label(ours, r) + "the merged board does not hold together (" + fault.what +
                      "): ours kept");
    try {
      import_board_form(ours, pointer, n);
    } catch (const FormFault&) {
      // Ours as stored, when even its fields no longer pack (a board
      // stored tighter than the editor packs it).
      put_board_bytes(n, side_bytes);
    }
  }
}

TextForm header_in_merge(const TextForm& header, const Renumbering& renumbering) {
  TextForm out = header;
  const TextForm& current = member_or_absent(header, "current_board");
  if (current.is_number_integer()) out["current_board"] = renumbering.reference(current.get<uint8_t>());
  return out;
}

}  // namespace

std::vector<std::string> merge_worlds(const WorldParts& base, const WorldParts& ours, const WorldParts& theirs) {
  Lines clashes;
  BoardSet b(base), o(ours), t(theirs);
  Plan plan = plan_boards(b, o, t, clashes);
  TextForm header = merged_members(header_in_merge(base.header, plan.base), header_in_merge(ours.header, plan.ours),
                                   header_in_merge(theirs.header, plan.theirs), "world: ", {}, clashes);
  TextCoding coding = form_text_coding;
  form_text_coding = TextCoding::kStoredBytes;
  unload_world();
  board_store.last_board = static_cast<int16_t>(plan.boards.size() - 1);
  for (size_t r = 0; r < plan.boards.size(); ++r) merge_board(b, o, t, plan.boards[r], plan, r, clashes);
  try {
    import_header_form(header, board_store.last_board);
  } catch (const FormFault& fault) {
    clashes.push_back("world: the merged header does not hold together (" + fault.what + "): ours kept");
    import_header_form(header_in_merge(ours.header, plan.ours), board_store.last_board);
  }
  form_text_coding = coding;
  unpack_board(world_header.current_board);
  return clashes;
}
