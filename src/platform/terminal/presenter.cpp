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
// The longest colour code a mode uses: "48;2;255;255;255".
constexpr size_t kLongestColourCode = 16;

// Every cell of a repaint sends numbers: written in place, with no string
// made for each.
void append_number(std::string& out, int number) {
  char digits[12];
  char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, static_cast<size_t>(end - digits));
}

std::string cursor_position(int x, int y) {
  std::string move = "\x1b[";
  append_number(move, y + 1);
  if (x > 0) {
    move += ';';
    append_number(move, x + 1);
  }
  move += 'H';
  return move;
}

std::string relative_move(int count, char final_byte) {
  std::string move = "\x1b[";
  if (count > 1) append_number(move, count);
  move += final_byte;
  return move;
}

}  // namespace

void Presenter::invalidate() {
  shown_valid_ = false;
  cursor_x_ = cursor_y_ = -1;
  foreground_ = background_ = -1;
  mono_flags_ = -1;
  cursor_shown_ = -1;
  status_line_shown_ = false;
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
    shown.foreground = 0;
  }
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
    } else if (cell.glyph != ' ' && cell.foreground != foreground_) {
      return false;
    }
  }
  return true;
}

void Presenter::move_to(int x, int y) {
  if (cursor_x_ == x && cursor_y_ == y) return;
  std::string best = cursor_position(x, y);
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (cursor_y_ == y && cursor_x_ >= 0) {
    if (x == 0) consider("\r");
    if (x > cursor_x_) consider(relative_move(x - cursor_x_, 'C'));
    if (x < cursor_x_) consider(relative_move(cursor_x_ - x, 'D'));
    // A backspace moves one column left (output processing is off, so it
    // erases nothing): a step back to the square the cursor left is one byte.
    if (x < cursor_x_ && cursor_x_ - x <= kLongestBackspaceRun) consider(std::string(cursor_x_ - x, '\b'));
    std::string column = "\x1b[";
    append_number(column, x + 1);
    consider(column + 'G');
    if (gap_rewritable(x, y)) {
      std::string gap;
      for (int i = cursor_x_; i < x; ++i) gap += static_cast<char>(shown_[y * kScreenWidth + i].glyph);
      consider(gap);
    }
  } else if (cursor_x_ == x && cursor_y_ >= 0) {
    consider(y > cursor_y_ ? relative_move(y - cursor_y_, 'B') : relative_move(cursor_y_ - y, 'A'));
  } else if (cursor_y_ >= 0 && y == cursor_y_ + 1 && x == 0) {
    // With output processing off a line feed only moves down.
    consider("\r\n");
  }
  out_ += best;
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

Presenter::Presenter(ColourMode mode) : mode_(mode) {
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
  bool change_foreground = cell.glyph != ' ' && cell.foreground != foreground_;
  bool change_background = cell.background != background_;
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
  background_ = cell.background;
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
  return (cell.glyph == ' ' || cell.foreground == foreground_) && cell.background == background_;
}

bool Presenter::present_cells(const ScreenCell* cells, const PresentFrame& frame, int row, bool& hid_cursor) {
  bool blinking = false;
  // The cells of the row that differ from what the terminal shows.
  std::array<std::pair<int, Shown>, kScreenWidth> changed;
  int count = 0;
  for (int x = 0; x < kScreenWidth; ++x) {
    const ScreenCell& cell = cells[x];
    if (frame.blink_enabled && (cell.attribute & 0x80) && !blank_glyphs_[cell.character]) blinking = true;
    Shown wanted = resolve(cell, frame);
    if (!shown_valid_ || !(shown_[row * kScreenWidth + x] == wanted)) changed[count++] = {x, wanted};
  }
  // A cursor step: the square left and the cursor on the next one, the
  // terminal still in the cursor's colours from the frame before. The
  // cursor goes first, so only one change of colours is sent.
  if (count == 2 && !colours_current(changed[0].second) && colours_current(changed[1].second)) {
    std::swap(changed[0], changed[1]);
  }
  for (int k = 0; k < count; ++k) {
    auto [x, wanted] = changed[k];
    if (cursor_shown_ != 0 && !hid_cursor) {
      // A visible cursor would be seen darting about while cells are drawn.
      out_ += "\x1b[?25l";
      cursor_shown_ = 0;
      hid_cursor = true;
    }
    move_to(x, row);
    set_style(wanted);
    out_ += glyph_utf8(wanted.glyph);
    shown_[row * kScreenWidth + x] = wanted;
    // Past the last column terminals disagree on where the cursor is.
    cursor_x_ = cursor_x_ + 1 < kScreenWidth ? cursor_x_ + 1 : -1;
    if (cursor_x_ < 0) cursor_y_ = -1;
  }
  return blinking;
}

void Presenter::present_row(const std::array<ScreenCell, kScreenCells>& cells, const PresentFrame& frame, int row,
                            bool& hid_cursor) {
  int screen_row = first_row_ + row;
  bool blinking = present_cells(&cells[static_cast<size_t>(screen_row) * kScreenWidth], frame, row, hid_cursor);
  uint32_t bit = 1u << screen_row;
  blinking_rows_ = blinking ? blinking_rows_ | bit : blinking_rows_ & ~bit;
}

// The status line goes below a whole screen only. It never blinks: what it
// says is wanted at a glance.
void Presenter::present_status_line(const PresentFrame& frame, bool& hid_cursor) {
  if (frame.status_line == nullptr || rows_ != kScreenHeight) {
    status_line_shown_ = false;
    return;
  }
  if (!status_line_shown_ || frame.status_line_changed || !shown_valid_) {
    bool valid = shown_valid_ && status_line_shown_;
    std::swap(valid, shown_valid_);
    PresentFrame steady = frame;
    steady.blink_enabled = false;
    present_cells(frame.status_line->data(), steady, kStatusLineRow, hid_cursor);
    shown_valid_ = valid;
  }
  status_line_shown_ = true;
}

std::string Presenter::present(const std::array<ScreenCell, kScreenCells>& cells, const PresentFrame& frame,
                               uint32_t changed_rows) {
  out_.clear();
  bool hid_cursor = false;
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
    if (compare & (1u << (first_row_ + row))) present_row(cells, frame, row, hid_cursor);
  }
  present_status_line(frame, hid_cursor);
  shown_valid_ = true;
  set_cursor(frame);
  return out_;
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
