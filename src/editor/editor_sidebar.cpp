/*
 * Paints the editor's legend from one constant table, which also answers which command a clicked
 * cell belongs to. A full redraw writes the table's texts first and then lays the changing parts
 * over them, reading them from the global `editor` record. The same show functions can run alone
 * after a single value changes, because each rewrites the cells it owns. A whole-screen refresh
 * adds the board and finally its title. The colour names kept here also serve the search, which
 * matches typed words against them.
 */
#include "editor/editor_sidebar.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "editor/editor_state.h"
#include "elements/catalog.h"
#include "platform/video.h"
#include "view/board_view.h"
#include "view/sidebar.h"
#include "view/sidebar_colours.h"
#include "world/records.h"

namespace {

// The legend's texts. Key boxes alternate between black on grey and black
// on cyan from line to line so the eye can follow a row across. A click on
// a key box or on its text runs the command; each half of a row such as
// " L  Load  H  Help" is its own.
constexpr LegendItem kLegendItems[] = {
    {.x = 61, .y = 0, .colour = kWhiteOnBlue, .text = "     - - - -       "},
    {.x = 62, .y = 1, .colour = kBlackOnGrey, .text = "  MYR* Editor  "},
    {.x = 61, .y = 2, .colour = kWhiteOnBlue, .text = "     - - - -       "},
    {.x = 61, .y = 4, .colour = kBlackOnGrey, .text = " L ", .left = 'L', .right = 'L'},
    {.x = 64, .y = 4, .colour = kWhiteOnBlue, .text = " Load", .left = 'L', .right = 'L'},
    {.x = 70, .y = 4, .colour = kBlackOnGrey, .text = " H ", .left = 'H', .right = 'H'},
    {.x = 73, .y = 4, .colour = kWhiteOnBlue, .text = " Help", .left = 'H', .right = 'H'},
    {.x = 61, .y = 5, .colour = kBlackOnCyan, .text = " S ", .left = 'S', .right = 'S'},
    {.x = 64, .y = 5, .colour = kWhiteOnBlue, .text = " Save", .left = 'S', .right = 'S'},
    {.x = 70, .y = 5, .colour = kBlackOnCyan, .text = " Q ", .left = 'Q', .right = 'Q'},
    {.x = 73, .y = 5, .colour = kWhiteOnBlue, .text = " Quit", .left = 'Q', .right = 'Q'},
    {.x = 61, .y = 7, .colour = kBlackOnGrey, .text = " B ", .left = 'B', .right = 'B'},
    {.x = 64, .y = 7, .colour = kWhiteOnBlue, .text = " Switch boards", .left = 'B', .right = 'B'},
    {.x = 61, .y = 8, .colour = kBlackOnCyan, .text = " I ", .left = 'I', .right = 'I'},
    {.x = 64, .y = 8, .colour = kWhiteOnBlue, .text = " Board Info", .left = 'I', .right = 'I'},
    {.x = 61, .y = 10, .colour = kBlackOnGrey, .text = "  f1   ", .left = KEY_F1, .right = KEY_F1},
    {.x = 68, .y = 10, .colour = kWhiteOnBlue, .text = " Item", .left = KEY_F1, .right = KEY_F1},
    {.x = 61, .y = 11, .colour = kBlackOnCyan, .text = "  f2   ", .left = KEY_F2, .right = KEY_F2},
    {.x = 68, .y = 11, .colour = kWhiteOnBlue, .text = " Creature", .left = KEY_F2, .right = KEY_F2},
    {.x = 61, .y = 12, .colour = kBlackOnGrey, .text = "  f3   ", .left = KEY_F3, .right = KEY_F3},
    {.x = 68, .y = 12, .colour = kWhiteOnBlue, .text = " Terrain", .left = KEY_F3, .right = KEY_F3},
    {.x = 61, .y = 13, .colour = kBlackOnCyan, .text = "  f4   ", .left = KEY_F4, .right = KEY_F4},
    {.x = 68, .y = 13, .colour = kWhiteOnBlue, .text = " Enter text", .left = KEY_F4, .right = KEY_F4},
    // Text mode shows "f10 Custom" here, and a click then opens the picker.
    {.x = 61, .y = 15, .colour = kBlackOnGrey, .text = " Space ", .left = ' ', .right = ' '},
    {.x = 68, .y = 15, .colour = kWhiteOnBlue, .text = " Plot  ", .left = ' ', .right = ' '},
    {.x = 61, .y = 16, .colour = kBlackOnCyan, .text = "  Tab  ", .left = KEY_TAB, .right = KEY_TAB},
    {.x = 68, .y = 16, .colour = kWhiteOnBlue, .text = " Mode:", .left = KEY_TAB, .right = KEY_TAB},
    {.x = 61, .y = 18, .colour = kBlackOnGrey, .text = " P ", .left = 'p', .right = 'P'},
    {.x = 64, .y = 18, .colour = kWhiteOnBlue, .text = " Pattern", .left = 'p', .right = 'P'},
    {.x = 61, .y = 19, .colour = kBlackOnCyan, .text = " C ", .left = 'C', .right = 'c'},
    {.x = 64, .y = 19, .colour = kWhiteOnBlue, .text = " Color:", .left = 'C', .right = 'c'},
    {.x = 75, .y = 19, .colour = kWhiteOnBlue, .text = "\x1A", .left = 'C', .right = 'c'},
    // The menu-colour indicator, "d" while they are on.
    {.x = 78, .y = 23, .colour = kWhiteOnBlue, .text = "D", .left = 'D', .right = 'D', .last_x = 78},
};

constexpr int kLastSidebarColumn = 79;

// The last column of the item's click area.
int last_column(const LegendItem& item) {
  // An explicit last_x keeps the "D" at column 78 to its one cell; otherwise its area would run on
  // to column 79.
  if (item.last_x != 0) return item.last_x;
  int last = kLastSidebarColumn;
  for (const LegendItem& other : kLegendItems) {
    // Stops just before the nearest text to the right, in whatever order the table lists them. In
    // row 4, " L " at 61 has neighbours at 64, 70 and 73, so it ends at 63, while " Help" at 73
    // has none and runs to 79.
    if (other.y == item.y && other.x > item.x) last = std::min(last, other.x - 1);
  }
  return last;
}

constexpr int kColourCount = 16;
struct ColourName {
  const char* short_name;  // what the colour indicator shows
  const char* full_name;   // what lists and searches use
};
// The index is the colour number. Short names must stay three letters long, since the indicator
// overwrites the old name without blanking it and the search accepts a short name only at that
// length. The search also splits a full name at its first space into shade and hue.
constexpr std::array<ColourName, kColourCount> kColourNames = {{
    {"Blk", "Black"},      {"DBl", "Dark Blue"},  {"DGn", "Dark Green"},  {"DCy", "Dark Cyan"},
    {"DRe", "Dark Red"},   {"DMa", "Dark Magenta"}, {"Bro", "Brown"},     {"LGr", "Light Grey"},
    {"DGr", "Dark Grey"},  {"LBl", "Light Blue"}, {"LGn", "Light Green"}, {"LCy", "Light Cyan"},
    {"LRe", "Light Red"},  {"LMa", "Light Magenta"}, {"Yel", "Yellow"},   {"Wht", "White"},
}};

constexpr uint8_t kSidebarColour = kWhiteOnBlue;
constexpr int kPatternMarkerRow = 22;
constexpr char kSixteenSpaces[] = "                ";

// Writes one character at a screen cell.
void put_char(int x, int y, uint8_t colour, uint8_t character) {
  // The view is given its length, so the array needs no terminator and a zero byte, the initial
  // shown_char of a copy slot, is still passed on as one character.
  char text[1] = {static_cast<char>(character)};
  screen_write(static_cast<uint8_t>(x), static_cast<uint8_t>(y), colour, std::string_view(text, 1));
}

void draw_fixed_texts() {
  for (const LegendItem& item : kLegendItems) screen_write(item.x, item.y, item.colour, item.text);
}

// Sixteen blocks, colour i on blue, so the paint colour can be read off.
void draw_colour_swatches() {
  // Adding 16 sets the background bits to blue and leaves i as the foreground: colour 14 becomes
  // 30, drawn at column 75.
  for (int i = 0; i < kColourCount; ++i) put_char(61 + i, kSwatchRow, static_cast<uint8_t>(16 + i), 219);
}

void draw_builtin_patterns() {
  // Patterns are numbered from 1 but the array from 0, hence the i - 1 below.
  for (int i = 1; i <= kPatternCount; ++i) {
    put_char(60 + i, kPatternRow, 0x0F, element_spec(builtin_patterns[i - 1]).glyph);
  }
}

}  // namespace

