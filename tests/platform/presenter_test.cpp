// The presenter's bytes are decoded by a small terminal model written here
// from the escape sequences' definitions, never from the encoder, and the
// decoded grid is compared with what the cell buffer says should show.
#include "platform/terminal/presenter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/terminal/colour_mode.h"
#include "platform/cp437_glyphs.h"

namespace {

// A colour as a terminal understands it: an ANSI index 0..15, a palette
// index 0..255, or 24-bit.
struct TermColour {
  enum Kind { kDefault, kAnsi, kIndexed, kRgb } kind = kDefault;
  int value = 0;  // ANSI or palette index, or 0xRRGGBB
  bool operator==(const TermColour&) const = default;
};

struct TermCell {
  char32_t glyph = U' ';
  TermColour foreground, background;
  bool bold = false, dim = false, reverse = false;
};

// Just enough of a VT100/xterm to run what a presenter may send. Anything
// it does not know fails the test, so the presenter cannot get away with
// sequences a terminal would not understand.
class VirtualTerminal {
 public:
  VirtualTerminal(int columns = 80, int rows = 25) : columns_(columns), rows_(rows), cells_(columns * rows) {}

  void feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) i = step(bytes, i);
  }
  const TermCell& at(int x, int y) const { return cells_[y * columns_ + x]; }
  bool cursor_visible = true;
  int cursor_x = 0, cursor_y = 0;

 private:
  size_t step(const std::string& bytes, size_t i) {
    auto byte = static_cast<uint8_t>(bytes[i]);
    if (byte == 0x1B) return escape(bytes, i + 1);
    if (byte == '\r') {
      cursor_x = 0;
      return i + 1;
    }
    if (byte == '\b') {
      cursor_x = std::max(cursor_x - 1, 0);
      return i + 1;
    }
    if (byte == '\n') {
      // A line feed on the last row scrolls the screen up a row.
      if (cursor_y == rows_ - 1) scroll(+1);
      cursor_y = std::min(cursor_y + 1, rows_ - 1);
      return i + 1;
    }
    EXPECT_GE(byte, 0x20) << "raw control byte " << int(byte) << " sent at " << i;
    EXPECT_NE(byte, 0x7F) << "raw DEL sent";
    char32_t code = byte;
    size_t length = 1;
    if (byte >= 0xF0) {
      ADD_FAILURE() << "4-byte UTF-8 is not in code page 437";
    } else if (byte >= 0xE0) {
      length = 3;
      code = byte & 0x0F;
    } else if (byte >= 0xC0) {
      length = 2;
      code = byte & 0x1F;
    } else {
      EXPECT_LT(byte, 0x80) << "stray UTF-8 continuation byte";
    }
    for (size_t k = 1; k < length && i + k < bytes.size(); ++k) code = code << 6 | (bytes[i + k] & 0x3F);
    put(code);
    return i + length;
  }

  void put(char32_t code) {
    TermCell& cell = cells_[cursor_y * columns_ + cursor_x];
    cell = pen_;
    cell.glyph = code;
    // Autowrap is off: the cursor stays on the last column.
    if (cursor_x < columns_ - 1) ++cursor_x;
  }

  // Moves every row up (+1) or down (-1); the row that comes in is blank
  // in the current background, as terminals erase it.
  void scroll(int direction) {
    std::vector<TermCell> moved(cells_.size(), TermCell{U' ', {}, pen_.background});
    for (int y = 0; y < rows_; ++y) {
      int from = y + direction;
      if (from < 0 || from >= rows_) continue;
      std::copy_n(cells_.begin() + from * columns_, columns_, moved.begin() + y * columns_);
    }
    cells_ = std::move(moved);
  }

  size_t escape(const std::string& bytes, size_t i) {
    EXPECT_LT(i, bytes.size());
    if (i < bytes.size() && bytes[i] == 'M') {
      // Reverse index: up a row, scrolling the screen down on the first.
      if (cursor_y == 0) scroll(-1);
      cursor_y = std::max(cursor_y - 1, 0);
      return i + 1;
    }
    if (i < bytes.size() && (bytes[i] == '7' || bytes[i] == '8')) {
      // DECSC saves the cursor and the pen; DECRC brings both back.
      if (bytes[i] == '7') {
        saved_ = Saved{cursor_x, cursor_y, pen_};
      } else {
        cursor_x = saved_.x;
        cursor_y = saved_.y;
        pen_ = saved_.pen;
      }
      return i + 1;
    }
    EXPECT_EQ(bytes[i], '[') << "only CSI sequences, reverse index and cursor save and restore are expected";
    ++i;
    bool is_private = i < bytes.size() && bytes[i] == '?';
    if (is_private) ++i;
    std::vector<int> params;
    std::string number;
    while (i < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';')) {
      if (bytes[i] == ';') {
        params.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      } else {
        number += bytes[i];
      }
      ++i;
    }
    params.push_back(number.empty() ? 0 : std::stoi(number));
    char final_byte = bytes[i];
    if (is_private) {
      private_mode(params[0], final_byte);
    } else {
      control(params, final_byte);
    }
    return i + 1;
  }

  void private_mode(int mode, char final_byte) {
    if (mode == 25) cursor_visible = final_byte == 'h';
    else if (mode == 7) autowrap_ = final_byte == 'h';
    else ADD_FAILURE() << "unexpected private mode " << mode;
  }

  void control(const std::vector<int>& p, char final_byte) {
    int n = std::max(p[0], 1);
    switch (final_byte) {
      case 'H': cursor_y = std::max(p[0], 1) - 1; cursor_x = (p.size() > 1 ? std::max(p[1], 1) : 1) - 1; break;
      case 'G': cursor_x = n - 1; break;
      case 'A': cursor_y -= n; break;
      case 'B': cursor_y += n; break;
      case 'C': cursor_x += n; break;
      case 'D': cursor_x -= n; break;
      case 'J': ASSERT_EQ(p[0], 2); for (auto& cell : cells_) cell = TermCell{U' ', {}, pen_.background}; break;
      case 'm': sgr(p); break;
      default: ADD_FAILURE() << "unexpected sequence ending in " << final_byte;
    }
    ASSERT_TRUE(cursor_x >= 0 && cursor_x < columns_ && cursor_y >= 0 && cursor_y < rows_) << "cursor off screen";
  }

  void sgr(const std::vector<int>& p) {
    for (size_t k = 0; k < p.size(); ++k) {
      int code = p[k];
      if (code == 0) pen_ = TermCell{};
      else if (code == 1) pen_.bold = true;
      else if (code == 2) pen_.dim = true;
      else if (code == 22) pen_.bold = pen_.dim = false;
      else if (code == 7) pen_.reverse = true;
      else if (code == 27) pen_.reverse = false;
      else if (code >= 30 && code <= 37) pen_.foreground = {TermColour::kAnsi, code - 30};
      else if (code >= 90 && code <= 97) pen_.foreground = {TermColour::kAnsi, code - 90 + 8};
      else if (code >= 40 && code <= 47) pen_.background = {TermColour::kAnsi, code - 40};
      else if (code >= 100 && code <= 107) pen_.background = {TermColour::kAnsi, code - 100 + 8};
      else if ((code == 38 || code == 48) && k + 2 < p.size() && p[k + 1] == 5) {
        (code == 38 ? pen_.foreground : pen_.background) = {TermColour::kIndexed, p[k + 2]};
        k += 2;
      } else if ((code == 38 || code == 48) && k + 4 < p.size() && p[k + 1] == 2) {
        (code == 38 ? pen_.foreground : pen_.background) = {TermColour::kRgb, p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4]};
        k += 4;
      } else {
        ADD_FAILURE() << "unexpected SGR " << code;
      }
    }
  }

  int columns_, rows_;
  std::vector<TermCell> cells_;
  TermCell pen_;
  // What a terminal restores with no save: the home position, plain pen.
  struct Saved {
    int x = 0, y = 0;
    TermCell pen;
  } saved_;
  bool autowrap_ = true;
};

