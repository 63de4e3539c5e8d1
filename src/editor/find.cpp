// Sections: reading the query; searching a board; searching the world; the
// list's lines; replacing; the command.
#include "editor/find.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "editor/board_list.h"
#include "editor/copy_slots.h"
#include "editor/editor_sidebar.h"
#include "editor/editor_state.h"
#include "editor/history.h"
#include "editor/plotting.h"
#include "elements/catalog.h"
#include "platform/input.h"
#include "platform/video.h"
#include "view/board_view.h"
#include "view/error_box.h"
#include "view/sidebar.h"
#include "view/sidebar_colours.h"
#include "view/text_panel.h"
#include "world/actors.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"

namespace {

// ---- reading the query ---------------------------------------------------------

char folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool starts_with_folded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (folded(text[i]) != folded(prefix[i])) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// "to 7", "TO 12": a passage destination, 0..255.
bool read_destination(std::string_view text, int& destination) {
  if (!starts_with_folded(text, "to ")) return false;
  std::string_view number = trimmed(text.substr(3));
  if (number.empty() || number.size() > 3) return false;
  int value = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > kMaxBoardNumber) return false;
  destination = value;
  return true;
}

// ---- colour words ----

// A word of a colour's full name ("light", "blue") is typed as its first
// three letters or more; the sidebar's short name ("Yel", "LBl") whole.
constexpr size_t kShortestColourWord = 3;

bool starts_word(std::string_view word, std::string_view typed) {
  return typed.size() >= kShortestColourWord && starts_with_folded(word, typed);
}

// The first word of the text and what follows it, spaces dropped.
std::string_view first_word(std::string_view text, std::string_view& rest) {
  text = trimmed(text);
  size_t space = text.find(' ');
  rest = space == std::string_view::npos ? std::string_view() : trimmed(text.substr(space + 1));
  return text.substr(0, space);
}

// The last word of a colour's full name: "Blue" of "Light Blue".
std::string_view hue_of(int colour) {
  std::string_view full = colour_full_name(colour);
  size_t space = full.find(' ');
  return space == std::string_view::npos ? full : full.substr(space + 1);
}

// The colours whose full name the typed words spell: both words ("dark
// blue"), or the hue alone ("blue", both shades); or whose short name is
// the one word.
uint16_t colours_spelt(std::string_view first, std::string_view second) {
  uint16_t colours = 0;
  for (int c = 0; c < 16; ++c) {
    std::string_view full = colour_full_name(c);
    size_t space = full.find(' ');
    std::string_view hue = hue_of(c);
    bool spelt = second.empty() ? starts_word(hue, first) || (first.size() == kShortestColourWord &&
                                                              starts_with_folded(colour_name(c), first))
                                : space != std::string_view::npos && starts_word(full.substr(0, space), first) &&
                                      starts_word(hue, second);
    if (spelt) colours = static_cast<uint16_t>(colours | (1u << c));
  }
  return colours;
}

// A set of colours names one hue ("gre" spells green and grey, so names
// none).
bool one_hue(uint16_t colours) {
  std::string_view hue;
  for (int c = 0; c < 16; ++c) {
    if ((colours & (1u << c)) == 0) continue;
    if (!hue.empty() && hue != hue_of(c)) return false;
    hue = hue_of(c);
  }
  return !hue.empty();
}

bool names_an_element(std::string_view text);

// "yellow normal", "dark blue lion", "yel solid": the colours the leading
// words name, and the element's name after them in `rest`; 0 when the text
// does not start with a colour followed by an element's name.
uint16_t read_colour_words(std::string_view text, std::string& rest) {
  std::string_view after_one, after_two;
  std::string_view one = first_word(text, after_one);
  std::string_view two = first_word(after_one, after_two);
  uint16_t colours = after_two.empty() ? 0 : colours_spelt(one, two);
  std::string_view element = after_two;
  if (!one_hue(colours)) {
    colours = after_one.empty() ? 0 : colours_spelt(one, {});
    element = after_one;
  }
  if (!one_hue(colours) || !names_an_element(element)) return 0;
  rest = std::string(element);
  return colours;
}

}  // namespace

