#pragma once
// The element menus of F1, F2, F3 and F5 and placing an element at the
// cursor, with its actor and parameter screen where the element has one.
#include <cstdint>
#include <string_view>

// F1, F2, F3: lists the catalog's elements of menu category 1 (items),
// 2 (creatures) or 3 (terrain) in the sidebar, waits for one key and places
// the element with that key at the cursor (the player moves there instead).
// Any other key just closes the menu. The legend is redrawn afterwards.
void element_menu(int category);
// F5: the fixed menu of board edges, blink rays, player clones and
// projectiles, placed in the paint colour; the legend is redrawn afterwards.
void advanced_menu();
// Places `element` in `colour` at the cursor. An element the catalog gives a
// cycle gets a new actor seeded from the remembered parameters, whose
// parameter screen opens at once; Escape there takes the actor away again.
// Nothing is placed when the actor table is full or the player stands on
// the cursor.
void put_element(uint8_t element, uint8_t colour);

// The pieces every sidebar menu is drawn with. The menu area (rows 3..20)
// is blanked with the cursor's square marked, so the author sees where the
// choice will act; a line is a key in its box, a name and a character; a
// heading stands in the name column.
void open_menu_area();
void write_menu_line(int row, uint8_t key, std::string_view name, uint8_t glyph, uint8_t glyph_colour);
void write_heading(int row, std::string_view heading);
