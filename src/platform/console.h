#pragma once
// Cursor-based console text for the configuration screen and its questions:
// an output window, a text and a background colour, a cursor that moves
// along as text is written. It draws into the same cell buffer as
// screen_write, so both backends show it. Positions here are 1-based.
#include <cstdint>
#include <string_view>

struct ConsoleState {
  int window_left = 1, window_top = 1, window_right = 80, window_bottom = 25;
  int cursor_x = 1, cursor_y = 1;   // absolute screen position, 1-based
  uint8_t text_colour = 7;
  uint8_t background = 0;
};
extern ConsoleState console;

void console_window(int left, int top, int right, int bottom);
void console_text_colour(uint8_t colour);
void console_background(uint8_t colour);
// Blanks the window in the current background and puts the cursor at its top left.
void console_clear();
// Moves the cursor to (column, row) of the window, 1-based.
void console_goto(int column, int row);
// Writes text at the cursor; the cursor moves along, wrapping within the
// window and scrolling it up when it passes the bottom.
void console_write(std::string_view text);
// Writes text, then moves to the start of the next row.
void console_write_line(std::string_view text);
// Writes text centred on the cursor's row, then moves to the next row.
void console_write_centred(std::string_view text);
// Waits for one key and returns its character; an extended key returns 0.
// Reads the keyboard itself, not through the input layer.
int console_read_raw_key();