std::span<const LegendItem> legend_items() { return kLegendItems; }

const LegendItem* legend_item_at(int x, int y) {
  for (const LegendItem& item : kLegendItems) {
    // Texts without a left key, such as the heading, are passed over. Cell (69, 4) lies beyond the
    // letters of " Load" yet still yields its item, because the next text starts at 70.
    if (item.left != 0 && item.y == y && x >= item.x && x <= last_column(item)) return &item;
  }
  return nullptr;
}

// The mask keeps the index within the table for any int, so 0x1E gives entry 14, "Yel". The view
// refers to a string literal and never expires.
std::string_view colour_name(int colour) { return kColourNames[static_cast<size_t>(colour & 15)].short_name; }

std::string_view colour_full_name(int colour) { return kColourNames[static_cast<size_t>(colour & 15)].full_name; }

void redraw_sidebar_legend() {
  sidebar_clear();
  sidebar_clear_row(1);
  // Must precede the show functions: the table holds the plain forms of "Space"/"Plot" and "D",
  // which would otherwise overwrite the current ones.
  draw_fixed_texts();
  draw_colour_swatches();
  show_colour_indicator();
  show_override_indicator();
  draw_builtin_patterns();
  show_slot_row();
  show_pattern_marker();
  show_mode_line();
}

