// Sections: cells; actors and programs; actors on their squares; the board.
#include "export/board_form.h"

#include <algorithm>
#include <array>
#include <map>

#include "export/actor_squares.h"
#include "export/byte_text.h"
#include "world/actors.h"
#include "world/board_store.h"
#include "world/records.h"

namespace {

constexpr char kProgramLineEnd = '\r';
constexpr int kCellText = 4;                                // "EECC"
constexpr size_t kRowText = kBoardWidth * (kCellText + 1) - 1;  // cells one space apart

void put_hex_digits(char* out, uint8_t byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  out[0] = kDigits[byte >> 4];
  out[1] = kDigits[byte & 0x0F];
}

// Gives 0..255, or -1 when either character is no hex digit. It reads two characters without
// knowing the length, so the caller must first make sure that they exist.
int hex_pair(const char* in) {
  int high = hex_digit_value(in[0]);
  int low = hex_digit_value(in[1]);
  return high < 0 || low < 0 ? -1 : high << 4 | low;
}

}  // namespace

// ---- cells ---------------------------------------------------------------------------

std::string row_text(int y) {
  // Starting from all spaces puts the separators in place, as the loop writes only the four digits
  // of each cell. Cell 3, for example, starts at offset 10, and offset 14 stays a space.
  std::string text(kRowText, ' ');
  for (int x = 1; x <= kBoardWidth; ++x) {
    char* at = text.data() + (x - 1) * (kCellText + 1);
    put_hex_digits(at, board.cells[x][y].element);
    put_hex_digits(at + 2, board.cells[x][y].colour);
  }
  return text;
}

// Stores each cell as soon as it is read, so a fault at cell 9 leaves the first eight cells of the
// row already changed on the open board.
void read_row_text(const TextForm& value, const std::string& pointer, size_t index, int y) {
  auto shape = [] { return "must be " + std::to_string(kBoardWidth) + " cells of four hex digits, one space apart"; };
  if (!value.is_string()) form_fault(pointer, std::to_string(index), shape());
  const std::string& text = value.get_ref<const std::string&>();
  for (int x = 1; x <= kBoardWidth; ++x) {
    size_t at = static_cast<size_t>(x - 1) * (kCellText + 1);
    // The bounds test covers all four digits, so the colour can be read without a second one. A
    // text that ends too early gives -1 here, like a bad digit.
    int element = at + kCellText <= text.size() ? hex_pair(text.data() + at) : -1;
    int colour = element >= 0 ? hex_pair(text.data() + at + 2) : -1;
    // The last cell must end the text exactly, at 299 characters, which also refuses anything
    // written after it. The other cells need a space behind them.
    bool separated = x == kBoardWidth ? text.size() == kRowText
                                      : text.size() > at + kCellText && text[at + kCellText] == ' ';
    if (element < 0 || colour < 0 || !separated) {
      form_fault(pointer, std::to_string(index), "cell " + std::to_string(x) + ": " + shape(), std::min(at, text.size()));
    }
    board.cells[x][y] = Cell{static_cast<uint8_t>(element), static_cast<uint8_t>(colour)};
  }
}

// ---- actors and programs -----------------------------------------------------------------

namespace {

// Splits at each carriage return, so a text with n of them gives n + 1 lines. A return at the very
// end gives an empty last line; dropping that line would lose the return when the lines are joined
// again.
TextForm program_lines(const std::vector<uint8_t>& text) {
  TextForm lines = TextForm::array();
  auto start = text.begin();
  while (true) {
    auto end = std::find(start, text.end(), static_cast<uint8_t>(kProgramLineEnd));
    lines.push_back(std::string(start, end));
    if (end == text.end()) break;
    start = end + 1;
  }
  return lines;
}

// The reverse of program_lines: the return goes between lines and not after each one, so the lines
// "A" and "" give "A" and one return. An empty list, or a single empty line, gives an empty text.
std::vector<uint8_t> read_program_lines(const TextForm& lines, const std::string& pointer) {
  if (!lines.is_array()) form_fault(pointer, "program", "\"program\" must be a list of lines");
  std::string at = pointer_to(pointer, "program");
  std::vector<uint8_t> text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text.push_back(static_cast<uint8_t>(kProgramLineEnd));
    std::string line = form_bytes(lines[i], at, std::to_string(i));
    const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
    text.insert(text.end(), bytes, bytes + line.size());
  }
  // Measured after joining, so the returns between the lines count towards the limit too.
  if (text.size() > static_cast<size_t>(kMaxProgramLength)) {
    form_fault(pointer, "program", "\"program\" must be at most " + std::to_string(kMaxProgramLength) + " bytes");
  }
  return text;
}

