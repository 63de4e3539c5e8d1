/*
 * Draws the edited text around a fixed cursor row: the current line stays on one screen row and
 * the other lines move past it. redraw_text is the way in for the text. It settles the sideways
 * scroll first, as both the rows and the cursor are placed by it, then draws the rows and puts the
 * cursor on top. The key legend and the insert state are drawn apart from the text, on the
 * sidebar.
 */
#include "panels/text_editor_view.h"

#include <algorithm>
#include <string>

#include "platform/video.h"
#include "view/sidebar_colours.h"
#include "view/text_panel.h"

namespace {

constexpr int kVisibleColumns = 42;     // line characters shown in a row
constexpr int kTextColumn = kEditorTextColumn;
constexpr int kHalfRows = kEditorHalfRows;
constexpr uint8_t kPlainColour = kYellowOnBlue;
constexpr uint8_t kMarkerColour = kLightRedOnBlue;
constexpr uint8_t kSelectedColour = kBlackOnGrey;
constexpr uint8_t kCursorColour = kBlackOnGrey;

// Program lines coloured by what their first character makes them.
struct SyntaxColour {
  char first;
  uint8_t colour;
};
constexpr SyntaxColour kSyntaxColours[] = {
    {.first = '\'', .colour = kLightCyanOnBlue},  // comment
    {.first = ':', .colour = kLightRedOnBlue},   // label
    {.first = '$', .colour = kWhiteOnBlue},   // centred text
    {.first = '!', .colour = kWhiteOnBlue},   // choice
    {.first = '@', .colour = kLightMagentaOnBlue},   // name
    {.first = '/', .colour = kLightGreenOnBlue},   // movement
    {.first = '?', .colour = kLightGreenOnBlue},   // movement
    {.first = '#', .colour = kLightGreenOnBlue},   // command
};

// Selection wins over syntax colour, and also shows on a monochrome screen. The test for an empty
// line has to come before text[0] is looked at in the table.
uint8_t line_colour(const TextEditState& edit, int n) {
  if (n >= edit.selection_start && n <= edit.selection_end) return kSelectedColour;
  const std::string& text = edit.line(n);
  if (!edit.colour_syntax || video.monochrome || text.empty()) return kPlainColour;
  for (const SyntaxColour& syntax : kSyntaxColours) {
    if (text[0] == syntax.first) return syntax.colour;
  }
  return kPlainColour;
}

// Writes each of the 42 cells, with blanks past the end of the line, so that nothing of a longer
// line drawn there before remains. The blanks are in the plain colour: a selection is highlighted
// only as far as the text goes.
void draw_line_text(const TextEditState& edit, int n, uint8_t row) {
  const std::string& text = edit.line(n);
  uint8_t colour = line_colour(edit, n);
  for (int j = 1; j <= kVisibleColumns; ++j) {
    // With scroll 8 the first cell (j = 1) shows index 8, the ninth character.
    size_t index = static_cast<size_t>(edit.scroll + j - 1);
    uint8_t column = static_cast<uint8_t>(j + kTextColumn - 1);
    if (index < text.size()) {
      screen_write(column, row, colour, std::string(1, text[index]));
    } else {
      screen_write(column, row, kPlainColour, " ");
    }
  }
}

// Redraws the character under the cursor in the cursor colour. The cursor may stand just past the
// last character, where a space is shown instead. Needs edit.scroll to be up to date, or the block
// lands in the wrong column.
void draw_cursor(const TextEditState& edit) {
  const std::string& text = edit.line(edit.position);
  size_t index = static_cast<size_t>(edit.cursor_column - 1);
  char under = index < text.size() ? text[index] : ' ';
  uint8_t column = static_cast<uint8_t>(edit.cursor_column - edit.scroll + kTextColumn - 1);
  screen_write(column, kEditorCursorRow, kCursorColour, std::string(1, under));
}

// One row of the key legend: the key's label and what it does.
struct LegendRow {
  uint8_t row;
  const char* label;
  uint8_t label_colour;
  const char* description;
  uint8_t description_column;
};
// Labels start at column 61 and each description starts where its label ends: " Return " has 8
// characters, so 61 + 8 = 69, and " Esc " has 5, so 66. A label of another length needs its
// description_column changed too.
constexpr LegendRow kLegend[] = {
    {.row = 7, .label = " Return ", .label_colour = kBlackOnCyan, .description = " New line", .description_column = 69},
    {.row = 8, .label = " Ctrl-Y ", .label_colour = kBlackOnGrey, .description = " Del line", .description_column = 69},
    {.row = 10, .label = " \x18\x19\x1B\x1A ", .label_colour = kBlackOnCyan, .description = " Move cursor", .description_column = 67},
    {.row = 12, .label = " Ins ", .label_colour = kBlackOnGrey, .description = " Insert: ", .description_column = 66},
    {.row = 13, .label = " Del ", .label_colour = kBlackOnCyan, .description = " Delete char", .description_column = 66},
    {.row = 14, .label = " f10 ", .label_colour = kBlackOnGrey, .description = " Custom char", .description_column = 66},
    {.row = 16, .label = " Shift  ", .label_colour = kBlackOnCyan, .description = " Select", .description_column = 69},
    {.row = 17, .label = " Ctrl-X ", .label_colour = kBlackOnGrey, .description = " Cut", .description_column = 69},
    {.row = 18, .label = " Ctrl-C ", .label_colour = kBlackOnCyan, .description = " Copy", .description_column = 69},
    {.row = 19, .label = " Ctrl-V ", .label_colour = kBlackOnGrey, .description = " Paste", .description_column = 69},
    {.row = 21, .label = " Ctrl-O ", .label_colour = kBlackOnCyan, .description = " Open file", .description_column = 69},
    {.row = 22, .label = " Ctrl-S ", .label_colour = kBlackOnGrey, .description = " Save file", .description_column = 69},
    {.row = 23, .label = " Esc ", .label_colour = kBlackOnCyan, .description = " Exit editor", .description_column = 66},
};

}  // namespace