// Splits the paint colour into its two halves. With 0x0E the foreground is 14 and the background
// 0, so the names read "Yel" and "Blk" and the markers stand at columns 75 and 61.
void show_colour_indicator() {
  int foreground = editor.paint_colour & 15;
  int background = (editor.paint_colour >> 4) & 15;
  screen_write(72, 19, kYellowOnBlue, colour_name(foreground));
  screen_write(76, 19, kYellowOnBlue, colour_name(background));
  // Blanks columns 61 to 76, every place a marker can stand, so the previous markers do not
  // remain.
  screen_write(61, kMarkerRow, kSidebarColour, kSixteenSpaces);
  // Equal halves would put both markers in the same cell, the second hiding the first, so a single
  // blinking one stands for both.
  if (foreground == background) {
    put_char(61 + background, kMarkerRow, kBlinkingWhiteOnBlue, 30);
  } else {
    put_char(61 + foreground, kMarkerRow, kSidebarColour, 24);
    put_char(61 + background, kMarkerRow, kSidebarColour, '^');
  }
}

void show_pattern_marker() {
  screen_write(61, kPatternMarkerRow, kSidebarColour, kSixteenSpaces);
  // Uses the column rule of the pattern row, so the marker sits right under its pattern: 1 at
  // column 61, 16 at column 76.
  put_char(60 + editor.pattern_index, kPatternMarkerRow, kSidebarColour, 30);
}

void show_mode_line() {
  switch (editor.entry_mode) {
    case EntryMode::kDraw: screen_write(75, 16, kBlinkingYellowOnBlue, "Draw"); break;
    case EntryMode::kText: screen_write(75, 16, kBlinkingYellowOnBlue, "Text"); break;
    case EntryMode::kNone: screen_write(75, 16, kYellowOnBlue, "None"); break;
  }
  // Both forms of each text are seven characters wide, so either one fully covers the other; the
  // trailing spaces of " Plot  " wipe the end of " Custom".
  if (editor.entry_mode == EntryMode::kText) {
    screen_write(61, 15, kBlackOnGrey, "  f10  ");
    screen_write(68, 15, kSidebarColour, " Custom");
  } else {
    screen_write(61, 15, kBlackOnGrey, " Space ");
    screen_write(68, 15, kSidebarColour, " Plot  ");
  }
}

void show_override_indicator() {
  screen_write(78, kSwatchRow, kSidebarColour, editor.override_colours ? "d" : "D");
}

void show_slot_row() {
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const CopySlot& record = slot_record(slot);
    // Slot 1 is pattern 7, so it lands at column 67, directly after the built-in patterns, and
    // slot 10 at column 76.
    put_char(66 + slot, kPatternRow, record.shown_colour, record.shown_char);
  }
}

void refresh_editor_screen() {
  draw_board_ring();
  redraw_sidebar_legend();
  redraw_board();
  // Has to come last, as drawing the board covers the top row where the title stands.
  show_board_title();
}

void show_board_title() {
  if (board.name.empty()) {
    screen_write(26, 0, kBlackOnGrey, " Untitled ");
  } else {
    std::string title = " " + board.name.str() + " ";
    // Centres the title with its two added spaces over the 60 board columns: a name of 10 letters
    // starts at (59 - 10) / 2 = 24 and fills columns 24 to 35, leaving 24 free on either side.
    screen_write(static_cast<uint8_t>((59 - board.name.length) / 2), 0, kBlackOnGrey, title);
  }
}