// Writes the fields that depend on nothing but the actor itself. The keys "program", "shares" and
// "stray" are added by board_form, since they depend on earlier actors or on the cells.
TextForm actor_form(const Actor& actor) {
  TextForm form = TextForm::object();
  form["x"] = actor.x;
  form["y"] = actor.y;
  form["step_x"] = actor.step_x;
  form["step_y"] = actor.step_y;
  form["cycle"] = actor.cycle;
  form["param1"] = actor.param1;
  form["param2"] = actor.param2;
  form["param3"] = actor.param3;
  form["link_a"] = actor.link_a;
  form["link_b"] = actor.link_b;
  form["under_element"] = actor.under_element;
  form["under_colour"] = actor.under_colour;
  form["program_pos"] = actor.program_pos;
  put_hex_bytes(form, "reserved", actor.reserved.data(), actor.reserved.size());
  return form;
}

constexpr int64_t kInt16Low = -32768;
constexpr int64_t kInt16High = 32767;

// Reads actor i; its program is its own text or actor k's (k < i).
void read_actor_form(const TextForm& form, const std::string& pointer, int i) {
  if (!form.is_object()) form_fault(pointer, "", "must be an object");
  form_only_known(form, pointer,
                  {"x", "y", "step_x", "step_y", "cycle", "param1", "param2", "param3", "link_a", "link_b",
                   "under_element", "under_colour", "program_pos", "program", "shares", "reserved", "stray"});
  Actor& actor = board.actors[i];
  // Starts from a fresh record, so nothing of an actor that held this slot before survives, such
  // as a program that the form does not give.
  actor = Actor{};
  // The range takes in the border around the visible board, x 0..61 and y 0..26, so a position
  // there can be read. Moving an actor there is refused later, in settle_actor_squares.
  actor.x = static_cast<uint8_t>(form_whole(form, pointer, "x", 0, kBoardWidth + 1));
  actor.y = static_cast<uint8_t>(form_whole(form, pointer, "y", 0, kBoardHeight + 1));
  actor.step_x = static_cast<int16_t>(form_whole(form, pointer, "step_x", kInt16Low, kInt16High));
  actor.step_y = static_cast<int16_t>(form_whole(form, pointer, "step_y", kInt16Low, kInt16High));
  actor.cycle = static_cast<int16_t>(form_whole(form, pointer, "cycle", kInt16Low, kInt16High));
  actor.param1 = static_cast<uint8_t>(form_whole(form, pointer, "param1", 0, 255));
  actor.param2 = static_cast<uint8_t>(form_whole(form, pointer, "param2", 0, 255));
  actor.param3 = static_cast<uint8_t>(form_whole(form, pointer, "param3", 0, 255));
  actor.link_a = static_cast<int16_t>(form_whole(form, pointer, "link_a", kInt16Low, kInt16High));
  actor.link_b = static_cast<int16_t>(form_whole(form, pointer, "link_b", kInt16Low, kInt16High));
  actor.under_element = static_cast<uint8_t>(form_whole(form, pointer, "under_element", 0, 255));
  actor.under_colour = static_cast<uint8_t>(form_whole(form, pointer, "under_colour", 0, 255));
  actor.program_pos = static_cast<int16_t>(form_whole(form, pointer, "program_pos", kInt16Low, kInt16High));
  form_hex_bytes(form, pointer, "reserved", actor.reserved.data(), actor.reserved.size());
  // Each looked up once: they are the fields of thousands of actors.
  const TextForm* program = form_find(form, "program");
  const TextForm* shares = form_find(form, "shares");
  const TextForm* stray = form_find(form, "stray");
  // A false is refused because settle_actor_squares asks only whether the key is there, and would
  // take "stray": false for a yes.
  if (stray != nullptr && *stray != true) form_fault(pointer, "stray", "\"stray\" must be true");
  if (program != nullptr && shares != nullptr) form_fault(pointer, "shares", "has both \"program\" and \"shares\"");
  if (program != nullptr) {
    std::vector<uint8_t> text = read_program_lines(*program, pointer);
    // An empty text is no program: that is how the board stores it.
    if (!text.empty()) {
      // The length must be taken before the text is moved into the program, as the move leaves the
      // vector without its content.
      actor.program_length = static_cast<int16_t>(text.size());
      actor.program = make_program(std::move(text));
    }
  } else if (shares != nullptr) {
    int k = static_cast<int>(form_whole(form, pointer, "shares", 1, kMaxActorIndex));
    // Actors are read in order, so only the slots below i hold actors of this form; the test of k
    // comes first for that reason. An actor that itself shares may be named as well, because by
    // then it holds the same program.
    if (k >= i || !board.actors[k].program) {
      form_fault(pointer, "shares", "\"shares\" must name an earlier actor that has a program");
    }
    // Both actors now hold one program and not two equal copies, which is what board_form looks
    // for when it decides to write "shares".
    actor.program = board.actors[k].program;
    actor.program_length = board.actors[k].program_length;
  }
}

