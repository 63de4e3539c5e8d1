#pragma once
// The "?" command prompt: one typed line that changes world values directly,
// sets or clears flags, views a help file, or clears the cells around the
// player. Also home of the game speed and the debug mode.
#include <cstdint>
#include <string>
#include <string_view>

// The game speed, 0..8; 4 at start-up. Changed only by the SPEED command.
extern uint8_t game_speed;
// When set, a saved game that is loaded stays loaded; false at start-up.
extern bool debug_mode;

// The names of keys 1..7, in the order of the world header's keys.
inline constexpr std::string_view key_colour_names[7] = {
    "Blue", "Green", "Cyan", "Red", "Purple", "Yellow", "White",
};

// Reads one command in the sidebar and carries it out; always ends with the
// closing tone and blank sidebar rows 4 and 5.
// Asks for a command and runs it; returns the command as it was run.
std::string debug_command();

// Removes the actor on (x, y) with the sound of its element, or empties the
// cell when no actor stands there.
void zap_cell(int x, int y);

// True when the command begins with the keyword.
bool starts_with(std::string_view command, std::string_view keyword);
// The number written after the keyword and the one character following it,
// or `fallback` when the command is too short to hold one; a text that is not
// a number as a whole counts as 0.
int16_t amount_after(std::string_view command, int keyword_length, int16_t fallback);
// The key 1..7 named after the keyword and its separator, or -1.
int key_colour_index(std::string_view command, int keyword_length);
// The whole text read as an integer the way the platform reads numbers:
// leading spaces, an optional sign, then decimal digits or "$" and hex
// digits. Anything else, or a number out of the 16-bit range, gives 0.
int16_t read_integer(std::string_view text);