// The PC text palette as 24-bit values.
constexpr int kPcRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                            0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// ANSI numbers of the PC colours: blue is ANSI 4, red ANSI 1, and so on.
constexpr int kPcAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The xterm palette's 24-bit value of a cube or grey-ramp entry.
int xterm_rgb(int index) {
  if (index >= 232) {
    int grey = 8 + 10 * (index - 232);
    return grey << 16 | grey << 8 | grey;
  }
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  int cube = index - 16;
  return kLevels[cube / 36] << 16 | kLevels[cube / 6 % 6] << 8 | kLevels[cube % 6];
}

bool close_to(int rgb, int wanted, int tolerance) {
  for (int shift : {16, 8, 0}) {
    if (std::abs((rgb >> shift & 0xFF) - (wanted >> shift & 0xFF)) > tolerance) return false;
  }
  return true;
}

// Whether a decoded colour shows PC colour `pc` in `mode`.
::testing::AssertionResult shows_colour(ColourMode mode, const TermColour& colour, int pc) {
  bool ok = false;
  switch (mode) {
    case ColourMode::kTrueColour:
      // Exactly the colour: as 24 bits, or as a palette entry that themes
      // leave alone and that is exactly it.
      ok = colour == TermColour{TermColour::kRgb, kPcRgb[pc]} ||
           (colour.kind == TermColour::kIndexed && colour.value >= 22 && xterm_rgb(colour.value) == kPcRgb[pc]);
      break;
    case ColourMode::kIndexed256:
      ok = colour.kind == TermColour::kIndexed && colour.value >= 16 && close_to(xterm_rgb(colour.value), kPcRgb[pc], 24);
      break;
    default: ok = colour == TermColour{TermColour::kAnsi, kPcAnsi[pc]}; break;
  }
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "colour kind " << colour.kind << " value " << colour.value << " for PC colour " << pc;
}

using Cells = std::array<ScreenCell, kScreenCells>;

Cells blank_cells(uint8_t attribute = 0x07) {
  Cells cells;
  cells.fill(ScreenCell{' ', attribute});
  return cells;
}

void put_text(Cells& cells, int x, int y, uint8_t attribute, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) cells[y * kScreenWidth + x + i] = ScreenCell{static_cast<uint8_t>(text[i]), attribute};
}

// A screen like the editor's: a board of walls, water and empties with a few
// creatures, and a sidebar of texts on blue.
Cells editor_like_screen() {
  Cells cells = blank_cells(0x0F);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < 60; ++x) {
      ScreenCell& cell = cells[y * kScreenWidth + x];
      if (y == 0 || y == 24 || x == 0 || x == 59) cell = {0xB2, 0x0E};          // yellow wall frame
      else if (y > 4 && y < 10 && x > 10 && x < 30) cell = {0xB0, 0x9F};        // water
      else if (y > 12 && y < 20 && x > 35 && x < 55) cell = {0xDB, 0x02};       // forest
      else if ((x * 7 + y * 3) % 23 == 0) cell = {0xEA, 0x0C};                  // creatures
      else cell = {' ', 0x0F};
    }
    for (int x = 60; x < 80; ++x) cells[y * kScreenWidth + x] = {' ', 0x1F};
  }
  put_text(cells, 61, 0, 0x1F, "    - - - -");
  put_text(cells, 62, 3, 0x30, " L ");
  put_text(cells, 65, 3, 0x1F, " Load");
  put_text(cells, 62, 4, 0x30, " S ");
  put_text(cells, 65, 4, 0x1F, " Save");
  put_text(cells, 62, 10, 0x70, " F1 ");
  put_text(cells, 66, 10, 0x1E, " Item");
  put_text(cells, 61, 20, 0x1A, "Mode:");
  put_text(cells, 67, 20, 0x1B, "Drawing off");
  return cells;
}

// Presents `cells` and decodes the bytes into `terminal`; returns their count.
size_t present_into(Presenter& presenter, VirtualTerminal& terminal, const Cells& cells, PresentFrame frame = {}) {
  std::string bytes = presenter.present(cells, frame);
  terminal.feed(bytes);
  return bytes.size();
}

// Every cell of the terminal shows what `cells` holds (colours in the
// colour modes: glyph, the background of all but full blocks, and the
// foreground of non-blanks).
// With `first_row`, the terminal's rows show the screen's from that row on,
// as many as `rows`.
void expect_shows(ColourMode mode, const VirtualTerminal& terminal, const Cells& cells, int first_row = 0,
                  int rows = kScreenHeight) {
  for (int i = first_row * kScreenWidth; i < (first_row + rows) * kScreenWidth; ++i) {
    int x = i % kScreenWidth, y = i / kScreenWidth;
    const TermCell& shown = terminal.at(x, y - first_row);
    uint8_t glyph = cells[i].character;
    bool blank = glyph == 0 || glyph == 32 || glyph == 255;
    // Monochrome shows black on black as nothing at all.
    if (mode == ColourMode::kMonochrome && (mono_attribute(cells[i].attribute) & 0x7F) == 0) blank = true;
    if (blank) {
      ASSERT_EQ(shown.glyph, U' ') << "at " << x << "," << y;
    } else {
      // The glyph table itself is checked case by case above.
      ASSERT_EQ(shown.glyph, glyph_code_point(glyph)) << "at " << x << "," << y;
    }
    if (mode == ColourMode::kMonochrome) continue;
    // A full block covers its cell: any background will do.
    if (glyph != 0xDB) {
      ASSERT_TRUE(shows_colour(mode, shown.background, cells[i].attribute >> 4 & 7)) << "background at " << x << "," << y;
    }
    if (!blank) {
      ASSERT_TRUE(shows_colour(mode, shown.foreground, cells[i].attribute & 15)) << "foreground at " << x << "," << y;
    }
  }
}

