#include "view/text_panel.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "view/sidebar_colours.h"

// Sections: shared rows; lines; window frame; drawing the rows.

bool panel_cancelled = false;
PanelServices panel_services;

std::string row_blank;
std::string row_marker;
std::string row_end;
std::string frame_top;
std::string frame_bottom;
std::string frame_divider;
std::string frame_blank;

namespace {

constexpr int kInnerWidth = 45;
constexpr int kTextRowLeft = 7;
constexpr int kTitleRow = kPanelTitleRow;
constexpr int kFrameColour = 0x0F;
constexpr int kTextColour = kYellowOnBlue;
constexpr int kBrightColour = kWhiteOnBlue;

// Inside the frame: the title row spans the frame's whole inside, a text
// row the columns between the current line's two markers.
constexpr int kTitleLeft = kTextRowLeft;
constexpr int kTitleRight = kTextRowLeft + kInnerWidth - 1;
constexpr int kLineLeft = kTitleLeft + 1;
constexpr int kLineRight = kTitleRight - 1;
// Plain lines start at column 9 (draw_line_text).
static_assert(kPanelShownLength == kLineRight - 9 + 1, "the shown part of a plain line");

// screen_write with the int positions the panel computes.
void write(int x, int y, uint8_t colour, std::string_view text) {
  screen_write(static_cast<uint8_t>(x), static_cast<uint8_t>(y), colour, text);
}

// Writes the part of text that falls within columns left..right. A line
// longer than the window has room for would otherwise reach past its frame,
// onto cells the window never saved and so never gives back.
void write_within(int x, int y, uint8_t colour, std::string_view text, int left, int right) {
  if (x < left) {
    size_t skipped = static_cast<size_t>(left - x);
    text = skipped < text.size() ? text.substr(skipped) : std::string_view{};
    x = left;
  }
  if (x > right) return;
  write(x, y, colour, text.substr(0, static_cast<size_t>(right - x + 1)));
}

// A line's text on its row, kept between the markers.
void write_line(int x, int y, uint8_t colour, std::string_view text) {
  write_within(x, y, colour, text, kLineLeft, kLineRight);
}

// count copies of c.
std::string chars(int count, char c) { return std::string(static_cast<size_t>(count), c); }

// A frame row: two left characters, 45 fill characters, two right ones.
std::string frame_row(std::string_view left, char fill, std::string_view right) {
  return std::string(left) + chars(kInnerWidth, fill) + std::string(right);
}

}  // namespace

// Builds the seven shared rows once; every window and the text editor draw with them.
void panels_init() {
  row_blank = chars(kInnerWidth, ' ');
  row_marker = "\xAF" + chars(kInnerWidth - 2, ' ') + "\xAE";
  row_end = row_blank;
  for (size_t i = 4; i < row_end.size(); i += 5) row_end[i] = '\x07';
  frame_top = frame_row("\xC6\xD1", '\xCD', "\xD1\xB5");
  frame_bottom = frame_row("\xC6\xCF", '\xCD', "\xCF\xB5");
  frame_divider = frame_row(" \xC6", '\xCD', "\xB5 ");
  frame_blank = frame_row(" \xB3", ' ', "\xB3 ");
}

// Empties the panel's count and file name without releasing lines.
void panel_reset(TextPanel& panel) {
  panel.line_count = 0;
  panel.position = 1;
  panel.file_name.clear();
  panel.file_lines = 0;
  panel.lines_shortened = 0;
}

namespace {

// Appends a line cut to limit characters; a full panel takes no more.
void append_line(TextPanel& panel, std::string_view text, size_t limit) {
  if (panel.line_count >= kPanelCapacity) return;
  ++panel.line_count;
  panel.lines[static_cast<size_t>(panel.line_count)] = std::string(text.substr(0, limit));
}

}  // namespace

// Appends a list entry: the first 50 characters.
void panel_add_item(TextPanel& panel, std::string_view text) { append_line(panel, text, kPanelItemLength); }

// Appends an editable line: the first 58 characters.
void panel_add_line(TextPanel& panel, std::string_view text) { append_line(panel, text, kPanelLineLength); }

// Releases the lines from the last to the first; the position stays.
void panel_clear(TextPanel& panel) {
  for (int n = std::min<int>(panel.line_count, kPanelCapacity); n >= 1; --n) {
    std::string().swap(panel.lines[static_cast<size_t>(n)]);
  }
  panel.line_count = 0;
  panel.file_name.clear();
}

// Line n, or nothing when n is outside 1..line_count.
std::string_view panel_line(const TextPanel& panel, int n) {
  if (n < 1 || n > panel.line_count || n > kPanelCapacity) return {};
  return panel.lines[static_cast<size_t>(n)];
}

