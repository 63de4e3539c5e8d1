#include "platform/terminal/presenter.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/cp437_glyphs.h"

namespace {

constexpr int kMonoBold = 1, kMonoDim = 2, kMonoReverse = 4;
// Gaps of unchanged cells up to this long may be written over instead of
// jumped, when that is shorter.
constexpr int kLongestRewrittenGap = 4;
// Moves left by this many columns or fewer are sent as backspaces.
constexpr int kLongestBackspaceRun = 3;
// Moves down by this many rows or fewer are sent as line feeds.
constexpr int kLongestLineFeedRun = 3;
// A full block covers its cell: its background never shows.
constexpr uint8_t kFullBlock = 0xDB;
// Presentations of this many cells or fewer (a cursor step, a blink phase,
// a plot) try every order of sending them and take the shortest.
constexpr int kMostCellsReordered = 4;
// The bytes a presentation of few cells (a cursor step) is kept within
// when some order of sending them allows.
constexpr size_t kFewCellsBudget = 48;
// Colours are kept saved in the terminal only when sending them takes this
// many bytes or more: a save and a recall cost four, and a move.
constexpr size_t kShortestKeptStyle = 12;
// Sent grouped by colours, a cell costs about eight bytes: a move of four
// to seven and its glyph. Rows are tried the other way only when they cost
// this many a cell, so that the bytes saved are worth the second pass
// (256 and 24-bit colours on a noisy board; the 16 colours' codes are
// short, and their rows cost about nine).
constexpr size_t kGroupedBytesPerCell = 12;
// The longest colour code a mode uses: "48;2;255;255;255".
constexpr size_t kLongestColourCode = 16;

// Every cell of a repaint sends numbers: written in place, with no string
// made for each.
void append_number(std::string& out, int number) {
  char digits[12];
  char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, static_cast<size_t>(end - digits));
}

int digit_count(int number) { return number < 10 ? 1 : number < 100 ? 2 : 3; }

void append_cursor_position(std::string& out, int x, int y) {
  out += "\x1b[";
  append_number(out, y + 1);
  if (x > 0) {
    out += ';';
    append_number(out, x + 1);
  }
  out += 'H';
}
int cursor_position_bytes(int x, int y) { return 3 + digit_count(y + 1) + (x > 0 ? 1 + digit_count(x + 1) : 0); }

std::string cursor_position(int x, int y) {
  std::string move;
  append_cursor_position(move, x, y);
  return move;
}

// CUU, CUD, CUF, CUB or CHA: "ESC [ n X", the count left out when it is 1.
void append_csi(std::string& out, int count, char final_byte) {
  out += "\x1b[";
  if (count > 1) append_number(out, count);
  out += final_byte;
}
int csi_bytes(int count) { return count > 1 ? 3 + digit_count(count) : 3; }

// Up or down `rows` in the same column. With output processing off a line
// feed only moves down, and neither it nor a reverse index scrolls: the
// row moved to is on the screen, so the one moved from is not its edge.
void append_vertical_move(std::string& out, int rows) {
  if (rows > 0 && rows <= kLongestLineFeedRun) {
    out.append(static_cast<size_t>(rows), '\n');
  } else if (rows == -1) {
    out += "\x1bM";
  } else {
    append_csi(out, std::abs(rows), rows > 0 ? 'B' : 'A');
  }
}
int vertical_move_bytes(int rows) {
  if (rows > 0 && rows <= kLongestLineFeedRun) return rows;
  return rows == -1 ? 2 : csi_bytes(std::abs(rows));
}

}  // namespace

void Presenter::invalidate() {
  shown_valid_ = false;
  saved_valid_ = false;
  cursor_x_ = cursor_y_ = -1;
  foreground_ = background_ = -1;
  mono_flags_ = -1;
  cursor_shown_ = -1;
  status_line_shown_ = false;
}

void Presenter::set_pen(const Pen& pen) {
  cursor_x_ = pen.cursor_x;
  cursor_y_ = pen.cursor_y;
  foreground_ = pen.foreground;
  background_ = pen.background;
  mono_flags_ = pen.mono_flags;
}