constexpr ColourMode kColourModes[] = {ColourMode::kTrueColour, ColourMode::kIndexed256, ColourMode::kAnsi16};

TEST(Presenter, ShowsCodePage437AsUnicode) {
  struct Case {
    uint8_t glyph;
    char32_t shown;
  };
  const Case cases[] = {
      {0, U' '},      {1, U'☺'},    {2, U'☻'}, {3, U'♥'},  {4, U'♦'},  {7, U'•'},   {13, U'♪'},
      {16, U'►'},     {24, U'↑'},   {31, U'▼'}, {32, U' '}, {'A', U'A'}, {'~', U'~'}, {127, U'⌂'},
      {0x80, U'Ç'},   {0x9B, U'¢'}, {0xB0, U'░'}, {0xB2, U'▓'}, {0xC4, U'─'}, {0xC5, U'┼'}, {0xDB, U'█'},
      {0xE1, U'ß'},   {0xEA, U'Ω'}, {0xF9, U'∙'}, {0xFB, U'√'}, {0xFE, U'■'}, {255, U' '},
  };
  Cells cells = blank_cells();
  for (int i = 0; i < 256; ++i) cells[i] = ScreenCell{static_cast<uint8_t>(i), 0x07};
  Presenter presenter(ColourMode::kIndexed256);
  VirtualTerminal terminal;
  present_into(presenter, terminal, cells);
  for (const Case& c : cases) {
    EXPECT_EQ(terminal.at(c.glyph % 80, c.glyph / 80).glyph, c.shown) << "glyph " << int(c.glyph);
  }
}

TEST(Presenter, ShowsThePcColoursInEachColourMode) {
  Cells cells = blank_cells(0x00);
  for (int colour = 0; colour < 16; ++colour) {
    cells[colour] = ScreenCell{'X', static_cast<uint8_t>(colour | (7 - (colour & 7)) << 4)};
  }
  for (ColourMode mode : kColourModes) {
    Presenter presenter(mode);
    VirtualTerminal terminal;
    present_into(presenter, terminal, cells);
    expect_shows(mode, terminal, cells);
  }
}

TEST(Presenter, IndexedColoursAreDistinctFixedEntries) {
  for (int a = 0; a < 16; ++a) {
    EXPECT_GE(nearest_indexed_colour(a), 16) << "themed entries 0..15 are not used";
    for (int b = a + 1; b < 16; ++b) EXPECT_NE(nearest_indexed_colour(a), nearest_indexed_colour(b)) << a << " and " << b;
  }
}

TEST(Presenter, SendsNothingWhenNothingChanged) {
  Presenter presenter(ColourMode::kIndexed256);
  VirtualTerminal terminal;
  Cells cells = editor_like_screen();
  present_into(presenter, terminal, cells);
  EXPECT_EQ(presenter.present(cells, PresentFrame{}), "");
}

TEST(Presenter, OneChangedCellCostsOneCellsWorth) {
  struct Case {
    int x, y;
    ScreenCell cell;
  };
  const Case cases[] = {
      {30, 12, {0x02, 0x0F}},  // the player drawn on the board
      {79, 24, {'#', 0x1F}},   // the bottom-right cell
      {0, 0, {0xB2, 0x0C}},    // a wall turning red
      {61, 3, {'X', 0x30}},    // a sidebar letter
  };
  // One cursor move (at most 8 bytes), one colour change and one glyph (at
  // most 3). In 256 colours a change of both colours alone takes 20 bytes.
  struct Budget {
    ColourMode mode;
    size_t bytes;
  };
  const Budget budgets[] = {{ColourMode::kAnsi16, 24}, {ColourMode::kIndexed256, 31}};
  for (auto [mode, budget] : budgets) {
    for (const Case& c : cases) {
      Presenter presenter(mode);
      VirtualTerminal terminal;
      Cells cells = editor_like_screen();
      present_into(presenter, terminal, cells);
      cells[c.y * kScreenWidth + c.x] = c.cell;
      size_t bytes = present_into(presenter, terminal, cells);
      EXPECT_LE(bytes, budget) << "cell " << c.x << "," << c.y;
      expect_shows(mode, terminal, cells);
    }
  }
}

// A cell whose look takes turns, as the blinking cursor's does: the colours
// of both looks are kept, one in the terminal's pen and one in its saved
// cursor, so each turn costs a recall, a move and the glyph, not a colour
// change.
TEST(Presenter, ACellTakingTurnsBetweenTwoLooksKeepsBothColours) {
  struct Budget {
    ColourMode mode;
    double mean;  // bytes a presentation, over the turns after the first few
  };
  const Budget budgets[] = {{ColourMode::kTrueColour, 12}, {ColourMode::kIndexed256, 10}};
  for (auto [mode, budget] : budgets) {
    Presenter presenter(mode);
    VirtualTerminal terminal;
    Cells cells = editor_like_screen();
    present_into(presenter, terminal, cells);
    size_t total = 0;
    constexpr int kTurns = 40, kFirst = 4;
    for (int turn = 0; turn < kTurns; ++turn) {
      cells[12 * kScreenWidth + 30] = turn % 2 ? ScreenCell{0x02, 0x1F} : ScreenCell{' ', 0x0F};
      size_t bytes = present_into(presenter, terminal, cells);
      if (turn >= kFirst) total += bytes;
      ASSERT_NO_FATAL_FAILURE(expect_shows(mode, terminal, cells)) << "turn " << turn;
    }
    EXPECT_LE(static_cast<double>(total) / (kTurns - kFirst), budget) << "mode " << static_cast<int>(mode);
  }
}

