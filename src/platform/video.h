#pragma once
// Video output: the 80 x 25 cell buffer is the screen. Every drawing call
// writes into it; the backend presents it. Positions are 0-based.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/backend.h"

constexpr int kScreenWidth = 80;
constexpr int kScreenHeight = 25;
constexpr int kScreenCells = kScreenWidth * kScreenHeight;

// One screen cell as the PC stores it: character, then attribute.
struct ScreenCell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const ScreenCell&) const = default;
};

// The cell buffer, cell (x, y) at index y * 80 + x. The source of truth for
// what is shown: reading it back is how windows save what they cover.
extern std::array<ScreenCell, kScreenCells> screen;

// The rows of `screen` written since the presenter last took them, bit y
// for row y: a presentation compares only these. Every writer of the cell
// buffer marks the rows it wrote.
extern uint32_t screen_changed_rows;
constexpr uint32_t kAllScreenRows = (1u << kScreenHeight) - 1;
// Marks rows first..last (inclusive, clipped to the screen) as written.
void mark_screen_rows(int first, int last);
// Takes the marks: returns them and clears them.
uint32_t take_screen_changes();

// The status line: the row below the 80 x 25 screen, which a window of at
// least 26 rows shows. It is not part of the screen: nothing that draws,
// clears or saves the screen touches it, so the screen is the same with or
// without it.
constexpr int kStatusLineRow = kScreenHeight;  // the terminal row it is shown on, 0-based
extern std::array<ScreenCell, kScreenWidth> status_line;
// Set when the status line was written since the presenter last showed it.
extern bool status_line_changed;
// Writes the text into the status line, cut or padded with blanks to 80
// cells, in `colour` (mapped when monochrome); unchanged text changes nothing.
void write_status_line(std::string_view text, uint8_t colour);
// Blanks the status line.
inline void clear_status_line() { write_status_line({}, 0x07); }

using ScreenWriter = void (*)(uint8_t x, uint8_t y, uint8_t colour, std::string_view text);

// Whether windows open and close with their animation frames.
enum class WindowAnimation : uint8_t { kOn, kOff };

// MYR_ANIMATION's value: "off" turns the animations off; anything else
// (or none) keeps them.
WindowAnimation window_animation_setting(const char* value);

struct VideoState {
  bool monochrome = false;    // the user chose monochrome output
  bool no_snow = false;       // "/NOSNOW" was given
  bool ega_present = false;   // no adapter detection on a terminal
  bool vga_present = false;
  bool mono_adapter = false;  // the display started in the monochrome mode
  uint16_t start_mode = 3;    // the text mode at start: 80 x 25 colour
  ScreenWriter writer = nullptr;  // the writer bound to screen_write
  bool blink_enabled = true;  // bit 7 blinks; false: bright backgrounds
  bool cursor_visible = true;
  // The row of the author's cursor (0-based), which a window one row short
  // of the screen keeps in view.
  int focus_row = 0;
  WindowAnimation window_animation = WindowAnimation::kOn;  // from MYR_ANIMATION
};
extern VideoState video;

// Writes text (its first 80 characters) into consecutive cells from (x, y),
// running on into the next row past column 79, in `colour` (mapped when
// monochrome). Nothing is clipped: cells past the last one are not written.
void screen_write(uint8_t x, uint8_t y, uint8_t colour, std::string_view text);

void write_colour_waiting(uint8_t x, uint8_t y, uint8_t colour, std::string_view text);
void write_colour_direct(uint8_t x, uint8_t y, uint8_t colour, std::string_view text);
void write_mono_waiting(uint8_t x, uint8_t y, uint8_t colour, std::string_view text);
void write_mono_direct(uint8_t x, uint8_t y, uint8_t colour, std::string_view text);

// The monochrome form of a colour attribute.
uint8_t mono_attribute(uint8_t attribute);

void video_init();
// The video-mode question; false when the user pressed Escape.
bool video_choose_mode();
void video_install(uint8_t border_colour);
void video_uninstall();
void cursor_hide();
void cursor_show();
void set_border_colour(uint8_t colour);
void set_blink(bool enabled);

// Which way screen_copy_cells copies: from its buffer onto the screen, or
// from the screen into its buffer.
enum class CellCopy : uint8_t { kToScreen, kFromScreen };
// Copies count cells from (x, y) between the screen and buffer (2 bytes a
// cell: character, attribute), the way `direction` says.
void screen_copy_cells(uint8_t x, uint8_t y, int count, uint8_t* buffer, CellCopy direction);
// XORs the attribute of every cell of the rectangle with 0x7F; corners in
// any order.
void screen_invert_rect(int x1, int y1, int x2, int y2);
// Fills the whole screen with blanks in `attribute`.
void screen_clear(uint8_t attribute);

// Shows the screen during a long operation (loading, saving): at once for
// its first step (the operation's text was just written), else at most
// every few tens of milliseconds. Tests see no presentation from it.
void present_progress(ProgressStep step);

// The character and attribute at (x, y), for readers of the screen.
inline const ScreenCell& screen_cell(int x, int y) { return screen[y * kScreenWidth + x]; }