// Blinking cells in their hidden phase, and every blank, become a plain
// space, so that what cannot be seen never costs bytes.
inline Presenter::Shown Presenter::resolve(ScreenCell cell, const PresentFrame& frame) const {
  uint8_t attribute = cell.attribute;
  if (mode_ == ColourMode::kMonochrome) {
    attribute = mono_attribute(frame.blink_enabled ? attribute : attribute & 0x7F);
  }
  bool blinking = frame.blink_enabled && (attribute & 0x80) != 0;
  Shown shown;
  shown.glyph = cell.character;
  shown.foreground = attribute & 0x0F;
  shown.background = frame.blink_enabled ? (attribute >> 4) & 0x07 : attribute >> 4;
  if (blinking && !frame.blink_visible) shown.glyph = ' ';
  if (mode_ == ColourMode::kMonochrome && shown.foreground == 0 && shown.background == 0) shown.glyph = ' ';
  if (blank_glyphs_[shown.glyph]) {
    shown.glyph = ' ';
    shown.foreground = kUnseen;
  }
  // In monochrome reverse video shows a block's background.
  if (shown.glyph == kFullBlock && mode_ != ColourMode::kMonochrome) shown.background = kUnseen;
  return shown;
}

// True when the unchanged cells between the cursor and (x, y) on its row
// look the same in the current colours and are one byte each, so writing
// them again moves the cursor as well as an escape sequence would.
bool Presenter::gap_rewritable(int x, int y) const {
  if (cursor_y_ != y || cursor_x_ < 0 || x <= cursor_x_ || x - cursor_x_ > kLongestRewrittenGap) return false;
  for (int i = cursor_x_; i < x; ++i) {
    const Shown& cell = shown_[y * kScreenWidth + i];
    if (cell.glyph >= 0x7F || glyph_utf8(cell.glyph).size() != 1 || cell.glyph < 0x20) return false;
    if (cell.background != background_) return false;
    if (mode_ == ColourMode::kMonochrome) {
      if (cell.glyph != ' ' || (mono_flags_ & kMonoReverse) != (cell.background == 7 ? kMonoReverse : 0)) return false;
    } else if (cell.foreground != kUnseen && cell.foreground != foreground_) {
      return false;
    }
  }
  return true;
}

// The shortest way from the cursor's column to column `x` on its row:
// a carriage return, backspaces, a relative move, an absolute column, or
// (on the cursor's own row) the cells between written again.
Presenter::RowMove Presenter::move_along_row(int x, RowChange row_change) const {
  RowMove best{RowMove::Way::kColumn, 3 + digit_count(x + 1)};  // CHA, its count written out
  auto consider = [&best](RowMove::Way way, int bytes) {
    if (bytes < best.bytes) best = RowMove{way, bytes};
  };
  int distance = std::abs(x - cursor_x_);
  if (x == 0) consider(RowMove::Way::kReturn, 1);
  if (x < cursor_x_ && distance <= kLongestBackspaceRun) consider(RowMove::Way::kBackspaces, distance);
  consider(RowMove::Way::kRelative, csi_bytes(distance));
  if (row_change == RowChange::kSameRow && distance < best.bytes && gap_rewritable(x, cursor_y_)) {
    consider(RowMove::Way::kRewrite, distance);
  }
  return best;
}

void Presenter::append_move_along_row(int x, RowMove move) {
  int distance = std::abs(x - cursor_x_);
  switch (move.way) {
    case RowMove::Way::kReturn: out_ += '\r'; break;
    case RowMove::Way::kBackspaces: out_.append(static_cast<size_t>(distance), '\b'); break;
    case RowMove::Way::kRelative: append_csi(out_, distance, x > cursor_x_ ? 'C' : 'D'); break;
    case RowMove::Way::kColumn:
      out_ += "\x1b[";
      append_number(out_, x + 1);
      out_ += 'G';
      break;
    case RowMove::Way::kRewrite:
      for (int i = cursor_x_; i < x; ++i) out_ += static_cast<char>(shown_[cursor_y_ * kScreenWidth + i].glyph);
      break;
  }
}