void draw_text_row(const TextEditState& edit, int n) {
  int screen_row = n - edit.position + kEditorCursorRow;
  // Lines outside the window are dropped here, so a caller may pass any n near the text without
  // checking it.
  if (screen_row < kEditorCursorRow - kHalfRows || screen_row > kEditorCursorRow + kHalfRows) return;
  uint8_t row = static_cast<uint8_t>(screen_row);
  bool current = n == edit.position;
  screen_write(7, row, kMarkerColour, current ? "\xAF" : " ");
  screen_write(51, row, kMarkerColour, current ? "\xAE" : " ");
  screen_write(8, row, kPlainColour, " ");
  if (n >= 1 && n <= edit.line_count()) {
    draw_line_text(edit, n, row);
  } else if (n == 0 || n == edit.line_count() + 1) {
    // Written from column 7, over the marker cells blanked above.
    screen_write(7, row, kPlainColour, row_end);
  } else {
    screen_write(7, row, kPlainColour, row_blank);
  }
}

void redraw_text(TextEditState& edit, TextRedraw redraw) {
  bool full = redraw == TextRedraw::kWhole;
  // Follows from the cursor column alone: columns 1 to 42 give 0, and column 50 gives 8, which
  // puts the cursor in the last cell shown.
  int16_t scroll = static_cast<int16_t>(std::max(0, edit.cursor_column - kVisibleColumns));
  // A new scroll shifts the text of every row, so drawing the current row alone would leave the
  // others at the old offset.
  if (scroll != edit.scroll) full = true;
  edit.scroll = scroll;
  if (full) {
    // Near the top of the text n starts below 1; draw_text_row turns those rows into the edge or
    // blanks.
    for (int n = edit.position - kHalfRows; n <= edit.position + kHalfRows; ++n) draw_text_row(edit, n);
  } else {
    draw_text_row(edit, edit.position);
  }
  // Comes last, since drawing the current row overwrites the cursor's cell.
  draw_cursor(edit);
}

void draw_insert_state(const TextEditState& edit) {
  // Column 75 is where " Insert: " ends (66 + 9). "on " is padded to three characters so that it
  // wipes out the last letter of "off".
  screen_write(75, 12, kYellowOnBlue, edit.insert_mode ? "on " : "off");
}

void draw_editor_legend() {
  for (const LegendRow& line : kLegend) {
    screen_write(61, line.row, line.label_colour, line.label);
    screen_write(line.description_column, line.row, kWhiteOnBlue, line.description);
  }
}
