#pragma once
// The presenter turns the cell buffer into the bytes that bring a terminal
// from what it shows to what the buffer holds. It keeps a copy of what it
// sent last and sends only the cells that changed, with the shortest cursor
// moves and colour changes it can find. It touches no terminal itself, so
// its output can be decoded and checked.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/terminal/colour_mode.h"
#include "platform/video.h"

// What a presentation shows beyond the cells.
struct PresentFrame {
  bool blink_visible = true;   // the blink phase: blinking cells shown or hidden
  bool blink_enabled = true;   // bit 7 blinks; false: bright backgrounds
  bool cursor_visible = false; // the text cursor, at (cursor_x, cursor_y), 0-based
  int cursor_x = 0;
  int cursor_y = 0;
  // The screen rows the terminal shows: `rows` of them from `first_row`, at
  // the terminal's top (a window one row short shows 24 of the 25).
  int first_row = 0;
  int rows = kScreenHeight;
  // The status line, shown on the terminal row below the whole screen; null
  // when the window has no row for it. `status_line_changed`: it was
  // written since the last presentation.
  const std::array<ScreenCell, kScreenWidth>* status_line = nullptr;
  bool status_line_changed = true;
};

// Whether the presenter may keep colours in the terminal's saved cursor
// (DECSC and DECRC, ESC 7 and ESC 8) to bring them back in two bytes.
enum class PenSaving : uint8_t { kUsed, kAvoided };

// The saved cursor is the shell's again once the editor ends. Where the
// terminal keeps one for both screens, a cursor and pen saved on the
// editor's screen would be brought back where the shell restores its own:
// GNU screen and tmux (named "screen" or "tmux", tmux also saying so in
// TMUX) keep one for both, and the Linux console has no second screen.
// There the saved cursor is left alone. Null arguments stand for unset
// variables.
PenSaving choose_pen_saving(const char* term, const char* tmux);

class Presenter {
 public:
  explicit Presenter(ColourMode mode, PenSaving pen_saving = PenSaving::kUsed);

  // The bytes that make the terminal show `cells` as `frame` says; empty
  // when nothing changed. Only the screen rows in `changed_rows` (bit y for
  // row y) are compared with what the terminal shows, unless the terminal
  // must be brought up to date everywhere (after invalidate, a scroll, a
  // change of blink phase on the rows that blink).
  std::string present(const std::array<ScreenCell, kScreenCells>& cells, const PresentFrame& frame,
                      uint32_t changed_rows = kAllScreenRows);

  // The terminal's contents, cursor and colours are unknown (it was cleared
  // or resized): the next presentation sends everything.
  void invalidate();

  // Whether the last presentation showed a blinking cell, so the caller
  // knows to present again at the next blink phase.
  bool blinking_on_screen() const { return blinking_rows_ != 0; }

  // The screen row shown on the terminal's first row by the last presentation.
  int first_row_shown() const { return first_row_; }

 private:
  // A cell as the terminal shows it: glyph (blanks as a space), and the
  // foreground and background colours 0..15 after the mode's mapping, or
  // kUnseen for a colour the glyph leaves unseen (a blank's foreground, a
  // full block's background), which any colour the terminal has will do.
  static constexpr uint8_t kUnseen = 0xFF;
  struct Shown {
    uint8_t glyph = 0;
    uint8_t foreground = 0;
    uint8_t background = 0;
    bool operator==(const Shown&) const = default;
  };
  // A cell to send: its terminal column and row, and what it shows.
  struct Change {
    uint8_t x = 0, y = 0;
    Shown wanted;
  };
  // What the terminal's cursor and pen hold, for trying a way of sending
  // cells and taking it back.
  struct Pen {
    int cursor_x, cursor_y, foreground, background, mono_flags;
  };

