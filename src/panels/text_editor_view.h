#pragma once
// Drawing the text editor: its fifteen text rows, the cursor, the insert
// state and the sidebar key legend.
#include "panels/text_editor_keys.h"

// The screen row the current line is drawn on.
constexpr int kEditorCursorRow = 13;

// Draws line n on its row (n - position + 13): the line in its colour, or
// the dotted edge just outside the text, or a blank row.
void draw_text_row(const TextEditState& edit, int n);
// Scrolls sideways to keep the cursor in view, then draws all fifteen rows
// (for kWhole, or when the view scrolled) or the current row only, and the
// cursor.
void redraw_text(TextEditState& edit, TextRedraw redraw);
// "on " or "off" after the legend's " Insert: ".
void draw_insert_state(const TextEditState& edit);
// The key legend on the sidebar rows 7..23.
void draw_editor_legend();
