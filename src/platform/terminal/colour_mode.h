#pragma once
// How the 16 PC text colours reach the terminal: exact 24-bit values, the
// nearest entries of the 256-colour palette, the 16 ANSI colours, or
// monochrome (intensity and reverse only).
#include <cstdint>
#include <optional>

#include "platform/pc_palette.h"

enum class ColourMode { kTrueColour, kIndexed256, kAnsi16, kMonochrome };

// The entry of the xterm 256-colour palette closest to a PC colour. Only
// the fixed cube and grey ramp (16..255) are used: entries 0..15 are
// themed by the user and would defeat the point.
uint8_t nearest_indexed_colour(int colour);

// The entry of the 256-colour palette that is exactly a PC colour's 24-bit
// value and that colour themes leave alone (white's 231), if there is one:
// the shorter way to send that colour in 24-bit mode.
std::optional<uint8_t> exact_cube_entry(int colour);

// The ANSI colour number 0..7 for the low three bits of a PC colour (the PC
// orders blue first, ANSI red first).
int ansi_colour(int colour);

// Picks the mode from the environment: MYR_COLOR ("truecolor", "256", "16"
// or "mono") decides when set to one of those; otherwise COLORTERM saying
// truecolor or 24bit gives 24-bit colour, a TERM naming 256color gives the
// 256-colour palette, and anything else the 16 ANSI colours. Null
// arguments stand for unset variables.
ColourMode choose_colour_mode(const char* myr_color, const char* colorterm, const char* term);