// The shortest of an absolute move and a move up or down then along the
// row (the rewrite of a gap only on the cursor's own row). Every cell of a
// repaint grouped by colours moves: the lengths are reckoned before any
// byte is written.
void Presenter::move_to(int x, int y) {
  if (cursor_x_ == x && cursor_y_ == y) return;
  if (cursor_y_ >= 0 && cursor_x_ >= 0) {
    int vertical = y != cursor_y_ ? vertical_move_bytes(y - cursor_y_) : 0;
    RowMove along{RowMove::Way::kRelative, 0};
    if (x != cursor_x_) along = move_along_row(x, y == cursor_y_ ? RowChange::kSameRow : RowChange::kOtherRow);
    if (vertical + along.bytes < cursor_position_bytes(x, y)) {
      if (y != cursor_y_) append_vertical_move(out_, y - cursor_y_);
      if (x != cursor_x_) append_move_along_row(x, along);
      cursor_x_ = x;
      cursor_y_ = y;
      return;
    }
  }
  append_cursor_position(out_, x, y);
  cursor_x_ = x;
  cursor_y_ = y;
}

// The parameters that set one colour of one plane in the mode: a repaint
// sends one or two for nearly every cell, so they are written once, here.
std::string Presenter::colour_code(ColourPlane plane, int colour) const {
  const bool foreground = plane == ColourPlane::kForeground;
  std::string code;
  switch (mode_) {
    case ColourMode::kTrueColour: {
      // White is also the palette's own cube entry 231, which terminals
      // keep as defined (a theme changes the first sixteen, and 16 to 21
      // at most): the same colour in half the bytes, on the cursor of
      // every step.
      if (std::optional<uint8_t> index = exact_cube_entry(colour)) {
        code = foreground ? "38;5;" : "48;5;";
        append_number(code, *index);
        break;
      }
      RgbColour rgb = pc_palette(colour);
      code = foreground ? "38;2;" : "48;2;";
      append_number(code, rgb.red);
      code += ';';
      append_number(code, rgb.green);
      code += ';';
      append_number(code, rgb.blue);
      break;
    }
    case ColourMode::kIndexed256:
      code = foreground ? "38;5;" : "48;5;";
      append_number(code, nearest_indexed_colour(colour));
      break;
    default: {
      int base = foreground ? (colour < 8 ? 30 : 90) : (colour < 8 ? 40 : 100);
      append_number(code, base + ansi_colour(colour));
      break;
    }
  }
  return code;
}

Presenter::Presenter(ColourMode mode, PenSaving pen_saving) : mode_(mode), pen_saving_(pen_saving) {
  for (int glyph = 0; glyph < 256; ++glyph) blank_glyphs_[glyph] = glyph_is_blank(static_cast<uint8_t>(glyph));
  for (int colour = 0; colour < kColours; ++colour) {
    colour_codes_[colour] = colour_code(ColourPlane::kForeground, colour);
    colour_codes_[kColours + colour] = colour_code(ColourPlane::kBackground, colour);
  }
  for ([[maybe_unused]] const std::string& code : colour_codes_) {
    assert(code.size() <= kLongestColourCode && "a colour code fits the sequence it is put into");
  }
}

void Presenter::set_colour_style(const Shown& cell) {
  bool change_foreground = cell.foreground != kUnseen && cell.foreground != foreground_;
  bool change_background = cell.background != kUnseen && cell.background != background_;
  if (!change_foreground && !change_background) return;
  // Put together whole and appended once: a repaint sends one for nearly
  // every cell.
  char sequence[2 * kLongestColourCode + 4];
  size_t size = 0;
  auto put = [&](std::string_view part) {
    std::memcpy(sequence + size, part.data(), part.size());
    size += part.size();
  };
  put("\x1b[");
  if (change_foreground) put(colour_codes_[cell.foreground & (kColours - 1)]);
  if (change_background) {
    if (change_foreground) put(";");
    put(colour_codes_[kColours + (cell.background & (kColours - 1))]);
  }
  put("m");
  out_.append(sequence, size);
  if (change_foreground) foreground_ = cell.foreground;
  if (change_background) background_ = cell.background;
}