// ---- actors on their squares ----------------------------------------------------------

// The squares the text lists as bare on purpose (kept from the stored board).
std::vector<Square> listed_bare_squares(const TextForm& form, const std::string& pointer) {
  std::vector<Square> listed;
  if (!form.contains("bare")) return listed;
  const TextForm& bare = form["bare"];
  std::string what = "\"bare\" must be a list of squares [x, y], x 1..60 and y 1..25";
  if (!bare.is_array()) form_fault(pointer, "bare", what);
  std::string at = pointer_to(pointer, "bare");
  for (size_t k = 0; k < bare.size(); ++k) {
    const TextForm& pair = bare[k];
    if (!pair.is_array() || pair.size() != 2) form_fault(at, std::to_string(k), what);
    // A board lists hundreds of squares: the pointer is made for a fault only.
    if (!whole_in(pair[0], 1, kBoardWidth) || !whole_in(pair[1], 1, kBoardHeight)) {
      std::string pair_at = pointer_to(at, k);
      // Checks both numbers again, now with a pointer to the pair, so that the fault can name the
      // one that is out of range.
      form_whole_at(pair, pair_at, 0, 1, kBoardWidth);
      form_whole_at(pair, pair_at, 1, 1, kBoardHeight);
    }
    listed.push_back({pair[0].get<int>(), pair[1].get<int>()});
  }
  return listed;
}