// Cursor steps on a board whose every square differs in colour: the
// square left gets its glyph and both its colours back, the cursor (white
// on black) is drawn on the next one. Going back a square is one byte, the
// cursor's white takes the palette's short form in 24-bit colour, and when
// the terminal still has the cursor's colours (a blink phase showed it)
// the cursor goes first, so only the square's colours are sent, and the
// terminal saves the cursor's colours (two bytes). The step after that
// starts from the square's colours and brings the cursor's back in two.
TEST(Presenter, ACursorStepCostsTwoCellsAndOneByteOfMove) {
  struct Budget {
    ColourMode mode;
    size_t after_blink, after_step;
  };
  const Budget budgets[] = {
      {ColourMode::kAnsi16, 16, 22}, {ColourMode::kIndexed256, 28, 29}, {ColourMode::kTrueColour, 40, 40}};
  constexpr ScreenCell kCursor{197, 0x0F};
  for (auto [mode, after_blink, after_step] : budgets) {
    Presenter presenter(mode);
    VirtualTerminal terminal;
    Cells cells = editor_like_screen();
    for (int x = 0; x < 60; ++x) cells[12 * kScreenWidth + x] = ScreenCell{0xB1, static_cast<uint8_t>(0x10 + x % 7 * 0x11)};
    present_into(presenter, terminal, cells);
    const ScreenCell square = cells[12 * kScreenWidth + 30];
    cells[12 * kScreenWidth + 30] = kCursor;  // a blink phase shows the cursor
    present_into(presenter, terminal, cells);
    ScreenCell covered = square;
    for (int x = 30; x <= 31; ++x) {
      // A step from x to x + 1: the square at x back, the cursor on x + 1.
      cells[12 * kScreenWidth + x] = covered;
      covered = cells[12 * kScreenWidth + x + 1];
      cells[12 * kScreenWidth + x + 1] = kCursor;
      EXPECT_LE(present_into(presenter, terminal, cells), x == 30 ? after_blink : after_step) << static_cast<int>(mode);
      expect_shows(mode, terminal, cells);
    }
  }
}

// A board like the full-size world's: every square differs from its left
// and upper neighbours in glyph and colours, some squares blank, some full
// blocks.
Cells noisy_board(unsigned seed = 36) {
  constexpr uint8_t kGlyphs[] = {0xB1, 'E', 0xC4, 0x02, 0xDB, ' ', 0xF9, 0xCE, '*', 0xB2, 0x0F, 0x18};
  std::mt19937 random(seed);
  Cells cells = editor_like_screen();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < 60; ++x) {
      ScreenCell cell;
      do {
        cell = ScreenCell{kGlyphs[random() % std::size(kGlyphs)], static_cast<uint8_t>(random() % 128)};
      } while ((x > 0 && cells[y * kScreenWidth + x - 1].attribute == cell.attribute) ||
               (y > 0 && cells[(y - 1) * kScreenWidth + x].attribute == cell.attribute));
      cells[y * kScreenWidth + x] = cell;
    }
  }
  return cells;
}

// Cursor steps on the noisy board, one way and to and fro, sideways and up
// and down: the square left gets its glyph and colours back and the cursor
// (white on black) is drawn on the next. A step costs the two cells' glyphs,
// a move of a byte or two and the square's colours; the cursor's colours
// come for nothing on every other step at least, whichever the way.
TEST(Presenter, CursorStepsOnANoisyBoardCostAtMostTheirBudget) {
  struct Budget {
    ColourMode mode;
    double mean;  // bytes a step over all the steps of one way
    size_t most;  // bytes of any step but the first two
  };
  const Budget budgets[] = {{ColourMode::kTrueColour, 42, 48},
                            {ColourMode::kIndexed256, 32, 44},
                            {ColourMode::kAnsi16, 22, 27},
                            {ColourMode::kMonochrome, 16, 22}};
  struct Way {
    const char* name;
    int dx[2], dy[2];  // the steps, taken in turn
  };
  const Way ways[] = {{"right", {1, 1}, {0, 0}},
                      {"left", {-1, -1}, {0, 0}},
                      {"right and left", {1, -1}, {0, 0}},
                      {"down and up", {0, 0}, {1, -1}},
                      {"down", {0, 0}, {1, 1}}};
  constexpr ScreenCell kCursor{197, 0x0F};
  for (auto [mode, budget, most] : budgets) {
    for (const Way& way : ways) {
      Presenter presenter(mode);
      VirtualTerminal terminal;
      Cells cells = noisy_board();
      int x = 30, y = 3;
      ScreenCell covered = cells[y * kScreenWidth + x];
      cells[y * kScreenWidth + x] = kCursor;
      present_into(presenter, terminal, cells);
      size_t total = 0;
      constexpr int kSteps = 16;
      for (int step = 0; step < kSteps; ++step) {
        cells[y * kScreenWidth + x] = covered;
        x += way.dx[step % 2];
        y += way.dy[step % 2];
        covered = cells[y * kScreenWidth + x];
        cells[y * kScreenWidth + x] = kCursor;
        size_t bytes = present_into(presenter, terminal, cells);
        total += bytes;
        // The first two steps find the cursor's colours not yet saved in the
        // terminal; from then on every step is within budget.
        if (step > 1) {
          EXPECT_LE(bytes, most) << way.name << " step " << step << ", mode " << static_cast<int>(mode);
        }
        ASSERT_NO_FATAL_FAILURE(expect_shows(mode, terminal, cells)) << way.name << " step " << step;
      }
      EXPECT_LE(static_cast<double>(total) / kSteps, budget) << way.name << ", mode " << static_cast<int>(mode);
    }
  }
}