// Monochrome: the mapped attribute has a foreground of 0, 7, 8 or 15 and a
// background of 0 or 7; they become plain, bold, dim and reverse.
void Presenter::set_mono_style(const Shown& cell) {
  int wanted = cell.background == 7 ? kMonoReverse : 0;
  int intensity_mask = cell.glyph == ' ' ? 0 : kMonoBold | kMonoDim;
  if (cell.glyph != ' ') {
    if (cell.foreground == 15) wanted |= kMonoBold;
    if (cell.foreground == 8) wanted |= kMonoDim;
  }
  int mask = kMonoReverse | intensity_mask;
  if (mono_flags_ >= 0 && (mono_flags_ & mask) == wanted) return;
  bool reset = mono_flags_ < 0 || (mono_flags_ & ~wanted & mask) != 0;
  int current = reset ? 0 : mono_flags_;
  out_ += reset ? "\x1b[0" : "\x1b[";
  auto add = [this](std::string_view code) {
    if (out_.back() != '[') out_ += ';';
    out_ += code;
  };
  if ((wanted & kMonoBold) && !(current & kMonoBold)) add("1");
  if ((wanted & kMonoDim) && !(current & kMonoDim)) add("2");
  if ((wanted & kMonoReverse) && !(current & kMonoReverse)) add("7");
  out_ += 'm';
  mono_flags_ = current | wanted;
  background_ = cell.background;
}

void Presenter::set_style(const Shown& cell) {
  if (mode_ == ColourMode::kMonochrome) {
    set_mono_style(cell);
  } else {
    set_colour_style(cell);
  }
}

// The view moves a row (+1: on down the screen): the terminal scrolls what
// it shows, a line feed on its last row or a reverse index on its first,
// and only the row that comes in is drawn afresh.
void Presenter::scroll_view(int direction) {
  int last = rows_ - 1;
  if (cursor_shown_ != 0) {
    out_ += "\x1b[?25l";
    cursor_shown_ = 0;
  }
  move_to(0, direction > 0 ? last : 0);
  out_ += direction > 0 ? "\n" : "\x1bM";
  auto row = [this](int y) { return shown_.begin() + y * kScreenWidth; };
  if (direction > 0) {
    std::copy(row(1), row(rows_), row(0));
  } else {
    std::copy_backward(row(0), row(last), row(rows_));
  }
  // No presented cell has glyph 0 (blanks are shown as spaces), so every
  // cell of the new row is sent.
  std::fill_n(row(direction > 0 ? last : 0), kScreenWidth, Shown{});
}

void Presenter::set_cursor(const PresentFrame& frame) {
  int y = std::clamp(frame.cursor_y, 0, kScreenHeight - 1) - first_row_;
  bool visible = frame.cursor_visible && y >= 0 && y < rows_;
  if (visible) move_to(std::clamp(frame.cursor_x, 0, kScreenWidth - 1), y);
  int wanted = visible ? 1 : 0;
  if (cursor_shown_ == wanted) return;
  out_ += visible ? "\x1b[?25h" : "\x1b[?25l";
  cursor_shown_ = wanted;
}

// The screen rows that may differ from what the terminal shows: the
// marked ones, every row when the terminal's contents are unknown or the
// blink meaning changed, and the rows that blink when their phase turned.
uint32_t Presenter::rows_to_compare(uint32_t changed_rows, const PresentFrame& frame) {
  uint32_t rows = changed_rows;
  if (!shown_valid_ || frame.blink_enabled != blink_enabled_shown_) rows = kAllScreenRows;
  int phase = frame.blink_visible ? 1 : 0;
  if (phase != blink_phase_shown_) rows |= blinking_rows_;
  blink_phase_shown_ = phase;
  blink_enabled_shown_ = frame.blink_enabled;
  return rows;
}

// True when a colour cell would be sent in the colours the terminal has.
bool Presenter::colours_current(const Shown& cell) const {
  if (mode_ == ColourMode::kMonochrome) return false;
  return (cell.foreground == kUnseen || cell.foreground == foreground_) &&
         (cell.background == kUnseen || cell.background == background_);
}

