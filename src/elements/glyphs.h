#pragma once
// The glyph procedures: the characters of the eleven elements whose look
// depends on their neighbours or on the actor standing on the cell. Each
// takes a board cell (x 1..60, y 1..25) and returns a code page 437
// character. Only the star changes anything (its cell's colour byte).
#include <cstdint>

// Double-line wall joined to line walls and the board edge around it.
uint8_t glyph_line(int x, int y);
// The duplicator's phase, from its actor's param1.
uint8_t glyph_duplicator(int x, int y);
// The bomb's countdown digit, from its actor's param1.
uint8_t glyph_bomb(int x, int y);
// Always 179; advances the cell's colour through 9..15 on each call.
uint8_t glyph_star(int x, int y);
// The conveyors, the blink wall and the spinning gun always show one
// character: 179, 92, 206 and 24.
uint8_t glyph_clockwise(int x, int y);
uint8_t glyph_counter_clockwise(int x, int y);
uint8_t glyph_blink_wall(int x, int y);
// The transporter's facing, from its actor's step.
uint8_t glyph_transporter(int x, int y);
// The object's character, its actor's param1.
uint8_t glyph_object(int x, int y);
uint8_t glyph_spinning_gun(int x, int y);
// The pusher's arrow, from its actor's step.
uint8_t glyph_pusher(int x, int y);
