#include "view/sidebar.h"

#include <algorithm>
#include <string>

#include "platform/input.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "view/sidebar_colours.h"

// Sections: colours and helpers; character picker; slider; choice and
// direction; text field; yes/no and the name popup.

namespace {

constexpr uint8_t kLabelColour = kYellowOnBlue;
constexpr uint8_t kActiveColour = kWhiteOnBlue;
constexpr uint8_t kMovingMarkerColour = kBlinkingWhiteOnBlue;
constexpr uint8_t kCursorColour = kBlinkingYellowOnBlue;
constexpr uint8_t kFieldColour = 0x0F;
constexpr char kMarker = '\x1F';
constexpr int kChoiceColumn = 63;
constexpr int kSliderTop = 8;
// A text field never holds more than this, whatever the caller's limit.
constexpr size_t kTextCapacity = 50;

// screen_write with the int positions the widgets compute.
void write(int x, int y, uint8_t colour, std::string_view text) {
  screen_write(static_cast<uint8_t>(x), static_cast<uint8_t>(y), colour, text);
}

// An active widget shows its label brighter.
uint8_t label_colour(bool active) { return active ? kActiveColour : kLabelColour; }

// True when the key ends a widget: Enter, Escape or a fire action.
bool widget_ended() { return input.key == KEY_ENTER || input.key == KEY_ESCAPE || input.fire; }

// Blanks the sidebar rows first..last.
void clear_rows(int first, int last) {
  for (int row = first; row <= last; ++row) sidebar_clear_row(row);
}

}  // namespace

// Blanks columns 60-79 of the row behind an invisible separator.
void sidebar_clear_row(int row) { write(60, row, kBlueOnBlue, "\xB3                   "); }

// Blanks the sidebar below the title rows.
void sidebar_clear() { clear_rows(3, 24); }

namespace {

// The nine characters around value, the value itself in the middle.
std::string character_strip(uint8_t value) {
  std::string strip;
  for (int offset = -4; offset <= 4; ++offset) strip.push_back(static_cast<char>(static_cast<uint8_t>(value + offset)));
  return strip;
}

// A press of the left mouse button on row y between columns first and last:
// its column, or -1.
int pressed_column(int y, int first, int last) {
  const PointerEvent& pointer = input.pointer;
  if (pointer.action != PointerAction::kPress || pointer.button != PointerButton::kLeft) return -1;
  if (pointer.y != y || pointer.x < first || pointer.x > last) return -1;
  return pointer.x;
}

// The picker's step for the last update: arrows step 1, Tab and the page
// keys a whole strip of nine, a click the distance to the character under it.
int character_step(int x, int y) {
  if (int column = pressed_column(y + 2, x + 1, x + 9); column >= 0) return column - (x + 5);
  if (input.key == KEY_TAB || input.key == KEY_PAGE_DOWN) return 9;
  if (input.key == KEY_PAGE_UP) return -9;
  return input.delta_x;
}

}  // namespace

// Picks a character code from a strip that wraps from 255 to 0.
void prompt_character(PromptUse use, int x, int y, std::string_view label, uint8_t& value) {
  const bool active = use == PromptUse::kEdit;
  sidebar_clear_row(y);
  write(x, y, label_colour(active), label.substr(0, 50));
  sidebar_clear_row(y + 1);
  write(x + 5, y + 1, kMovingMarkerColour, std::string(1, kMarker));
  sidebar_clear_row(y + 2);
  for (;;) {
    write(x + 1, y + 2, kLabelColour, character_strip(value));
    if (!active) break;
    delay_ms(25);
    input_update();
    int step = character_step(x, y);
    if (step != 0) {
      value = static_cast<uint8_t>(value + step);
      sidebar_clear_row(y + 2);
    }
    if (widget_ended()) break;
  }
  write(x + 5, y + 1, kActiveColour, std::string(1, kMarker));
}

namespace {

// A slider label split into the text shown and its two end labels.
struct SliderLabel {
  std::string_view text;
  char low;
  char high;
};

// A label whose third-last character is ";" carries its end labels in the
// last two characters; any other label gets 1 and 9.
SliderLabel split_slider_label(std::string_view label) {
  size_t size = label.size();
  if (size >= 3 && label[size - 3] == ';') return {label.substr(0, size - 3), label[size - 2], label[size - 1]};
  return {label, '1', '9'};
}

// The marker above a slider value; a value off the scale has no place to show.
void slider_marker(int x, int y, int value, uint8_t colour) {
  if (value >= 0 && value <= kSliderTop) write(x + value + 1, y + 1, colour, std::string(1, kMarker));
}

// The slider's new value for the last update, or value when it stays; a
// click on the scale or the marker row sets the value under the pointer,
// one on an end label (or above it) that end.
int slider_candidate(int x, int y, int value) {
  if (input.key >= '1' && input.key <= '9') return input.key - '1';
  for (int row : {y + 1, y + 2}) {
    if (int column = pressed_column(row, x, x + 2 + kSliderTop); column >= 0) {
      return std::clamp(column - x - 1, 0, kSliderTop);
    }
  }
  int candidate = value + input.delta_x;
  if (input.key == KEY_PAGE_DOWN) candidate = kSliderTop;
  if (input.key == KEY_PAGE_UP) candidate = 0;
  return candidate >= 0 && candidate <= kSliderTop ? candidate : value;
}

}  // namespace

