#pragma once
// The editor's hand on the board: plotting the selected pattern, clearing a
// square for new content, erasing, typing text elements, moving the cursor
// and the flood fill. Positions are board squares, columns 1..60, rows 1..25.
#include <cstdint>

#include "world/records.h"

// The colour an element gets when placed from a menu.
uint8_t placement_colour(uint8_t element);
// Clears a square for new content; false (and nothing changed) only when
// the player stands there.
bool vacate_square(int col, int row);
// Whether the square may become `cell` with the board still small enough to
// store; when not, the author is told and nothing should change.
bool square_change_fits(int col, int row, Cell cell);
// Clears a square for a new actor; false when the actor table is full or
// the player stands there.
bool actor_room_at(int col, int row);
// Clears a square for the player to move to; false when the player stands
// there or the move would make the board too large to store (told).
bool player_room_at(int col, int row);
// Plots the selected pattern (built in or copy slot) at the square.
void stamp_pattern(int col, int row);
// What plotting at one square did: plotted, or left as it was on the
// player's square, at the actor table's limit, or because the board would
// grow too large to store.
enum class PlotOutcome : uint8_t { kPlotted, kPlayersSquare, kActorsFull, kTooLarge };
// stamp_pattern without a word to the author, for a command that plots many
// squares and tells once how many were left out.
PlotOutcome plot_pattern_at(int col, int row);
// The Del key at the cursor: removes an actor or empties the square; the
// player's square is left alone.
void wipe_square();
// Writes one character as a text element at the cursor and asks the cursor
// step of this turn to advance one column.
void type_text_char(uint8_t character);
// Places an element without an actor at the cursor and captures it.
void put_plain_element(uint8_t element, uint8_t colour);
void set_square(int col, int row, uint8_t element, uint8_t colour);
void set_square_and_capture(int col, int row, uint8_t element, uint8_t colour);
// Redraws the square and its four neighbours, whose computed glyphs may
// depend on it.
void refresh_square_cross(int col, int row);
// Whether a cursor step draws the cursor's glyph on its new square, or
// leaves the square to the caller (which draws an outline there, say).
enum class CursorGlyph : uint8_t { kDraw, kLeave };
// Moves the cursor by this turn's direction, kept on the board.
void step_cursor(CursorGlyph glyph);
// Tells the screen which row the cursor is on, so that a window one row
// short of the screen keeps it in view.
void keep_cursor_in_view();
// Shows the cursor glyph over the cursor's square.
void draw_cursor_glyph();

// The value a flood fill spreads over: squares of this element (and of this
// colour, unless the element is empty).
struct RegionValue {
  uint8_t element = 0;
  uint8_t colour = 0;
};
// Plots the selected pattern over the connected region of `value` that
// holds (col, row), breadth first.
void fill_region(int col, int row, RegionValue value);

constexpr uint8_t kCursorGlyph = 197;
constexpr uint8_t kCursorColour = 0x0F;
