#pragma once
// The element menus of F1, F2, F3 and F5 and placing an element at the
// cursor, with its actor and parameter screen where the element has one.
#include <cstdint>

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