// A nine-step scale 0-8 with end labels taken from the label's suffix.
void prompt_slider(PromptUse use, int x, int y, std::string_view label, int& value) {
  const bool active = use == PromptUse::kEdit;
  SliderLabel parts = split_slider_label(label);
  sidebar_clear_row(y);
  write(x, y, label_colour(active), parts.text);
  clear_rows(y + 1, y + 2);
  write(x, y + 2, kLabelColour, std::string(1, parts.low) + "....:...." + parts.high);
  while (active) {
    if (input.joystick_moved) delay_ms(45);
    slider_marker(x, y, value, kMovingMarkerColour);
    input_update();
    int candidate = slider_candidate(x, y, value);
    if (candidate != value) {
      value = candidate;
      sidebar_clear_row(y + 1);
    }
    if (widget_ended()) break;
  }
  slider_marker(x, y, value, kActiveColour);
}

namespace {

// The marker column over word number value: 62 plus the 1-based position
// reached after passing value spaces.
int choice_marker_column(std::string_view choices, int value) {
  int position = 1;
  int spaces_passed = 0;
  while (spaces_passed < value && position <= static_cast<int>(choices.size())) {
    if (choices[position - 1] == ' ') ++spaces_passed;
    ++position;
  }
  return kChoiceColumn - 1 + position;
}

// The index of the word of `choices` a click on its row (or the marker row)
// falls on, or -1.
int clicked_choice(std::string_view choices, int y) {
  for (int row : {y + 1, y + 2}) {
    int column = pressed_column(row, kChoiceColumn, kChoiceColumn + static_cast<int>(choices.size()) - 1);
    if (column < 0) continue;
    size_t at = static_cast<size_t>(column - kChoiceColumn);
    if (choices[at] == ' ') return -1;
    return static_cast<int>(std::count(choices.begin(), choices.begin() + static_cast<std::ptrdiff_t>(at), ' '));
  }
  return -1;
}

// The choice's new index for the last update, or value when it stays.
int choice_candidate(int value, int count) {
  int candidate = value + input.delta_x;
  if (input.key == KEY_PAGE_DOWN) candidate = count - 1;
  if (input.key == KEY_PAGE_UP) candidate = 0;
  return candidate >= 0 && candidate < count ? candidate : value;
}

}  // namespace

// Chooses one word of a space-separated list; value is its index.
void prompt_choice(PromptUse use, int y, std::string_view label, std::string_view choices, int& value) {
  const bool active = use == PromptUse::kEdit;
  clear_rows(y, y + 2);
  write(kChoiceColumn, y, label_colour(active), label);
  write(kChoiceColumn, y + 2, kLabelColour, choices);
  int count = 1 + static_cast<int>(std::count(choices.begin(), choices.end(), ' '));
  while (active) {
    write(choice_marker_column(choices, value), y + 1, kMovingMarkerColour, std::string(1, kMarker));
    delay_ms(35);
    input_update();
    int clicked = clicked_choice(choices, y);
    int candidate = clicked >= 0 ? clicked : choice_candidate(value, count);
    if (candidate != value) {
      value = candidate;
      sidebar_clear_row(y + 1);
    }
    if (widget_ended()) break;
  }
  write(choice_marker_column(choices, value), y + 1, kActiveColour, std::string(1, kMarker));
}

// One of the four steps, chosen among arrows; anything else comes back right.
void prompt_step_direction(PromptUse use, int y, std::string_view label, int16_t& step_x, int16_t& step_y) {
  int index = 3;
  if (step_y == -1) {
    index = 0;
  } else if (step_y == 1) {
    index = 1;
  } else if (step_x == -1) {
    index = 2;
  }
  prompt_choice(use, y, label, "\x18 \x19 \x1B \x1A", index);
  step_x = static_cast<int16_t>(direction_dx[index]);
  step_y = static_cast<int16_t>(direction_dy[index]);
}