namespace {

// The saved cells of one window row.
uint8_t* saved_row(TextPanel& panel, int row) {
  return &panel.screen_save[static_cast<size_t>(row - kPanelTop) * kPanelWidth * 2];
}

// Puts the saved cells of one window row back on the screen.
void restore_row(TextPanel& panel, int row) {
  screen_copy_cells(kPanelLeft, static_cast<uint8_t>(row), kPanelWidth, saved_row(panel, row), CellCopy::kToScreen);
}

// The pause after each frame of a window opening or closing.
constexpr int kOpeningFrameMs = 25;
constexpr int kClosingFrameMs = 18;

// The pause an animation's frames get: none when animations are off, or
// when a key already waits as it starts (typed ahead, it would otherwise
// wait for frames the author has chosen not to watch); the frames are
// still drawn, so the window ends as it always does.
int animation_frame_ms(int frame_ms) {
  if (video.window_animation == WindowAnimation::kOff || input_waiting()) return 0;
  return frame_ms;
}

}  // namespace

// Saves what the window covers, then grows the frame from the middle row out.
void panel_open_window(TextPanel& panel) {
  for (int row = kPanelTop; row < kPanelTop + kPanelHeight; ++row) {
    screen_copy_cells(kPanelLeft, static_cast<uint8_t>(row), kPanelWidth, saved_row(panel, row), CellCopy::kFromScreen);
  }
  int frame_ms = animation_frame_ms(kOpeningFrameMs);
  for (int n = 9; n >= 0; --n) {
    write(kPanelLeft, n + 4, kFrameColour, frame_blank);
    write(kPanelLeft, 20 - n, kFrameColour, frame_blank);
    write(kPanelLeft, n + 3, kFrameColour, frame_top);
    write(kPanelLeft, 21 - n, kFrameColour, frame_bottom);
    delay_ms(frame_ms);
  }
  write(kPanelLeft, 5, kFrameColour, frame_divider);
  panel_title_row(panel.title);
}

// Closes the edges in towards the middle; the saved screen comes back behind them.
void panel_close_window(TextPanel& panel) {
  int frame_ms = animation_frame_ms(kClosingFrameMs);
  for (int i = 0; i <= 9; ++i) {
    write(kPanelLeft, i + 3, kFrameColour, frame_top);
    write(kPanelLeft, 21 - i, kFrameColour, frame_bottom);
    delay_ms(frame_ms);
    restore_row(panel, i + 3);
    restore_row(panel, 21 - i);
  }
}

// Blanks the title row and centres the text on it.
void panel_title_row(std::string_view text) {
  text = text.substr(0, kPanelLineLength);
  write(kTextRowLeft, kTitleRow, kTextColour, row_blank);
  write_within((kPanelWidth - static_cast<int>(text.size())) / 2 + kPanelLeft, kTitleRow, kTextColour, text,
               kTitleLeft, kTitleRight);
}

namespace {

// The part of a link or label line after its first ";", or the whole line.
std::string_view after_semicolon(std::string_view line) {
  size_t semicolon = line.find(';');
  return semicolon == std::string_view::npos ? line : line.substr(semicolon + 1);
}

// Draws a line by its kind, told by its first character: a link with its
// bullet, a label, a centred heading, or plain text.
void draw_line_text(std::string_view line, int row) {
  char kind = line.empty() ? '\0' : line[0];
  if (kind == '!') {
    write(11, row, kLightMagentaOnBlue, "\x10");
    write_line(14, row, kBrightColour, after_semicolon(line));
  } else if (kind == ':') {
    write_line(9, row, kBrightColour, after_semicolon(line));
  } else if (kind == '$') {
    write_line((kPanelWidth - static_cast<int>(line.size())) / 2 + kPanelLeft, row, kBrightColour, line.substr(1));
  } else {
    write_line(9, row, kTextColour, line);
  }
}

// The instruction lines shown above line 1 with the help header on.
void draw_help_header_line(int n, int row) {
  if (n == -4) {
    write(kTextRowLeft, row, kLightGreenOnBlue, "   Use            to view text,");
    write(14, row, kBrightColour, "\x18 \x19, Enter");
  } else if (n == -3) {
    write(8, row, kLightGreenOnBlue, "                 to print.");
    write(19, row, kBrightColour, "Alt-P");
  }
}

// Draws the row of line n: marker or blank, then the line or the edges.
void draw_panel_row(const TextPanel& panel, int n, bool help_header) {
  int row = n - panel.position + kPanelMiddleRow;
  if (n == panel.position) {
    write(kTextRowLeft, row, kLightRedOnBlue, row_marker);
  } else {
    write(kTextRowLeft, row, kTextColour, row_blank);
  }
  if (n >= 1 && n <= panel.line_count) {
    draw_line_text(panel_line(panel, n), row);
  } else if (n == 0 || n == panel.line_count + 1) {
    write(kTextRowLeft, row, kTextColour, row_end);
  } else if (help_header) {
    draw_help_header_line(n, row);
  }
}

}  // namespace

// The fifteen rows around the position, then the title over any link hint.
void panel_draw(const TextPanel& panel, bool help_header) {
  for (int n = panel.position - 7; n <= panel.position + 7; ++n) draw_panel_row(panel, n, help_header);
  panel_title_row(panel.title);
}