// Steps at random on the noisy board, with the blink's phases falling
// between them at random (the cursor hidden, shown again): wherever the
// terminal keeps a saved cursor for the editor's screen, no step but the
// first two costs more than 48 bytes in any colour mode. Where it does not
// (tmux), a 24-bit or 256-colour step must send both cells' colours in
// full, which can take more; the 16 colours and monochrome stay within it.
TEST(Presenter, RandomCursorStepsBetweenBlinksStayWithinFortyEightBytes) {
  struct Case {
    ColourMode mode;
    PenSaving saving;
  };
  const Case cases[] = {{ColourMode::kTrueColour, PenSaving::kUsed}, {ColourMode::kIndexed256, PenSaving::kUsed},
                        {ColourMode::kAnsi16, PenSaving::kUsed},     {ColourMode::kMonochrome, PenSaving::kUsed},
                        {ColourMode::kAnsi16, PenSaving::kAvoided},  {ColourMode::kMonochrome, PenSaving::kAvoided}};
  constexpr ScreenCell kCursor{197, 0x0F};
  for (auto [mode, saving] : cases) {
    for (unsigned seed : {1u, 2u, 3u}) {
      std::mt19937 random(seed);
      Presenter presenter(mode, saving);
      VirtualTerminal terminal;
      const Cells board = noisy_board(seed);
      Cells cells = board;
      int x = 30, y = 12;
      present_into(presenter, terminal, cells);
      for (int step = 0; step < 400; ++step) {
        for (int phase = static_cast<int>(random() % 3); phase > 0; --phase) {
          bool shown = cells[y * kScreenWidth + x].character == kCursor.character &&
                       cells[y * kScreenWidth + x].attribute == kCursor.attribute;
          cells[y * kScreenWidth + x] = shown ? board[y * kScreenWidth + x] : kCursor;
          present_into(presenter, terminal, cells);
        }
        cells[y * kScreenWidth + x] = board[y * kScreenWidth + x];
        int way = static_cast<int>(random() % 4);
        x = std::clamp(x + (way == 0) - (way == 1), 0, 59);
        y = std::clamp(y + (way == 2) - (way == 3), 0, kScreenHeight - 1);
        cells[y * kScreenWidth + x] = kCursor;
        size_t bytes = present_into(presenter, terminal, cells);
        if (step > 1) {
          EXPECT_LE(bytes, 48u) << "mode " << static_cast<int>(mode) << ", saving " << static_cast<int>(saving)
                                << ", seed " << seed << ", step " << step;
        }
        ASSERT_NO_FATAL_FAILURE(expect_shows(mode, terminal, cells)) << "step " << step;
      }
    }
  }
}

// Under GNU screen, tmux and the Linux console, which keep one saved cursor
// for the shell and the editor, the terminal's saved cursor is never
// touched: cursor steps send no ESC 7 or ESC 8 there.
TEST(Presenter, LeavesTheSavedCursorAloneWhereItIsShared) {
  struct Case {
    const char* term;
    const char* tmux;
    PenSaving saving;
  };
  const Case cases[] = {{"screen", nullptr, PenSaving::kAvoided},
                        {"screen.xterm-256color", nullptr, PenSaving::kAvoided},
                        {"screen-256color", "/tmp/tmux-0/default,1,0", PenSaving::kAvoided},
                        {"tmux-256color", "/tmp/tmux-0/default,1,0", PenSaving::kAvoided},
                        {"tmux-256color", nullptr, PenSaving::kAvoided},
                        {"xterm-256color", "/tmp/tmux-0/default,1,0", PenSaving::kAvoided},
                        {"linux", nullptr, PenSaving::kAvoided},
                        {"xterm", nullptr, PenSaving::kUsed},
                        {"xterm-256color", nullptr, PenSaving::kUsed},
                        {nullptr, nullptr, PenSaving::kUsed}};
  for (const Case& c : cases) EXPECT_EQ(choose_pen_saving(c.term, c.tmux), c.saving) << (c.term ? c.term : "unset");
  Presenter presenter(ColourMode::kTrueColour, PenSaving::kAvoided);
  VirtualTerminal terminal;
  Cells cells = noisy_board();
  present_into(presenter, terminal, cells);
  ScreenCell covered = cells[3 * kScreenWidth + 30];
  for (int x = 30; x < 40; ++x) {
    cells[3 * kScreenWidth + x] = covered;
    covered = cells[3 * kScreenWidth + x + 1];
    cells[3 * kScreenWidth + x + 1] = ScreenCell{197, 0x0F};
    std::string bytes = presenter.present(cells, PresentFrame{});
    EXPECT_EQ(bytes.find("\x1b" "7"), std::string::npos);
    EXPECT_EQ(bytes.find("\x1b" "8"), std::string::npos);
    terminal.feed(bytes);
    expect_shows(ColourMode::kTrueColour, terminal, cells);
  }
}

// A blank shows only its background and a full block only its foreground:
// a change of the other colour sends nothing, and drawing one leaves the
// terminal's other colour as it was. In monochrome a block's background is
// reverse video, which shows.
TEST(Presenter, SendsOnlyTheColoursAGlyphShows) {
  struct Case {
    ColourMode mode;
    ScreenCell before, after;
    bool sends;
  };
  const Case cases[] = {
      {ColourMode::kTrueColour, {0xDB, 0x02}, {0xDB, 0x72}, false},
      {ColourMode::kIndexed256, {0xDB, 0x02}, {0xDB, 0x42}, false},
      {ColourMode::kAnsi16, {0xDB, 0x0E}, {0xDB, 0x1E}, false},
      {ColourMode::kIndexed256, {' ', 0x12}, {0, 0x1E}, false},
      {ColourMode::kIndexed256, {0xDB, 0x02}, {0xDB, 0x03}, true},
      {ColourMode::kMonochrome, {0xDB, 0x07}, {0xDB, 0x70}, true},
  };
  for (const Case& c : cases) {
    Presenter presenter(c.mode);
    VirtualTerminal terminal;
    Cells cells = blank_cells(0x07);
    cells[5 * kScreenWidth + 10] = c.before;
    present_into(presenter, terminal, cells);
    cells[5 * kScreenWidth + 10] = c.after;
    EXPECT_EQ(present_into(presenter, terminal, cells) > 0, c.sends) << static_cast<int>(c.mode);
    expect_shows(c.mode, terminal, cells);
  }
  for (ColourMode mode : kColourModes) {
    Presenter presenter(mode);
    VirtualTerminal terminal;
    Cells cells = blank_cells(0x07);
    present_into(presenter, terminal, cells);
    cells[5 * kScreenWidth + 10] = ScreenCell{0xDB, 0x4E};
    present_into(presenter, terminal, cells);
    EXPECT_FALSE(shows_colour(mode, terminal.at(10, 5).background, 4)) << "a block's background was sent";
    expect_shows(mode, terminal, cells);
  }
}

// A change from one noisy board to another, and a repaint of one: in rows
// every square would need colours of its own, grouped by colours a square
// costs a move and its glyph. The 16 colours' codes are about as short as
// a move, so there they go in rows.
TEST(Presenter, ANoisyBoardIsSentGroupedByColours) {
  struct Budget {
    ColourMode mode;
    size_t change, repaint;
  };
  const Budget budgets[] = {{ColourMode::kTrueColour, 16000, 17000},
                            {ColourMode::kIndexed256, 15000, 16000},
                            {ColourMode::kAnsi16, 14500, 15500},
                            {ColourMode::kMonochrome, 8000, 9000}};
  for (auto [mode, change, repaint] : budgets) {
    Presenter presenter(mode);
    VirtualTerminal terminal;
    present_into(presenter, terminal, noisy_board(1));
    Cells next = noisy_board(2);
    EXPECT_LE(present_into(presenter, terminal, next), change) << static_cast<int>(mode);
    expect_shows(mode, terminal, next);
    presenter.invalidate();
    EXPECT_LE(present_into(presenter, terminal, next), repaint) << static_cast<int>(mode);
    expect_shows(mode, terminal, next);
  }
}