std::string square_text(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// Makes an edit of the text give the board its author meant: an actor whose
// x and y were changed takes its element along from the one square left
// without an actor, leaving there what it stood on, as the editor moves it.
// Anything else that parts an actor from its element is refused: an actor
// on a square without an actor's element, or such an element without an
// actor, unless the text marks it as stored that way ("stray", "bare").
void settle_actor_squares(const TextForm& form, const std::string& pointer) {
  // Looked up on a map of the board, since a noisy board lists hundreds.
  std::vector<std::array<bool, kBoardHeight + 2>> listed(kBoardWidth + 2);
  // The list only filters what bare_actor_squares finds, so a square that is listed twice, or is
  // not bare at all, has no effect. The indexes fit because listed_bare_squares has checked their
  // ranges.
  for (const Square& square : listed_bare_squares(form, pointer)) listed[square.x][square.y] = true;
  std::vector<Square> orphans;
  for (const Square& square : bare_actor_squares()) {
    if (!listed[square.x][square.y]) orphans.push_back(square);
  }
  // Relies on read_board_form having checked that "actors" is there and having read entry i into
  // actor i; the loop below uses one index for both.
  const TextForm& actors = form["actors"];
  std::string actors_at = pointer_to(pointer, "actors");
  std::vector<int> moved;
  // Collects the actors parted from their element, the player at index 0 included. An entry marked
  // "stray" is passed over, so it is neither moved nor refused.
  for (int i = 0; i <= board.actor_count; ++i) {
    if (!stands_on_actor_element(i) && !actors[static_cast<size_t>(i)].contains("stray")) moved.push_back(i);
  }
  if (moved.empty() && orphans.empty()) return;
  // No actor is out of place, so there is nothing to move onto the bare square. Only the first
  // such square is reported: for (3, 2) the fault points at row index 1, offset 10, the place
  // where read_row_text would report that cell.
  if (moved.empty()) {
    const Square& at = orphans.front();
    form_fault(pointer_to(pointer, "rows"), std::to_string(at.y - 1),
               "cell " + std::to_string(at.x) + ": a " + element_name(board.cells[at.x][at.y].element) +
                   " with no actor on it (write the square as it should be, or add its actor)",
               static_cast<size_t>(at.x - 1) * (kCellText + 1));
  }
  const Actor& actor = board.actors[moved.front()];
  std::string where = "stands at " + square_text(actor.x, actor.y) + " on " +
                      (on_board_grid(actor.x, actor.y) ? element_name(board.cells[actor.x][actor.y].element)
                                                       : std::string("no square"));
  std::string at = pointer_to(actors_at, static_cast<size_t>(moved.front()));
  // The actor is out of place but no square has lost one, so its element is nowhere to be fetched
  // from.
  if (orphans.empty()) {
    form_fault(at, "", where + ", which has no actor (write the actor's element on its square in \"rows\")");
  }
  // One actor and one square can only belong together. With two of either, nothing in the text
  // tells which actor left which square, so no guess is made.
  if (moved.size() > 1 || orphans.size() > 1) {
    form_fault(at, "", where + ", and " + std::to_string(orphans.size()) +
                           " squares hold an actor's element with no actor: move one actor at a time, or write "
                           "the squares in \"rows\"");
  }
  // The form accepts border positions for actors, so the target needs this narrower test before
  // the move.
  if (!on_visible_board(actor.x, actor.y)) form_fault(at, "", where + ": an actor moves only onto the board");
  int16_t i = static_cast<int16_t>(moved.front());
  // The target is copied out first, because `actor` refers to the same record whose x and y are
  // overwritten next. The actor is put back on the square that still holds its element, and
  // move_actor then takes both to the target. With the element left at (10, 5) and the text saying
  // (12, 5), the record goes to (10, 5) and is then moved to (12, 5).
  int nx = actor.x, ny = actor.y;
  board.actors[i].x = static_cast<uint8_t>(orphans.front().x);
  board.actors[i].y = static_cast<uint8_t>(orphans.front().y);
  move_actor(i, static_cast<int16_t>(nx), static_cast<int16_t>(ny));
}

}  // namespace

// ---- the board ---------------------------------------------------------------------------

TextForm board_form(ActorsInForm actors_in_form) {
  TextForm form = TextForm::object();
  const BoardSettings& s = board.settings;
  form["title"] = text_form_of(board.name);
  form["max_shots"] = s.max_shots;
  form["is_dark"] = s.is_dark;
  form["exit_north"] = s.exit_north;
  form["exit_south"] = s.exit_south;
  form["exit_west"] = s.exit_west;
  form["exit_east"] = s.exit_east;
  form["reenter_when_zapped"] = s.reenter_when_zapped;
  form["reenter_x"] = s.reenter_x;
  form["reenter_y"] = s.reenter_y;
  form["time_limit"] = s.time_limit;
  form["message"] = text_form_of(s.message);
  put_hex_bytes(form, "reserved", s.reserved.data(), s.reserved.size());
  TextForm& rows = form["rows"] = TextForm::array();
  for (int y = 1; y <= kBoardHeight; ++y) rows.push_back(row_text(y));
  std::vector<Square> bare = bare_actor_squares();
  // Names the squares that already lack an actor, so that settle_actor_squares accepts them when
  // the text is read back. It is written before the early return, so a form without actors has it
  // too.
  if (!bare.empty()) {
    TextForm& listed = form["bare"] = TextForm::array();
    for (const Square& square : bare) listed.push_back(TextForm::array({square.x, square.y}));
  }
  if (actors_in_form == ActorsInForm::kLeftOut) return form;
  TextForm& actors = form["actors"] = TextForm::array();
  std::map<const void*, int> holder;  // each text's first actor
  for (int i = 0; i <= board.actor_count; ++i) {
    const Actor& actor = board.actors[i];
    TextForm entry = actor_form(actor);
    if (actor.program) {
      // Programs are told apart by address, not by content: two equal texts held separately are
      // both written out. If actors 2, 5 and 7 hold one text, emplace keeps 2 as its holder, and 5
      // and 7 both get "shares": 2.
      auto [at, first] = holder.emplace(actor.program.get(), i);
      if (first) {
        entry["program"] = program_lines(*actor.program);
      } else {
        entry["shares"] = at->second;
      }
    }
    // Without this mark, reading the text back would take the actor for one that an edit has
    // moved.
    if (!stands_on_actor_element(i)) entry["stray"] = true;
    actors.push_back(std::move(entry));
  }
  return form;
}