bool Presenter::gather_changes(const ScreenCell* cells, const PresentFrame& frame, int row, bool compare) {
  bool blinking = false;
  for (int x = 0; x < kScreenWidth; ++x) {
    const ScreenCell& cell = cells[x];
    if (frame.blink_enabled && (cell.attribute & 0x80) && !blank_glyphs_[cell.character]) blinking = true;
    Shown wanted = resolve(cell, frame);
    if (!compare || !(shown_[row * kScreenWidth + x] == wanted)) {
      changes_[change_count_++] = Change{static_cast<uint8_t>(x), static_cast<uint8_t>(row), wanted};
    }
  }
  return blinking;
}

// The status line goes below a whole screen only. It never blinks: what it
// says is wanted at a glance.
void Presenter::gather_status_line(const PresentFrame& frame) {
  if (frame.status_line == nullptr || rows_ != kScreenHeight) {
    status_line_shown_ = false;
    return;
  }
  if (!status_line_shown_ || frame.status_line_changed || !shown_valid_) {
    PresentFrame steady = frame;
    steady.blink_enabled = false;
    gather_changes(frame.status_line->data(), steady, kStatusLineRow, shown_valid_ && status_line_shown_);
  }
  status_line_shown_ = true;
}

void Presenter::write_cell(const Change& change) {
  if (recall_is_shorter(change)) recall_saved_pen();
  move_to(change.x, change.y);
  set_style(change.wanted);
  out_ += glyph_utf8(change.wanted.glyph);
  shown_[change.y * kScreenWidth + change.x] = change.wanted;
  // Past the last column terminals disagree on where the cursor is.
  cursor_x_ = cursor_x_ + 1 < kScreenWidth ? cursor_x_ + 1 : -1;
  if (cursor_x_ < 0) cursor_y_ = -1;
  save_kept_colours(change.wanted);
}

void Presenter::recall_saved_pen() {
  out_ += "\x1b" "8";
  set_pen(saved_);
}

// Whether bringing back the saved cursor and pen and moving from there
// reaches the cell in its colours in fewer bytes than moving and setting
// the colours from where the terminal is. Both are tried and taken back.
bool Presenter::recall_is_shorter(const Change& change) {
  if (!saved_valid_ || !few_changes_ || colours_current(change.wanted)) return false;
  Pen start = pen();
  size_t mark = out_.size();
  move_to(change.x, change.y);
  set_style(change.wanted);
  size_t direct = out_.size() - mark;
  out_.resize(mark);
  set_pen(start);
  recall_saved_pen();
  move_to(change.x, change.y);
  set_style(change.wanted);
  size_t recalled = out_.size() - mark;
  out_.resize(mark);
  set_pen(start);
  return recalled < direct;
}

// After a cell in the colours worth keeping, the terminal saves its cursor
// (just past the cell, where the next step's cursor often goes) and pen.
void Presenter::save_kept_colours(const Shown& cell) {
  if (!kept_colours_ || cursor_x_ < 0) return;
  if (cell.foreground != kept_colours_->foreground || cell.background != kept_colours_->background) return;
  Pen now = pen();
  if (saved_valid_ && saved_.cursor_x == now.cursor_x && saved_.cursor_y == now.cursor_y &&
      saved_.foreground == now.foreground && saved_.background == now.background) {
    return;
  }
  out_ += "\x1b" "7";
  saved_ = now;
  saved_valid_ = true;
}

// The colours of a cell of this presentation that one of the last two sent
// too, if any: the cursor's, on every step and every other blink phase.
// Ending in them, or keeping them saved, spares the next presentation them.
std::optional<Presenter::Shown> Presenter::recurring_colours() const {
  // The last presentation's first: stepping to and fro, the square left
  // two steps ago comes back too, but the cursor was in both.
  for (auto [from, to] : {std::pair{0, newest_colour_count_}, std::pair{newest_colour_count_, last_colour_count_}}) {
    for (int k = 0; k < change_count_; ++k) {
      const Shown& wanted = changes_[k].wanted;
      for (int j = from; j < to; ++j) {
        if (last_colours_[j].foreground == wanted.foreground && last_colours_[j].background == wanted.background) {
          return wanted;
        }
      }
    }
  }
  return std::nullopt;
}