TEST(Presenter, AGlyphChangeInTheSameColoursCostsAMoveAndTheGlyph) {
  Presenter presenter(ColourMode::kIndexed256);
  VirtualTerminal terminal;
  Cells cells = editor_like_screen();
  present_into(presenter, terminal, cells);
  cells[12 * kScreenWidth + 40] = ScreenCell{'.', 0x0F};
  present_into(presenter, terminal, cells);
  cells[12 * kScreenWidth + 30] = ScreenCell{0x02, 0x0F};  // the same colours as the last cell sent
  EXPECT_LE(present_into(presenter, terminal, cells), 8u + 3u);
  expect_shows(ColourMode::kIndexed256, terminal, cells);
}

TEST(Presenter, FullEditorScreenFitsSixteenKilobytesIn256Colours) {
  Presenter presenter(ColourMode::kIndexed256);
  VirtualTerminal terminal;
  Cells cells = editor_like_screen();
  EXPECT_LE(present_into(presenter, terminal, cells), 16384u);
  expect_shows(ColourMode::kIndexed256, terminal, cells);
}

// Random edits of every kind, presented in between: the terminal always ends
// up showing the buffer, whatever moves and colour changes were chosen.
TEST(Presenter, IncrementalPresentationsAlwaysShowTheBuffer) {
  for (ColourMode mode : kColourModes) {
    std::mt19937 random(1234);
    Presenter presenter(mode);
    VirtualTerminal terminal;
    Cells cells = editor_like_screen();
    present_into(presenter, terminal, cells);
    for (int round = 0; round < 200; ++round) {
      int changes = random() % 12;
      for (int k = 0; k < changes; ++k) {
        int start = random() % kScreenCells;
        int run = 1 + random() % 6;
        auto glyph = static_cast<uint8_t>(random() % 2 ? ' ' : 32 + random() % 95);
        auto attribute = static_cast<uint8_t>(random() % 128);
        for (int i = start; i < std::min(start + run, kScreenCells); ++i) cells[i] = ScreenCell{glyph, attribute};
      }
      present_into(presenter, terminal, cells);
      ASSERT_NO_FATAL_FAILURE(expect_shows(mode, terminal, cells)) << "round " << round;
    }
  }
}

// An author's session on noisy boards: cursor steps (whose colours the
// terminal is asked to keep), plots, board changes sent grouped by colours,
// and a window one row short whose view moves. After every presentation the
// terminal shows the buffer, whatever the way its bytes were chosen.
TEST(Presenter, StepsPlotsAndBoardChangesOnNoisyBoardsAlwaysShowTheBuffer) {
  for (ColourMode mode : kColourModes) {
    for (int rows : {kScreenHeight, kScreenHeight - 1}) {
      std::mt19937 random(77);
      Presenter presenter(mode);
      VirtualTerminal terminal(kScreenWidth, rows);
      unsigned board = 1;
      Cells under = noisy_board(board);
      int x = 30, y = 12, recalls = 0;
      const ScreenCell kCursor{197, 0x0F};
      for (int round = 0; round < 400; ++round) {
        int action = static_cast<int>(random() % 20);
        if (action == 0) {
          under = noisy_board(++board);
        } else if (action == 1) {
          under[y * kScreenWidth + x] = ScreenCell{0xDB, static_cast<uint8_t>(random() % 128)};
        } else {
          constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
          const int* step = kSteps[random() % 4];
          x = std::clamp(x + step[0], 0, 59);
          y = std::clamp(y + step[1], 0, kScreenHeight - 1);
        }
        Cells cells = under;
        cells[y * kScreenWidth + x] = kCursor;
        PresentFrame frame;
        frame.rows = rows;
        frame.first_row = first_row_in_view(y, rows);
        std::string bytes = presenter.present(cells, frame);
        if (bytes.find("\x1b" "8") != std::string::npos) ++recalls;
        terminal.feed(bytes);
        ASSERT_NO_FATAL_FAILURE(expect_shows(mode, terminal, cells, frame.first_row, rows))
            << "mode " << static_cast<int>(mode) << ", " << rows << " rows, round " << round;
      }
      // The 16 colours' codes are too short to be worth keeping.
      if (mode != ColourMode::kAnsi16) {
        EXPECT_GT(recalls, 0) << "the kept colours were never brought back";
      }
    }
  }
}

TEST(Presenter, InvalidateRepaintsACleared) {
  Presenter presenter(ColourMode::kAnsi16);
  VirtualTerminal terminal;
  Cells cells = editor_like_screen();
  present_into(presenter, terminal, cells);
  presenter.invalidate();
  VirtualTerminal cleared;
  cleared.feed("\x1b[0m\x1b[2J");
  present_into(presenter, cleared, cells);
  expect_shows(ColourMode::kAnsi16, cleared, cells);
}

TEST(Presenter, BlinkingCellsHideInTheHiddenPhase) {
  Presenter presenter(ColourMode::kAnsi16);
  VirtualTerminal terminal;
  Cells cells = blank_cells();
  cells[5] = ScreenCell{'B', 0x9F};  // blinking white on blue
  PresentFrame frame;
  present_into(presenter, terminal, cells, frame);
  EXPECT_EQ(terminal.at(5, 0).glyph, U'B');
  EXPECT_TRUE(presenter.blinking_on_screen());
  frame.blink_visible = false;
  present_into(presenter, terminal, cells, frame);
  EXPECT_EQ(terminal.at(5, 0).glyph, U' ');
  EXPECT_TRUE(shows_colour(ColourMode::kAnsi16, terminal.at(5, 0).background, 1));
}

TEST(Presenter, WithoutBlinkBitSevenGivesBrightBackgrounds) {
  Presenter presenter(ColourMode::kAnsi16);
  VirtualTerminal terminal;
  Cells cells = blank_cells();
  cells[5] = ScreenCell{'B', 0x9F};
  PresentFrame frame;
  frame.blink_enabled = false;
  frame.blink_visible = false;
  present_into(presenter, terminal, cells, frame);
  EXPECT_EQ(terminal.at(5, 0).glyph, U'B');
  EXPECT_TRUE(shows_colour(ColourMode::kAnsi16, terminal.at(5, 0).background, 9));
  EXPECT_FALSE(presenter.blinking_on_screen());
}