  Shown resolve(ScreenCell cell, const PresentFrame& frame) const;
  Pen pen() const { return {cursor_x_, cursor_y_, foreground_, background_, mono_flags_}; }
  void set_pen(const Pen& pen);
  void move_to(int x, int y);
  // Whether a move along a row follows one to another row.
  enum class RowChange : uint8_t { kSameRow, kOtherRow };
  struct RowMove {
    enum class Way : uint8_t { kReturn, kBackspaces, kRelative, kColumn, kRewrite } way;
    int bytes;
  };
  RowMove move_along_row(int x, RowChange row_change) const;
  void append_move_along_row(int x, RowMove move);
  bool gap_rewritable(int x, int y) const;
  void set_style(const Shown& cell);
  bool colours_current(const Shown& cell) const;
  void set_colour_style(const Shown& cell);
  void set_mono_style(const Shown& cell);
  enum class ColourPlane : uint8_t { kForeground, kBackground };
  std::string colour_code(ColourPlane plane, int colour) const;
  void set_cursor(const PresentFrame& frame);
  void scroll_view(int direction);
  uint32_t rows_to_compare(uint32_t changed_rows, const PresentFrame& frame);
  // Adds the cells of terminal row `row` that differ from what it shows
  // (every cell unless `compare`) to the changes; true when one blinks.
  bool gather_changes(const ScreenCell* cells, const PresentFrame& frame, int row, bool compare);
  void gather_status_line(const PresentFrame& frame);
  void write_cell(const Change& change);
  bool recall_is_shorter(const Change& change);
  void recall_saved_pen();
  void save_kept_colours(const Shown& cell);
  void write_changes();
  void write_many_changes();
  size_t row_bytes_at_least() const;
  void order_by_colours();
  void remember_colours();
  void order_few_changes();
  std::optional<Shown> recurring_colours() const;
  bool saved_colours_recur_besides(const Shown& colours) const;
  enum class PenStart : uint8_t { kHeld, kBlank };
  size_t style_bytes(const Shown& cell, PenStart from);

  ColourMode mode_;
  PenSaving pen_saving_;
  static constexpr int kColours = 16;
  // colour_code of every foreground colour, then of every background one.
  std::array<std::string, 2 * kColours> colour_codes_;
  std::array<bool, 256> blank_glyphs_;  // glyph_is_blank of every glyph, looked up for every cell
  std::array<Shown, kScreenCells + kScreenWidth> shown_{};  // by terminal position, the status line last
  bool shown_valid_ = false;
  int cursor_x_ = -1, cursor_y_ = -1;     // -1: unknown
  int foreground_ = -1, background_ = -1; // colours in effect; -1: unknown
  int mono_flags_ = -1;                   // bold, dim and reverse in effect; -1: unknown
  int cursor_shown_ = -1;                 // 0 hidden, 1 shown, -1 unknown
  int first_row_ = 0, rows_ = kScreenHeight;  // the rows shown_ holds, from the top
  bool status_line_shown_ = false;            // shown_ holds the status line too
  // The cursor and pen the terminal saved (DECSC, ESC 7) and brings back
  // in two bytes (DECRC, ESC 8): the colours of the cursor on the board,
  // which every step sends again.
  bool saved_valid_ = false;
  Pen saved_{};
  std::optional<Shown> kept_colours_;  // while few cells are sent: the colours worth saving
  std::array<Change, kScreenCells + kScreenWidth> changes_{};
  int change_count_ = 0;
  std::array<int16_t, kScreenCells + kScreenWidth> by_colours_{};  // changes_ indices, grouped by colours
  std::string other_out_;  // the other way of sending many cells, while both are tried
  // The colours of the cells the last two few-cell presentations sent:
  // those sent again in this one are wanted in the next too (the cursor's,
  // on every step and every other blink phase).
  std::array<Shown, 8> last_colours_{};
  int last_colour_count_ = 0;
  int newest_colour_count_ = 0;  // of them, the last presentation's, first
  bool few_changes_ = false;  // the presentation sends few cells: recalling the saved pen is tried
  uint32_t blinking_rows_ = 0;  // screen rows with a blinking cell, bit y for row y
  int blink_phase_shown_ = -1;  // the phase last presented: 1 shown, 0 hidden
  bool blink_enabled_shown_ = true;
  std::string out_;
};

// The bytes for a terminal too small for the screen: cleared, with a short
// notice centred in a window of `columns` x `rows`.
std::string small_window_notice(int columns, int rows);

// How the screen fits a window of `columns` x `rows`: whole with a row to
// spare, which shows the status line; whole; one row short (80 x 24, the
// size most terminals open at), shown scrolled; or too small, shown as the
// notice.
enum class WindowFit : uint8_t { kWithStatusLine, kWhole, kOneRowShort, kTooSmall };
WindowFit window_fit(int columns, int rows);

// The first screen row a window showing `rows_shown` rows shows, so that
// `focus_row` (the row of the author's cursor) is in view: the top row while
// it is in the upper half of the screen, the bottom row otherwise. Windows,
// lists and dialogs lie in rows 1..23 and so are always shown whole.
int first_row_in_view(int focus_row, int rows_shown);
