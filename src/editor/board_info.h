#pragma once
// The I key's board information dialog, and the number prompt it shares with
// the world information dialog.
#include <cstdint>
#include <string>
#include <string_view>

// "Yes" for true, "No " for false, so both take three columns.
std::string_view yes_no_text(bool value);

// The value of a number as the sidebar's number field gives it: an optional
// leading "-", then decimal digits, kept modulo 2^32 so that the caller
// stores its low 8 or 16 bits. False when the text holds no digit.
bool decimal_value(std::string_view text, uint32_t& value);

// Asks for a number under `title` in the sidebar, starting from `current`.
// True with the entered value when the field ended holding a number (Escape
// gives back the starting one, so the stored value stays as it was).
bool prompt_decimal(std::string_view title, std::string_view suffix, int current, uint32_t& value);

// Runs the board information dialog on the current board until the author
// leaves it. Enter on any line but "Exit" marks the world changed. The
// caller redraws the board afterwards.
void board_settings_dialog();
