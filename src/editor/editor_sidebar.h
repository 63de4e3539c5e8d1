#pragma once
// The editor's legend in screen columns 60..79: command keys, entry mode,
// pattern row with the copy slots, paint colour; and the whole-screen
// refresh with the board's title on the top row.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/input.h"

// The rows of the legend's lower part: patterns and copy slots (pattern p
// at column 60 + p), the sixteen colour swatches (colour i at column
// 61 + i) and the markers under them.
constexpr int kPatternRow = 21;
constexpr int kSwatchRow = 23;
constexpr int kMarkerRow = 24;
constexpr int kFirstSwatchColumn = 61;

// One text of the legend and the command a click on it runs: the drawing
// and the mouse both read the one table, so a key drawn is a key clicked.
struct LegendItem {
  uint8_t x;
  uint8_t y;
  uint8_t colour;
  const char* text;
  KeyCode left = 0;    // the key of a left click on it; 0: a click does nothing
  KeyCode right = 0;   // of a right click
  uint8_t last_x = 0;  // the last column a click takes; 0: up to the next text of the row, or the edge
};

// Every text of the legend, in drawing order. The rows an indicator redraws
// ("Space"/"f10", "D"/"d") hold the form a plain legend shows.
std::span<const LegendItem> legend_items();
// The clickable item whose area holds screen cell (x, y); null when none.
const LegendItem* legend_item_at(int x, int y);

// The three-letter name of colour 0..15.
std::string_view colour_name(int colour);
// Its name in full ("Light Blue"), one or two words.
std::string_view colour_full_name(int colour);

// Draws the whole legend.
void redraw_sidebar_legend();
// Each redraws one indicator after the state it shows changed.
void show_colour_indicator();
void show_pattern_marker();
void show_mode_line();
void show_override_indicator();
void show_slot_row();
// Redraws the whole editor screen: board ring, legend, board, title line.
void refresh_editor_screen();
// Draws the open board's title (or " Untitled ") centred on the top row,
// over the board's top edge, which every redraw of the board covers it with.
void show_board_title();