// Whether the saved pen holds other colours that the last presentations
// sent too: two cells taking turns would otherwise each save over the
// other, and neither be brought back.
bool Presenter::saved_colours_recur_besides(const Shown& colours) const {
  if (!saved_valid_ || (saved_.foreground == colours.foreground && saved_.background == colours.background)) {
    return false;
  }
  for (int j = 0; j < last_colour_count_; ++j) {
    if (saved_.foreground == last_colours_[j].foreground && saved_.background == last_colours_[j].background) {
      return true;
    }
  }
  return false;
}

// The bytes of `cell`'s colours sent from the pen the terminal has, or
// from one holding none of them; nothing is sent.
size_t Presenter::style_bytes(const Shown& cell, PenStart from) {
  Pen start = pen();
  size_t mark = out_.size();
  if (from == PenStart::kBlank) foreground_ = background_ = mono_flags_ = -1;
  set_style(cell);
  size_t bytes = out_.size() - mark;
  out_.resize(mark);
  set_pen(start);
  return bytes;
}

// A few cells (the square a cursor left and the cursor on the next) cost
// least in one order or another: the one already in the terminal's colours
// first, a move saved, or the cursor's colours left in the terminal for the
// next step. Every order is tried on the real encoder, with the colours
// worth keeping saved and without, and taken back; an order that ends in
// other colours than those the next presentation will want again counts
// half the bytes they would cost it more. Orders within kFewCellsBudget
// bytes come first: a step's bytes are kept within it wherever some order
// allows, rather than low on the whole and high on one.
void Presenter::order_few_changes() {
  std::array<int, kMostCellsReordered> order{};
  for (int k = 0; k < change_count_; ++k) order[k] = k;
  std::array<Shown, kMostCellsReordered> before{};
  for (int k = 0; k < change_count_; ++k) before[k] = shown_[changes_[k].y * kScreenWidth + changes_[k].x];
  std::optional<Shown> recurring;
  if (mode_ != ColourMode::kMonochrome) recurring = recurring_colours();
  long full_bytes = recurring ? static_cast<long>(style_bytes(*recurring, PenStart::kBlank)) : 0;
  std::optional<Shown> keepable;
  if (pen_saving_ == PenSaving::kUsed && full_bytes >= static_cast<long>(kShortestKeptStyle) &&
      !saved_colours_recur_besides(*recurring)) {
    keepable = recurring;
  }
  Pen start = pen();
  bool start_saved_valid = saved_valid_;
  Pen start_saved = saved_;
  size_t mark = out_.size();
  struct Choice {
    std::array<int, kMostCellsReordered> order{};
    std::optional<Shown> kept;
    bool within_budget = false;
    long score = -1;
  } best;
  // Kept colours pay off over presentations the score does not see (a
  // blink's two phases taking turns): they are given up only for the budget.
  auto better = [](const Choice& tried, const Choice& held) {
    if (held.score < 0) return true;
    if (tried.within_budget != held.within_budget) return tried.within_budget;
    if (tried.kept.has_value() != held.kept.has_value()) return tried.kept.has_value();
    return tried.score < held.score;
  };
  for (bool keeping : {true, false}) {
    if (keeping && !keepable) continue;
    kept_colours_ = keeping ? keepable : std::nullopt;
    std::array<int, kMostCellsReordered> tried = order;
    do {
      for (int k = 0; k < change_count_; ++k) write_cell(changes_[tried[k]]);
      size_t bytes = out_.size() - mark;
      long score = 2 * static_cast<long>(bytes);
      if (recurring) {
        // Kept saved, the colours cost the next step a recall and a move.
        long next = static_cast<long>(style_bytes(*recurring, PenStart::kHeld));
        score += kept_colours_ && saved_valid_ ? std::min(next, 4L) : next;
      }
      Choice choice{tried, kept_colours_, bytes <= kFewCellsBudget, score};
      if (better(choice, best)) best = choice;
      out_.resize(mark);
      set_pen(start);
      saved_valid_ = start_saved_valid;
      saved_ = start_saved;
      for (int k = 0; k < change_count_; ++k) shown_[changes_[k].y * kScreenWidth + changes_[k].x] = before[k];
    } while (std::next_permutation(tried.begin(), tried.begin() + change_count_));
  }
  kept_colours_ = best.kept;
  std::array<Change, kMostCellsReordered> ordered{};
  for (int k = 0; k < change_count_; ++k) ordered[k] = changes_[best.order[k]];
  std::copy_n(ordered.begin(), change_count_, changes_.begin());
}

