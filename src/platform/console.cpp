/*
 * Writes text into the shared cell buffer through one global cursor, window and colour pair that
 * persist between calls. Window edges and cursor are kept as absolute 1-based positions, while the
 * buffer and the row marks count from 0. Writing a character stores its cell, marks its row and
 * moves the cursor, which may wrap and scroll the window. Drawing does not present the screen; the
 * wait for a key does that through the backend.
 */
#include "platform/console.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/video.h"

ConsoleState console;

namespace {

// Packs the background into bits 4 to 6 and the text colour into the low four bits: background 1
// with text 14 gives 0x1E.
uint8_t attribute() { return static_cast<uint8_t>((console.background & 0x07) << 4 | (console.text_colour & 0x0F)); }

void scroll_window() {
  mark_screen_rows(console.window_top - 1, console.window_bottom - 1);
  // Runs from the top down so that each row is copied up before it is overwritten. Since y is
  // 1-based, y * kScreenWidth is already the start of the row below.
  for (int y = console.window_top; y < console.window_bottom; ++y) {
    for (int x = console.window_left; x <= console.window_right; ++x) {
      screen[(y - 1) * kScreenWidth + x - 1] = screen[y * kScreenWidth + x - 1];
    }
  }
  for (int x = console.window_left; x <= console.window_right; ++x) {
    screen[(console.window_bottom - 1) * kScreenWidth + x - 1] = ScreenCell{' ', attribute()};
  }
}

void new_line() {
  console.cursor_x = console.window_left;
  // On the bottom row the cursor stays put and the contents move up instead.
  if (console.cursor_y >= console.window_bottom) {
    scroll_window();
  } else {
    ++console.cursor_y;
  }
}

}  // namespace

void console_window(int left, int top, int right, int bottom) {
  console.window_left = std::clamp(left, 1, kScreenWidth);
  console.window_top = std::clamp(top, 1, kScreenHeight);
  // Left and top are settled first because they are the lower bounds here. A right edge of 3 with
  // left 10 becomes 10, so the window keeps at least one column and one row.
  console.window_right = std::clamp(right, console.window_left, kScreenWidth);
  console.window_bottom = std::clamp(bottom, console.window_top, kScreenHeight);
  console.cursor_x = console.window_left;
  console.cursor_y = console.window_top;
}

void console_text_colour(uint8_t colour) { console.text_colour = colour; }
void console_background(uint8_t colour) { console.background = colour; }

void console_clear() {
  mark_screen_rows(console.window_top - 1, console.window_bottom - 1);
  for (int y = console.window_top; y <= console.window_bottom; ++y) {
    for (int x = console.window_left; x <= console.window_right; ++x) {
      screen[(y - 1) * kScreenWidth + x - 1] = ScreenCell{' ', attribute()};
    }
  }
  console.cursor_x = console.window_left;
  console.cursor_y = console.window_top;
}

void console_goto(int column, int row) {
  // Positions outside the window are pulled to its nearest edge, which keeps later writes inside
  // it.
  console.cursor_x = std::clamp(console.window_left + column - 1, console.window_left, console.window_right);
  console.cursor_y = std::clamp(console.window_top + row - 1, console.window_top, console.window_bottom);
}

void console_write(std::string_view text) {
  for (char c : text) {
    if (c == '\n') {
      new_line();
      continue;
    }
    screen[(console.cursor_y - 1) * kScreenWidth + console.cursor_x - 1] =
        ScreenCell{static_cast<uint8_t>(c), attribute()};
    mark_screen_rows(console.cursor_y - 1, console.cursor_y - 1);
    // Wraps as soon as the last column is filled, not at the next character. Text exactly as wide
    // as the window followed by a line end therefore leaves an empty row, and filling the bottom
    // right cell scrolls at once.
    if (++console.cursor_x > console.window_right) new_line();
  }
}

void console_write_line(std::string_view text) {
  console_write(text);
  new_line();
}

void console_write_centred(std::string_view text) {
  int width = console.window_right - console.window_left + 1;
  // Twenty characters in a window 80 wide start at column 31. The size is made signed so that text
  // wider than the window gives a small or negative start, which becomes column 1 below.
  int start = (width - static_cast<int>(text.size())) / 2 + 1;
  console_goto(std::max(start, 1), console.cursor_y - console.window_top + 1);
  console_write_line(text);
}

// The raw keyboard service gives an extended key as 0 and its scan code;
// only that 0 is a prefix here.
int console_read_raw_key() {
  while (!backend->key_available()) backend->wait_for_input(1000);
  uint8_t c = backend->read_char();
  // Takes the scan code too, or the next read would return it as a separate key.
  if (c == 0 && backend->key_available()) backend->read_char();
  return c;
}
