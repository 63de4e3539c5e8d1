#include "view/sidebar.h"

#include "platform/video.h"

void sidebar_clear_row(int row) {
  screen_write(60, static_cast<uint8_t>(row), 0x11, "\xB3                   ");
}

void sidebar_clear() {
  for (int row = 3; row <= 24; ++row) sidebar_clear_row(row);
}

// FIXME: the interactive widgets are not built yet; they return at once.
void prompt_character(bool, int, int, std::string_view, uint8_t&) {}
void prompt_slider(bool, int, int, std::string_view, int&) {}
void prompt_choice(bool, int, std::string_view, std::string_view, int&) {}
void prompt_step_direction(bool, int, std::string_view, int16_t&, int16_t&) {}
void prompt_text(int, int, uint8_t, uint8_t, int, int, FieldMode, std::string&) {}
bool prompt_yes_no(std::string_view) { return false; }
void prompt_string(std::string_view, std::string_view, std::string&, FieldMode) {}