void Presenter::write_changes() {
  if (change_count_ == 0) return;
  if (cursor_shown_ != 0) {
    // A visible cursor would be seen darting about while cells are drawn.
    out_ += "\x1b[?25l";
    cursor_shown_ = 0;
  }
  few_changes_ = change_count_ <= kMostCellsReordered;
  if (few_changes_) {
    order_few_changes();
    for (int k = 0; k < change_count_; ++k) write_cell(changes_[k]);
  } else {
    write_many_changes();
  }
  kept_colours_.reset();
  remember_colours();
  few_changes_ = false;
}

// Many cells (a board changed, a repaint) go row by row or colour by
// colour, whichever is shorter. On a board whose every square differs from
// its neighbours each cell needs colours of its own in rows, where grouped
// by colours it needs only a move; text in runs of one colour is as short
// either way. The rows' bytes are first reckoned at their fewest (their
// colour codes and glyphs, a byte for each move): rows that cost not much
// more a cell than a grouped cell's move and glyph go as they are; grouped
// cells no more than that go grouped; else both are written and the
// longer is taken back. Every cell ends the same either way (a gap written
// over shows what it will), so only the terminal's cursor and pen differ.
void Presenter::write_many_changes() {
  size_t rows_at_least = row_bytes_at_least();
  if (mode_ == ColourMode::kMonochrome || rows_at_least < kGroupedBytesPerCell * static_cast<size_t>(change_count_)) {
    for (int k = 0; k < change_count_; ++k) write_cell(changes_[k]);
    return;
  }
  Pen start = pen();
  size_t mark = out_.size();
  order_by_colours();
  for (int k = 0; k < change_count_; ++k) write_cell(changes_[by_colours_[k]]);
  if (out_.size() - mark <= rows_at_least) return;
  Pen after_grouped = pen();
  other_out_.assign(out_, 0, mark);
  std::swap(out_, other_out_);
  set_pen(start);
  for (int k = 0; k < change_count_; ++k) write_cell(changes_[k]);
  if (out_.size() > other_out_.size()) {
    std::swap(out_, other_out_);
    set_pen(after_grouped);
  }
}

// The fewest bytes the changes can cost in row order: the colour codes
// set_colour_style sends, the glyphs, and a byte for each move.
size_t Presenter::row_bytes_at_least() const {
  size_t bytes = 0;
  int foreground = foreground_, background = background_, x = cursor_x_, y = cursor_y_;
  for (int k = 0; k < change_count_; ++k) {
    const Change& change = changes_[k];
    if (change.x != x || change.y != y) ++bytes;
    bool new_foreground = change.wanted.foreground != kUnseen && change.wanted.foreground != foreground;
    bool new_background = change.wanted.background != kUnseen && change.wanted.background != background;
    if (new_foreground || new_background) bytes += 3;  // ESC [ ... m
    if (new_foreground) {
      foreground = change.wanted.foreground;
      bytes += colour_codes_[foreground & (kColours - 1)].size();
    }
    if (new_background) {
      background = change.wanted.background;
      bytes += colour_codes_[kColours + (background & (kColours - 1))].size() + (new_foreground ? 1 : 0);
    }
    bytes += glyph_utf8(change.wanted.glyph).size();
    x = change.x + 1;
    y = change.y;
  }
  return bytes;
}

