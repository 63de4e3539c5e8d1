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

// What a text field takes: digits; letters (upper-cased), digits and "-";
// or every character from 32 to 127.
enum class FieldMode : uint8_t { kDigits, kName, kAny };

// Blanks columns 60-79 of `row`, keeping the invisible separator at 60.
void sidebar_clear_row(int row);
// Blanks sidebar rows 3-24, below the title rows.
void sidebar_clear();

// How the widgets below are used: kShow only draws the current value and
// returns at once, leaving input.key as it was; kEdit reads keys until
// Enter, Escape or a fire action, which input.key (and input.fire) then
// hold, the value changed in place and kept after Escape.
enum class PromptUse : uint8_t { kShow, kEdit };

// Label at (x, y), the nine characters around `value` on row y + 2 under a
// marker; arrows step 1, Tab and the page keys 9, wrapping from 255 to 0.
void prompt_character(PromptUse use, int x, int y, std::string_view label, uint8_t& value);
// Label at (x, y) (a ";" and two characters at its end name the scale's
// ends, else 1 and 9), a scale of nine steps on row y + 2 with a marker over
// `value` (0-8); arrows, the page keys and the digits 1-9 move it.
void prompt_slider(PromptUse use, int x, int y, std::string_view label, int& value);
// Rows y to y + 2 cleared, the label at (63, y), the space-separated words of
// `choices` on row y + 2 with a marker over word `value`; left and right
// and the page keys move it.
void prompt_choice(PromptUse use, int y, std::string_view label, std::string_view choices, int& value);
// prompt_choice among the four arrows; the step comes back as one of the
// four (a step that is none of them starts on, and comes back as, right).
void prompt_step_direction(PromptUse use, int y, std::string_view label, int16_t& step_x, int16_t& step_y);
// A field of `width` cells at (x, y), the marker on row y - 1 over the next
// character, for up to `max_length` (at most 50) characters of `mode`; the
// first typed character replaces the text. Reads keys until Enter (the text
// as typed) or Escape (the text as on entry), which input.key then holds.
void prompt_text(int x, int y, uint8_t marker_colour, uint8_t text_colour, int width, int max_length,
                 FieldMode mode, std::string& text);
// The question on row 5 (rows 3-5 cleared first); waits for Y or N, in
// either case, or Escape, which input.key then holds; row 5 is cleared
// again. True only for Y. A first line, when given, goes on row 4 above it.
bool prompt_yes_no(std::string_view question, std::string_view first_line = {});
// The same question written at (x, y) with its cursor after it, on
// whatever is there (a window's title row): the keys and the clicks of
// prompt_yes_no, a click counting on row y. Clears nothing.
bool ask_yes_no_at(int x, int y, std::string_view question);
// The title on row 3 ending at column 74, an eight-character field of `mode`
// at (63, 5) with the suffix after it; prompt_text's keys, result and
// input.key. Rows 3-5 are cleared before and after.
void prompt_string(std::string_view title, std::string_view suffix, std::string& text, FieldMode mode);