bool parse_find_query(std::string_view typed, FindQuery& query) {
  std::string_view text = trimmed(typed);
  if (text.empty()) return false;
  query = FindQuery{};
  if (text.front() == '"') {
    query.kind = FindKind::kProgramText;
    query.text = std::string(text.substr(1));
    return !query.text.empty();
  }
  if (text.front() == '@') {
    query.kind = FindKind::kObjectName;
    query.text = std::string(trimmed(text.substr(1)));
    return true;
  }
  if (read_destination(text, query.destination)) {
    query.kind = FindKind::kPassage;
    return true;
  }
  query.kind = FindKind::kElement;
  query.colours = read_colour_words(text, query.text);
  if (query.colours == 0) query.text = std::string(text);
  return true;
}

namespace {

// ---- searching a board ---------------------------------------------------------

// The elements whose catalog name starts with the text; text elements have
// no name and are never found so.
std::array<bool, kElementCount> elements_named(std::string_view text) {
  std::array<bool, kElementCount> named{};
  for (int e = 0; e < kElementCount; ++e) {
    std::string name = element_catalog[e].name.str();
    named[static_cast<size_t>(e)] = !name.empty() && starts_with_folded(name, text);
  }
  return named;
}

bool names_an_element(std::string_view text) {
  std::array<bool, kElementCount> named = elements_named(text);
  return std::find(named.begin(), named.end(), true) != named.end();
}

std::string element_name(uint8_t element) { return element_spec(element).name.str(); }

// The colour a square is searched and listed by: its foreground; for an
// element drawn white on the paint colour (doors, passages) the light form
// of its background, which is the paint colour that makes it.
int square_colour(const Cell& cell) {
  if (element_spec(cell.element).colour == kColourWhiteOnPaint) return ((cell.colour >> 4) & 7) | 8;
  return cell.colour & 15;
}

// Whether the square is in one of the colours; a white-on-paint square is
// also in the dark form of its colour, as painting with either makes it.
bool in_colours(const Cell& cell, uint16_t colours) {
  if (colours == 0) return true;
  int colour = square_colour(cell);
  uint16_t its = static_cast<uint16_t>(1u << colour);
  if (element_spec(cell.element).colour == kColourWhiteOnPaint) its = static_cast<uint16_t>(its | (1u << (colour & 7)));
  return (its & colours) != 0;
}

// What a square matched, with the colour's full name when a colour was
// asked for, and then also in brief with the sidebar's short name.
FindMatch element_match(const FindQuery& query, const Cell& cell, int16_t number, int col, int row) {
  FindMatch match{number, static_cast<uint8_t>(col), static_cast<uint8_t>(row), element_name(cell.element), {}};
  if (query.colours == 0) return match;
  int colour = square_colour(cell);
  match.brief = std::string(colour_name(colour)) + " " + match.what;
  match.what = std::string(colour_full_name(colour)) + " " + match.what;
  return match;
}

// The line of the program holding byte `at`, without its line end.
std::string line_around(const std::vector<uint8_t>& program, size_t at) {
  size_t begin = at;
  while (begin > 0 && program[begin - 1] != '\r') --begin;
  size_t end = at;
  while (end < program.size() && program[end] != '\r') ++end;
  return std::string(program.begin() + static_cast<long>(begin), program.begin() + static_cast<long>(end));
}

// Where the text first stands in the program, letters in any case; npos
// when it does not.
size_t find_folded(const std::vector<uint8_t>& program, std::string_view text) {
  if (text.empty() || program.size() < text.size()) return std::string::npos;
  for (size_t at = 0; at + text.size() <= program.size(); ++at) {
    size_t i = 0;
    while (i < text.size() && folded(static_cast<char>(program[at + i])) == folded(text[i])) ++i;
    if (i == text.size()) return at;
  }
  return std::string::npos;
}

// What an actor's square matched, or nothing.
std::string actor_match(const FindQuery& query, const Actor& actor, uint8_t element) {
  const std::vector<uint8_t> empty;
  const std::vector<uint8_t>& program = actor.program ? *actor.program : empty;
  switch (query.kind) {
    case FindKind::kObjectName: {
      if (element != kObject || program.empty() || program[0] != '@') return {};
      std::string name = line_around(program, 0).substr(1);
      return starts_with_folded(name, query.text) ? "Object @" + name : std::string();
    }
    case FindKind::kProgramText: {
      if (element != kObject && element != kScroll) return {};
      size_t at = find_folded(program, query.text);
      if (at == std::string::npos) return {};
      return element_name(element) + " \"" + std::string(trimmed(line_around(program, at)));
    }
    case FindKind::kPassage:
      if (element != kPassage || actor.param3 != query.destination) return {};
      return "Passage to " + std::to_string(query.destination);
    case FindKind::kElement: break;
  }
  return {};
}

// The open board's matches, row by row, appended.
void search_open_board(const FindQuery& query, int16_t number, std::vector<FindMatch>& matches) {
  size_t first = matches.size();
  if (query.kind == FindKind::kElement) {
    std::array<bool, kElementCount> named = elements_named(query.text);
    for (int row = 1; row <= kBoardHeight; ++row) {
      for (int col = 1; col <= kBoardWidth; ++col) {
        const Cell& cell = board.cells[col][row];
        if (cell.element >= kElementCount || !named[cell.element] || !in_colours(cell, query.colours)) continue;
        matches.push_back(element_match(query, cell, number, col, row));
      }
    }
    return;
  }
  int last = std::clamp<int>(board.actor_count, 0, kMaxActorIndex);
  for (int i = 1; i <= last; ++i) {
    const Actor& actor = board.actors[i];
    if (!on_visible_board(actor.x, actor.y)) continue;
    std::string what = actor_match(query, actor, board.cells[actor.x][actor.y].element);
    if (!what.empty()) matches.push_back(FindMatch{number, actor.x, actor.y, std::move(what), {}});
  }
  std::sort(matches.begin() + static_cast<long>(first), matches.end(), [](const FindMatch& a, const FindMatch& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
}

}  // namespace

// ---- searching the world ---------------------------------------------------------

// The other boards are opened from their stored bytes into the open board's
// place one after another, and the open board is put back as it was: the
// stored boards are read, never written.
std::vector<FindMatch> find_in_world(const FindQuery& query) {
  std::vector<FindMatch> matches;
  const int16_t open = world_header.current_board;
  auto kept = std::make_unique<BoardState>(board);
  for (int16_t n = 0; n <= board_store.last_board; ++n) {
    if (n == open) {
      board = *kept;
    } else {
      uint16_t size = board_store.sizes[n];
      unpack_board_bytes(size == 0 ? nullptr : board_store.blocks[n].data.get(), size);
    }
    search_open_board(query, n, matches);
  }
  board = std::move(*kept);
  return matches;
}

// ---- the list's lines ----------------------------------------------------------

namespace {

// A list shows 42 characters of a line; a long title gives way to the
// square and what matched, down to its first few letters.
constexpr size_t kShownLineLength = 42;
constexpr size_t kShortestTitle = 8;

}  // namespace

std::string find_line(const FindMatch& match) {
  std::string head = "Board " + std::to_string(match.board) + " \"";
  std::string place = "\" " + std::to_string(match.col) + "," + std::to_string(match.row) + " ";
  bool too_long = head.size() + kShortestTitle + place.size() + match.what.size() > kShownLineLength;
  std::string tail = place + (too_long && !match.brief.empty() ? match.brief : match.what);
  std::string title = board_label(match.board, BoardZero::kTitleScreen);
  size_t room = kShownLineLength - std::min(head.size() + tail.size(), kShownLineLength);
  if (title.size() > room) title = title.substr(0, std::max(room, kShortestTitle));
  return head + title + tail;
}

// ---- replacing -----------------------------------------------------------------

namespace {

bool both_ask(const ElementSpec& a, const ElementSpec& b, TextField<20> ElementSpec::*prompt) {
  return !(a.*prompt).empty() && !(b.*prompt).empty();
}

// The slot's actor in place of actor i, keeping what both elements ask the
// author for (its character, its speeds, its direction, its destination, its
// program); the rest is the slot's. Its place and what it covers stay.
void retype_actor(int16_t i, const CopySlot& slot) {
  Actor& actor = board.actors[i];
  const ElementSpec& from = element_spec(board.cells[actor.x][actor.y].element);
  const ElementSpec& to = element_spec(slot.element);
  Actor next = duplicate_actor(slot.actor);
  next.x = actor.x;
  next.y = actor.y;
  next.under_element = actor.under_element;
  next.under_colour = actor.under_colour;
  next.link_a = actor.link_a;
  next.link_b = actor.link_b;
  if (both_ask(from, to, &ElementSpec::prompt_param1)) next.param1 = actor.param1;
  if (both_ask(from, to, &ElementSpec::prompt_param2)) next.param2 = static_cast<uint8_t>((next.param2 & 0x80) | (actor.param2 & 0x7F));
  if (both_ask(from, to, &ElementSpec::prompt_bullet)) next.param2 = static_cast<uint8_t>((next.param2 & 0x7F) | (actor.param2 & 0x80));
  if (both_ask(from, to, &ElementSpec::prompt_board)) next.param3 = actor.param3;
  if (both_ask(from, to, &ElementSpec::prompt_direction)) {
    next.step_x = actor.step_x;
    next.step_y = actor.step_y;
  }
  if (both_ask(from, to, &ElementSpec::prompt_program)) {
    next.program = actor.program;
    next.program_length = actor.program_length;
    next.program_pos = actor.program_pos;
  }
  actor = std::move(next);
  board.cells[actor.x][actor.y] = Cell{slot.element, slot.colour};
}

// The stored bytes the retyped actor adds: the slot's program where it
// takes the slot's, and the runs its square may split off.
uint32_t retype_growth(int16_t i, const CopySlot& slot) {
  const Actor& actor = board.actors[i];
  uint32_t runs = 2 * kPackedRunSize;
  if (both_ask(element_spec(board.cells[actor.x][actor.y].element), element_spec(slot.element),
               &ElementSpec::prompt_program)) {
    return runs;
  }
  int old_length = actor.program ? std::max<int>(actor.program_length, 0) : 0;
  int new_length = slot.actor.program ? std::max<int>(slot.actor.program_length, 0) : 0;
  return static_cast<uint32_t>(std::max(0, new_length - old_length)) + runs;
}

void replace_square(int col, int row, ReplaceTally& tally, bool& changed) {
  int16_t index = find_actor_at(static_cast<int16_t>(col), static_cast<int16_t>(row));
  int slot_number = slot_of_pattern(editor.pattern_index);
  const CopySlot* slot = slot_number > 0 ? &slot_record(slot_number) : nullptr;
  bool pattern_actor = slot != nullptr && slot->holds_actor;
  bool pattern_player = slot != nullptr && slot->holds_player;
  if (index == 0 || pattern_player || (index > 0 && !pattern_actor)) {
    ++tally.left_out;
    return;
  }
  if (index > 0) {
    if (board_would_overflow(retype_growth(index, *slot))) {
      ++tally.left_out;
      return;
    }
    retype_actor(index, *slot);
    mark_world_changed();
    refresh_square_cross(col, row);
  } else if (plot_pattern_at(col, row) != PlotOutcome::kPlotted) {
    ++tally.left_out;
    return;
  }
  ++tally.replaced;
  changed = true;
}

}  // namespace

ReplaceTally replace_matches(const std::vector<FindMatch>& matches) {
  ReplaceTally tally;
  const int16_t open = world_header.current_board;
  size_t next = 0;
  while (next < matches.size()) {
    int16_t n = matches[next].board;
    if (n != world_header.current_board) change_board(n);
    bool changed = false;
    for (; next < matches.size() && matches[next].board == n; ++next) {
      replace_square(matches[next].col, matches[next].row, tally, changed);
    }
    tally.boards += changed ? 1 : 0;
  }
  if (world_header.current_board != open) change_board(open);
  return tally;
}

// ---- the command -----------------------------------------------------------------

namespace {

constexpr int kFieldWidth = 16;
constexpr int kQueryLength = 40;

// The last search, so that F and an empty prompt list it again where the
// author left it.
struct FindMemory {
  std::string typed;
  int16_t position = 1;
};
FindMemory last_find;

// What the author typed at "Find:"; empty after Escape or an empty Enter,
// which input.key tells apart.
std::string ask_query() {
  for (int row = 3; row <= 5; ++row) sidebar_clear_row(row);
  screen_write(63, 3, kWhiteOnBlue, "Find:");
  screen_write(63, 5, 0x0F, std::string(kFieldWidth, ' '));
  std::string typed;
  prompt_text(63, 5, kYellowOnBlue, 0x0F, kFieldWidth, kQueryLength, FieldMode::kAny, typed);
  for (int row = 3; row <= 5; ++row) sidebar_clear_row(row);
  return typed;
}

std::string counted(int count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string list_title(size_t found) {
  std::string title = std::to_string(found) + " found";
  if (found > static_cast<size_t>(kPanelCapacity)) title += ", the first " + std::to_string(kPanelCapacity) + " listed";
  return title;
}

void go_to_match(const FindMatch& match) {
  if (match.board != world_header.current_board) {
    change_board(match.board);
    refresh_editor_screen();
  }
  editor.cursor_col = match.col;
  editor.cursor_row = match.row;
  keep_cursor_in_view();
  draw_cursor_glyph();
}

// Asks "Replace N squares? " on the list's title row and replaces on yes;
// true when it did. No or Escape goes back to the list.
bool offer_replace(const std::vector<FindMatch>& matches) {
  std::string question = "Replace " + counted(static_cast<int>(matches.size()), "square", "squares") + "? ";
  panel_title_row(question + " ");
  int x = (kPanelWidth - static_cast<int>(question.size()) - 1) / 2 + kPanelLeft;
  if (!ask_yes_no_at(x, kPanelTitleRow, question)) return false;
  ReplaceTally tally = replace_matches(matches);
  history_name_step("Replace " + counted(tally.replaced, "square", "squares") + " on " +
                    counted(tally.boards, "board", "boards"));
  refresh_editor_screen();
  show_sidebar_message("on " + counted(tally.boards, "board", "boards"),
                       tally.left_out > 0 ? std::to_string(tally.left_out) + " left out" : std::string());
  screen_write(63, 3, kYellowOnBlue, "Replaced " + std::to_string(tally.replaced));
  editor.message_shown = true;
  return true;
}

void show_list_hint(FindKind kind) {
  show_sidebar_message("Enter: go there", kind == FindKind::kElement ? "R: replace all" : "Esc: close");
}

// Shows the matches until the author goes to one, replaces them or leaves.
void run_list(const FindQuery& query, const std::vector<FindMatch>& matches) {
  TextPanel panel;
  panel_reset(panel);
  panel.title = list_title(matches.size());
  for (const FindMatch& match : matches) panel_add_item(panel, find_line(match));
  panel.position = static_cast<int16_t>(std::clamp<int>(last_find.position, 1, panel.line_count));
  show_list_hint(query.kind);
  panel_open_window(panel);
  bool replaced = false;
  for (;;) {
    panel_run(panel, kPanelNoLinks | kPanelLetterKeys);
    if (panel_cancelled || input.key == KEY_ENTER || input.fire) break;
    if ((input.key == 'R' || input.key == 'r') && query.kind == FindKind::kElement) {
      replaced = offer_replace(matches);
      if (replaced) break;
    }
  }
  last_find.position = panel.position;
  bool chosen = !panel_cancelled && !replaced;
  if (!replaced) panel_close_window(panel);
  panel_clear(panel);
  if (replaced) return;
  redraw_sidebar_legend();
  if (chosen) go_to_match(matches[static_cast<size_t>(panel.position - 1)]);
}

}  // namespace

void find_command() {
  std::string typed = ask_query();
  if (input.key == KEY_ESCAPE || (typed.empty() && last_find.typed.empty())) {
    redraw_sidebar_legend();
    return;
  }
  // Only a search that asks for something is remembered, so a stray quote
  // or spaces leave F and Enter walking the list before.
  FindQuery query;
  if (!parse_find_query(typed.empty() ? last_find.typed : typed, query)) {
    redraw_sidebar_legend();
    show_sidebar_message("Nothing to find", std::string());
    editor.message_shown = true;
    return;
  }
  if (!typed.empty()) last_find = FindMemory{typed, 1};
  std::vector<FindMatch> matches = find_in_world(query);
  if (matches.empty()) {
    redraw_sidebar_legend();
    show_sidebar_message("Nothing found:", std::string(trimmed(last_find.typed)).substr(0, 17));
    editor.message_shown = true;
    return;
  }
  run_list(query, matches);
}