// The changes grouped by colours, in row order within a group: by
// background, and within one by foreground, so that most groups change
// the foreground only. Blanks, whose foreground does not show, come first
// in their background's groups, full blocks last of all.
void Presenter::order_by_colours() {
  constexpr int kPlaneKeys = kColours + 1;  // a colour, or unseen
  auto key = [](const Shown& wanted) {
    int background = wanted.background == kUnseen ? kColours : wanted.background & (kColours - 1);
    int foreground = wanted.foreground == kUnseen ? 0 : 1 + (wanted.foreground & (kColours - 1));
    return background * kPlaneKeys + foreground;
  };
  std::array<int, kPlaneKeys * kPlaneKeys + 1> starts{};
  for (int k = 0; k < change_count_; ++k) ++starts[key(changes_[k].wanted) + 1];
  for (size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
  for (int k = 0; k < change_count_; ++k) by_colours_[starts[key(changes_[k].wanted)]++] = static_cast<int16_t>(k);
}

void Presenter::remember_colours() {
  if (!few_changes_) {
    last_colour_count_ = newest_colour_count_ = 0;
    return;
  }
  // The last presentation's colours move up behind this one's.
  int kept = newest_colour_count_;
  std::copy_backward(last_colours_.begin(), last_colours_.begin() + kept, last_colours_.begin() + change_count_ + kept);
  for (int k = 0; k < change_count_; ++k) last_colours_[k] = changes_[k].wanted;
  last_colour_count_ = change_count_ + kept;
  newest_colour_count_ = change_count_;
}

std::string Presenter::present(const std::array<ScreenCell, kScreenCells>& cells, const PresentFrame& frame,
                               uint32_t changed_rows) {
  out_.clear();
  change_count_ = 0;
  // Another part of the screen in view: every row shown moves.
  int rows = std::clamp(frame.rows, 1, kScreenHeight);
  int first_row = std::clamp(frame.first_row, 0, kScreenHeight - rows);
  bool moved = first_row != first_row_ || rows != rows_;
  if (rows == rows_ && shown_valid_ && std::abs(first_row - first_row_) == 1) {
    scroll_view(first_row - first_row_);
  } else if (moved) {
    shown_valid_ = false;
  }
  first_row_ = first_row;
  rows_ = rows;
  uint32_t compare = rows_to_compare(moved ? kAllScreenRows : changed_rows, frame);
  if (moved || !shown_valid_) blinking_rows_ = 0;
  for (int row = 0; row < rows_; ++row) {
    int screen_row = first_row_ + row;
    if (!(compare & (1u << screen_row))) continue;
    bool blinking = gather_changes(&cells[static_cast<size_t>(screen_row) * kScreenWidth], frame, row, shown_valid_);
    uint32_t bit = 1u << screen_row;
    blinking_rows_ = blinking ? blinking_rows_ | bit : blinking_rows_ & ~bit;
  }
  gather_status_line(frame);
  write_changes();
  shown_valid_ = true;
  set_cursor(frame);
  return out_;
}

PenSaving choose_pen_saving(const char* term, const char* tmux) {
  if (tmux != nullptr) return PenSaving::kAvoided;
  std::string_view name = term != nullptr ? term : "";
  for (std::string_view shared : {"screen", "tmux", "linux"}) {
    if (name.starts_with(shared)) return PenSaving::kAvoided;
  }
  return PenSaving::kUsed;
}

std::string small_window_notice(int columns, int rows) {
  constexpr std::array<std::string_view, 2> kLines = {"Please make this window", "at least 80 x 24 cells."};
  std::string out = "\x1b[0m\x1b[2J";
  int top = std::max(0, (rows - static_cast<int>(kLines.size())) / 2);
  for (size_t line = 0; line < kLines.size() && top + static_cast<int>(line) < rows; ++line) {
    std::string_view text = kLines[line].substr(0, static_cast<size_t>(std::max(columns, 0)));
    int left = std::max(0, (columns - static_cast<int>(text.size())) / 2);
    out += cursor_position(left, top + static_cast<int>(line));
    out += text;
  }
  return out;
}

WindowFit window_fit(int columns, int rows) {
  if (columns < kScreenWidth || rows < kScreenHeight - 1) return WindowFit::kTooSmall;
  if (rows > kScreenHeight) return WindowFit::kWithStatusLine;
  return rows < kScreenHeight ? WindowFit::kOneRowShort : WindowFit::kWhole;
}

int first_row_in_view(int focus_row, int rows_shown) {
  if (rows_shown >= kScreenHeight) return 0;
  return focus_row < kScreenHeight / 2 ? 0 : kScreenHeight - rows_shown;
}