// Fills the open board in place, so a fault partway leaves it partly read. The cells and actors
// must both be in before settle_actor_squares compares them, which is why that call comes last.
void read_board_form(const TextForm& form, const std::string& pointer) {
  if (!form.is_object()) form_fault(pointer, "", "must be an object");
  form_only_known(form, pointer,
                  {"title", "max_shots", "is_dark", "exit_north", "exit_south", "exit_west", "exit_east",
                   "reenter_when_zapped", "reenter_x", "reenter_y", "time_limit", "message", "reserved", "rows",
                   "bare", "actors", "stored"});
  // Comes after the checks of the form's shape and keys, so a fault in those leaves the open board
  // as it was.
  clear_board();
  BoardSettings& s = board.settings;
  read_text_form(form, pointer, "title", board.name);
  s.max_shots = static_cast<uint8_t>(form_whole(form, pointer, "max_shots", 0, 255));
  s.is_dark = static_cast<uint8_t>(form_whole(form, pointer, "is_dark", 0, 255));
  s.exit_north = static_cast<uint8_t>(form_whole(form, pointer, "exit_north", 0, 255));
  s.exit_south = static_cast<uint8_t>(form_whole(form, pointer, "exit_south", 0, 255));
  s.exit_west = static_cast<uint8_t>(form_whole(form, pointer, "exit_west", 0, 255));
  s.exit_east = static_cast<uint8_t>(form_whole(form, pointer, "exit_east", 0, 255));
  s.reenter_when_zapped = static_cast<uint8_t>(form_whole(form, pointer, "reenter_when_zapped", 0, 255));
  s.reenter_x = static_cast<uint8_t>(form_whole(form, pointer, "reenter_x", 0, 255));
  s.reenter_y = static_cast<uint8_t>(form_whole(form, pointer, "reenter_y", 0, 255));
  s.time_limit = static_cast<int16_t>(form_whole(form, pointer, "time_limit", kInt16Low, kInt16High));
  read_text_form(form, pointer, "message", s.message);
  form_hex_bytes(form, pointer, "reserved", s.reserved.data(), s.reserved.size());

  const TextForm& rows = form_member(form, pointer, "rows");
  std::string rows_at = pointer_to(pointer, "rows");
  // The count is checked before the loop, which indexes the list by y - 1 without looking at its
  // size.
  if (!rows.is_array() || rows.size() != kBoardHeight) {
    form_fault(pointer, "rows", "\"rows\" must be a list of " + std::to_string(kBoardHeight) + " rows");
  }
  for (int y = 1; y <= kBoardHeight; ++y) read_row_text(rows[y - 1], rows_at, y - 1, y);

  const TextForm& actors = form_member(form, pointer, "actors");
  if (!actors.is_array() || actors.empty() || actors.size() > kMaxActorIndex + 1) {
    form_fault(pointer, "actors",
               "\"actors\" must be a list of 1.." + std::to_string(kMaxActorIndex + 1) + " actors, the player first");
  }
  std::string actors_at = pointer_to(pointer, "actors");
  // Holds the highest index and not the number of actors: a list with the player alone gives 0.
  // Loops over the actors therefore run up to and including it, and an empty list is refused
  // above.
  board.actor_count = static_cast<int16_t>(actors.size() - 1);
  for (size_t i = 0; i < actors.size(); ++i) {
    read_actor_form(actors[i], pointer_to(actors_at, i), static_cast<int>(i));
  }
  settle_actor_squares(form, pointer);
}