TEST(Presenter, MonochromeUsesIntensityAndReverseOnly) {
  struct Case {
    uint8_t attribute;
    bool bold, reverse;
  };
  const Case cases[] = {{0x07, false, false}, {0x0F, true, false}, {0x70, false, true}, {0x1E, false, false}, {0x4F, true, false}};
  Cells cells = blank_cells();
  for (size_t i = 0; i < std::size(cases); ++i) cells[i * 2] = ScreenCell{'M', cases[i].attribute};
  Presenter presenter(ColourMode::kMonochrome);
  VirtualTerminal terminal;
  present_into(presenter, terminal, cells);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TermCell& shown = terminal.at(static_cast<int>(i * 2), 0);
    EXPECT_EQ(shown.bold, cases[i].bold) << std::hex << int(cases[i].attribute);
    EXPECT_EQ(shown.reverse, cases[i].reverse) << std::hex << int(cases[i].attribute);
    EXPECT_EQ(shown.foreground, TermColour{}) << "no colours in monochrome";
    EXPECT_EQ(shown.background, TermColour{});
  }
}

TEST(Presenter, CursorShownOnlyWhenAsked) {
  Presenter presenter(ColourMode::kAnsi16);
  VirtualTerminal terminal;
  Cells cells = blank_cells();
  PresentFrame frame;
  frame.cursor_visible = true;
  frame.cursor_x = 38;
  frame.cursor_y = 8;
  present_into(presenter, terminal, cells, frame);
  EXPECT_TRUE(terminal.cursor_visible);
  EXPECT_EQ(terminal.cursor_x, 38);
  EXPECT_EQ(terminal.cursor_y, 8);
  frame.cursor_visible = false;
  present_into(presenter, terminal, cells, frame);
  EXPECT_FALSE(terminal.cursor_visible);
}

TEST(Presenter, AWindowOneRowShortShowsTheRowsInViewAndNothingBelow) {
  std::mt19937 random(99);
  Presenter presenter(ColourMode::kAnsi16);
  VirtualTerminal terminal(80, 24);  // any row past its last fails the test
  Cells cells = editor_like_screen();
  PresentFrame frame;
  frame.rows = 24;
  for (int round = 0; round < 60; ++round) {
    // The view moves every few rounds, with cells changing meanwhile.
    frame.first_row = round / 5 % 2;
    for (int k = 0; k < 6; ++k) cells[random() % kScreenCells] = ScreenCell{static_cast<uint8_t>('A' + k), 0x1E};
    present_into(presenter, terminal, cells, frame);
    ASSERT_NO_FATAL_FAILURE(expect_shows(ColourMode::kAnsi16, terminal, cells, frame.first_row, 24))
        << "round " << round;
  }
}

TEST(Presenter, MovingTheViewScrollsTheTerminalInsteadOfRepaintingIt) {
  for (int first_row : {1, 0}) {
    SCOPED_TRACE(first_row);
    Presenter presenter(ColourMode::kIndexed256);
    VirtualTerminal terminal(80, 24);
    Cells cells = editor_like_screen();
    PresentFrame frame;
    frame.rows = 24;
    frame.first_row = 1 - first_row;
    size_t whole = present_into(presenter, terminal, cells, frame);
    frame.first_row = first_row;
    size_t moved = present_into(presenter, terminal, cells, frame);
    expect_shows(ColourMode::kIndexed256, terminal, cells, first_row, 24);
    // One row comes in: about a row's worth of bytes, not a screen's.
    EXPECT_LT(moved, whole / 8) << whole << " bytes for the whole screen";
  }
}

TEST(Presenter, TheCursorOfAWindowOneRowShortIsShownWhereItsRowIs) {
  Presenter presenter(ColourMode::kAnsi16);
  VirtualTerminal terminal(80, 24);
  Cells cells = editor_like_screen();
  PresentFrame frame;
  frame.rows = 24;
  frame.first_row = 1;
  frame.cursor_visible = true;
  frame.cursor_x = 10;
  frame.cursor_y = 24;
  present_into(presenter, terminal, cells, frame);
  EXPECT_TRUE(terminal.cursor_visible);
  EXPECT_EQ(terminal.cursor_y, 23) << "the screen's last row is the window's last";
  frame.cursor_y = 0;  // a row out of view: no cursor rather than a wrong one
  present_into(presenter, terminal, cells, frame);
  EXPECT_FALSE(terminal.cursor_visible);
}

TEST(WindowFit, OnlyAWindowSmallerThan80By24GetsTheNotice) {
  struct Case {
    int columns, rows;
    WindowFit fit;
  } cases[] = {
      {80, 25, WindowFit::kWhole},       {120, 40, WindowFit::kWithStatusLine}, {80, 26, WindowFit::kWithStatusLine},
      {200, 25, WindowFit::kWhole},      {80, 24, WindowFit::kOneRowShort},
      {200, 24, WindowFit::kOneRowShort}, {80, 23, WindowFit::kTooSmall}, {79, 25, WindowFit::kTooSmall},
      {60, 20, WindowFit::kTooSmall},
  };
  for (const Case& c : cases) EXPECT_EQ(window_fit(c.columns, c.rows), c.fit) << c.columns << " x " << c.rows;
}

TEST(WindowFit, TheCursorsHalfOfTheScreenIsTheOneInView) {
  // Rows 0..11 are the upper half: the top row shows; from row 12 the bottom.
  EXPECT_EQ(first_row_in_view(0, 24), 0);
  EXPECT_EQ(first_row_in_view(11, 24), 0);
  EXPECT_EQ(first_row_in_view(12, 24), 1);
  EXPECT_EQ(first_row_in_view(24, 24), 1);
  EXPECT_EQ(first_row_in_view(24, 25), 0) << "a whole window never scrolls";
}

TEST(Presenter, SmallWindowNoticeIsCentredInTheWindow) {
  VirtualTerminal terminal(40, 10);
  terminal.feed(small_window_notice(40, 10));
  std::u32string first, second;
  for (int x = 0; x < 40; ++x) {
    first += terminal.at(x, 4).glyph;
    second += terminal.at(x, 5).glyph;
  }
  EXPECT_EQ(first, U"        Please make this window         ");
  EXPECT_EQ(second, U"        at least 80 x 24 cells.         ");
  VirtualTerminal tiny(10, 2);
  tiny.feed(small_window_notice(10, 2));  // cut to the width, never past it
}

