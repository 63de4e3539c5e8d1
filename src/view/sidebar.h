#pragma once
// Sidebar widgets: the small set of prompts every dialogue is built from.
// Each is one call that draws, reads keys and returns; the caller reads
// input.key afterwards to learn whether it ended with Enter or Escape.
#include <cstdint>
#include <string>
#include <string_view>

// Steps indexed 0 up, 1 down, 2 left, 3 right.
inline constexpr int direction_dx[4] = {0, 0, -1, 1};
inline constexpr int direction_dy[4] = {-1, 1, 0, 0};

enum class FieldMode : uint8_t { kDigits, kName, kAny };

void sidebar_clear_row(int row);
void sidebar_clear();
void prompt_character(bool active, int x, int y, std::string_view label, uint8_t& value);
void prompt_slider(bool active, int x, int y, std::string_view label, int& value);
void prompt_choice(bool active, int y, std::string_view label, std::string_view choices, int& value);
void prompt_step_direction(bool active, int y, std::string_view label, int16_t& step_x, int16_t& step_y);
void prompt_text(int x, int y, uint8_t marker_colour, uint8_t text_colour, int width, int max_length,
                 FieldMode mode, std::string& text);
bool prompt_yes_no(std::string_view question);
void prompt_string(std::string_view title, std::string_view suffix, std::string& text, FieldMode mode);