namespace {

// True when a text field of this mode takes the typed character.
bool field_accepts(FieldMode mode, uint8_t key) {
  bool digit = key >= '0' && key <= '9';
  bool letter = (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
  switch (mode) {
    case FieldMode::kDigits: return digit;
    case FieldMode::kName: return digit || letter || key == '-';
    case FieldMode::kAny: return key >= 32 && key <= 127;
  }
  return false;
}

// Draws the field with its marker above the place of the next character,
// scrolled so that the end of the text stays in view.
void draw_text_field(int x, int y, uint8_t marker_colour, uint8_t text_colour, int width, const std::string& text) {
  int length = static_cast<int>(text.size());
  int scroll = std::max(0, length - width);
  write(x, y, text_colour, std::string(static_cast<size_t>(width), ' '));
  write(x, y - 1, marker_colour, std::string(static_cast<size_t>(width) + 1, ' '));
  write(x + length - scroll, y - 1, static_cast<uint8_t>((marker_colour & 0xF0) + 0x0F), std::string(1, kMarker));
  write(x, y, text_colour, std::string_view(text).substr(static_cast<size_t>(scroll), static_cast<size_t>(width)));
}

// Applies one key to the text; the first typed character replaces the old
// content, so a prefilled field can be overtyped at once.
void edit_text(uint8_t key, int max_length, FieldMode mode, bool first_key, std::string& text) {
  if (static_cast<int>(text.size()) < max_length && key >= 32 && key <= 127) {
    if (first_key) text.clear();
    if (field_accepts(mode, key) && text.size() < kTextCapacity) {
      text.push_back(static_cast<char>(mode == FieldMode::kName ? key_upper(key) : key));
    }
  } else if ((key == KEY_LEFT || key == KEY_BACKSPACE) && !text.empty()) {
    text.pop_back();
  }
}

}  // namespace

// A one-line field; Escape gives the text back as it was on entry.
void prompt_text(int x, int y, uint8_t marker_colour, uint8_t text_colour, int width, int max_length,
                 FieldMode mode, std::string& text) {
  const std::string saved = text;
  bool first_key = true;
  PasteTyping typing;  // a field takes pasted text as typed
  do {
    draw_text_field(x, y, marker_colour, text_colour, std::max(0, width), text);
    input_wait_key();
    edit_text(input.key, max_length, mode, first_key, text);
    first_key = false;
  } while (input.key != KEY_ENTER && input.key != KEY_ESCAPE);
  if (input.key == KEY_ESCAPE) text = saved;
}

namespace {

// The answer a mouse report gives a question on row y: a left click on the
// question's row is Y, a right click there N, a click anywhere else
// Escape; 0 for no click.
uint8_t clicked_answer(int x, int y) {
  const PointerEvent& pointer = input.pointer;
  if (pointer.action != PointerAction::kPress) return 0;
  if (pointer.y != y || pointer.x < x - 1) return KEY_ESCAPE;
  return pointer.button == PointerButton::kRight ? 'N' : 'Y';
}

}  // namespace

bool ask_yes_no_at(int x, int y, std::string_view question) {
  write(x, y, kActiveColour, question);
  write(x + static_cast<int>(question.size()), y, kCursorColour, "_");
  uint8_t answer = 0;
  do {
    input_update();
    answer = clicked_answer(x, y);
    if (answer != 0) {
      input.key = answer;
    } else {
      answer = key_upper(input.key);
    }
  } while (answer != 'Y' && answer != 'N' && answer != KEY_ESCAPE);
  return answer == 'Y';
}

// Asks a question on row 5; true only for Y (in either case).
bool prompt_yes_no(std::string_view question, std::string_view first_line) {
  clear_rows(3, 5);
  // A question too long for the usual column starts earlier, so that its
  // cursor stays on the screen.
  int column = std::min(kChoiceColumn, kScreenWidth - 1 - static_cast<int>(question.size()));
  if (!first_line.empty()) write(column, 4, kActiveColour, first_line);
  bool yes = ask_yes_no_at(column, 5, question);
  if (!first_line.empty()) sidebar_clear_row(4);
  sidebar_clear_row(5);
  return yes;
}

// An eight-character field for a file name or a number under a title that
// ends at column 74, with the suffix shown after the field.
void prompt_string(std::string_view title, std::string_view suffix, std::string& text, FieldMode mode) {
  clear_rows(3, 5);
  write(std::max(0, 75 - static_cast<int>(title.size())), 3, kActiveColour, title);
  write(kChoiceColumn, 5, kFieldColour, "        " + std::string(suffix.substr(0, 50)));
  prompt_text(kChoiceColumn, 5, kLabelColour, kFieldColour, 8, 8, mode, text);
  clear_rows(3, 5);
}