TEST(ColourModeChoice, FollowsTheEnvironment) {
  struct Case {
    const char* myr_color;
    const char* colorterm;
    const char* term;
    ColourMode mode;
  };
  const Case cases[] = {
      {nullptr, "truecolor", "xterm-256color", ColourMode::kTrueColour},
      {nullptr, "24bit", "xterm", ColourMode::kTrueColour},
      {nullptr, nullptr, "xterm-256color", ColourMode::kIndexed256},
      {nullptr, nullptr, "tmux-256color", ColourMode::kIndexed256},
      {nullptr, nullptr, "xterm", ColourMode::kAnsi16},
      {nullptr, nullptr, "linux", ColourMode::kAnsi16},
      {nullptr, nullptr, nullptr, ColourMode::kAnsi16},
      {"mono", "truecolor", "xterm-256color", ColourMode::kMonochrome},
      {"16", "truecolor", "xterm-256color", ColourMode::kAnsi16},
      {"256", nullptr, "xterm", ColourMode::kIndexed256},
      {"truecolor", nullptr, "linux", ColourMode::kTrueColour},
      {"Mono", "truecolor", "xterm-256color", ColourMode::kMonochrome},  // any letter case
      {"MONO", nullptr, "xterm", ColourMode::kMonochrome},
      {"TrueColor", nullptr, "linux", ColourMode::kTrueColour},
      {"purple", nullptr, "xterm-256color", ColourMode::kIndexed256},  // unknown value: ignored
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_colour_mode(c.myr_color, c.colorterm, c.term), c.mode)
        << (c.myr_color ? c.myr_color : "-") << " " << (c.colorterm ? c.colorterm : "-") << " " << (c.term ? c.term : "-");
  }
}

}  // namespace

namespace {

// Rows as a mark: bit y for row y.
uint32_t rows_marked(std::initializer_list<int> rows) {
  uint32_t marks = 0;
  for (int row : rows) marks |= 1u << row;
  return marks;
}

}  // namespace

// Only the rows the video layer marked are compared: a change on a row left
// unmarked is not looked at, and one on a marked row is sent.
TEST(Presenter, ComparesOnlyTheMarkedRows) {
  Presenter presenter(ColourMode::kIndexed256);
  VirtualTerminal terminal;
  Cells cells = editor_like_screen();
  present_into(presenter, terminal, cells);
  cells[7 * kScreenWidth + 40] = ScreenCell{'X', 0x0C};
  EXPECT_EQ(presenter.present(cells, PresentFrame{}, rows_marked({3, 20})), "");
  terminal.feed(presenter.present(cells, PresentFrame{}, rows_marked({7})));
  expect_shows(ColourMode::kIndexed256, terminal, cells);
}

// What must be sent whatever was marked: everything after invalidate, the
// blinking rows when the phase turns, every row when the view moves.
TEST(Presenter, RepaintsUnmarkedRowsWhenTheTerminalNeedsThem) {
  Presenter presenter(ColourMode::kAnsi16);
  VirtualTerminal terminal;
  Cells cells = editor_like_screen();
  cells[12 * kScreenWidth + 45] = ScreenCell{'B', 0x9E};  // blinking, on a row of its own
  present_into(presenter, terminal, cells);
  PresentFrame hidden;
  hidden.blink_visible = false;
  terminal.feed(presenter.present(cells, hidden, 0));
  EXPECT_EQ(terminal.at(45, 12).glyph, U' ') << "the blinking row is redrawn in the hidden phase";
  terminal.feed(presenter.present(cells, PresentFrame{}, 0));
  EXPECT_EQ(terminal.at(45, 12).glyph, U'B');
  EXPECT_EQ(presenter.present(cells, PresentFrame{}, 0), "") << "the same phase again sends nothing";

  presenter.invalidate();
  VirtualTerminal cleared;
  cleared.feed("\x1b[0m\x1b[2J");
  cleared.feed(presenter.present(cells, PresentFrame{}, 0));
  expect_shows(ColourMode::kAnsi16, cleared, cells);

  cells[24 * kScreenWidth + 3] = ScreenCell{'Z', 0x0A};
  PresentFrame short_view;
  short_view.rows = kScreenHeight - 1;
  short_view.first_row = 1;
  VirtualTerminal window(80, 24);
  presenter.invalidate();
  window.feed("\x1b[0m\x1b[2J");
  window.feed(presenter.present(cells, short_view, 0));
  expect_shows(ColourMode::kAnsi16, window, cells, 1, kScreenHeight - 1);
}

namespace {

// The status line goes on the row below a whole screen, is sent again only
// when it changed or the terminal was cleared, and a window one row short
// never gets it.
TEST(PresenterStatusLine, TheRowBelowTheScreenShowsItAndSendsOnlyChanges) {
  Cells cells = blank_cells();
  std::array<ScreenCell, kScreenWidth> line;
  line.fill(ScreenCell{' ', 0x70});
  for (size_t i = 0; i < 5; ++i) line[i].character = static_cast<uint8_t>("Board"[i]);
  Presenter presenter(ColourMode::kIndexed256);
  VirtualTerminal terminal(80, 26);
  PresentFrame frame;
  frame.status_line = &line;
  present_into(presenter, terminal, cells, frame);
  EXPECT_EQ(terminal.at(0, kStatusLineRow).glyph, U'B');
  EXPECT_EQ(terminal.at(4, kStatusLineRow).glyph, U'd');
  frame.status_line_changed = false;
  EXPECT_EQ(present_into(presenter, terminal, cells, frame), 0u) << "nothing changed";
  line[0].character = 'C';
  frame.status_line_changed = true;
  std::string bytes = presenter.present(cells, frame, 0);
  terminal.feed(bytes);
  EXPECT_EQ(terminal.at(0, kStatusLineRow).glyph, U'C');
  EXPECT_LT(bytes.size(), 20u) << "only the changed cell";
  presenter.invalidate();
  VirtualTerminal cleared(80, 26);
  frame.status_line_changed = false;
  present_into(presenter, cleared, cells, frame);
  EXPECT_EQ(cleared.at(0, kStatusLineRow).glyph, U'C') << "sent again after the terminal was cleared";

  Presenter short_one(ColourMode::kIndexed256);
  VirtualTerminal short_window(80, 24);
  frame.rows = kScreenHeight - 1;
  frame.status_line_changed = true;
  present_into(short_one, short_window, cells, frame);  // the terminal fails the test on a row it lacks
}

}  // namespace
