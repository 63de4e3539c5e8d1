/*
 * Keeps an 80 x 25 text screen in memory and records which rows have been written, so that a
 * presenter can pick up just those. Text passes through a writer function chosen by the monochrome
 * setting and the adapter flags; it lands in the cell buffer with its colour as given or mapped to
 * monochrome. Copying, inverting and clearing work on the same buffer and mark rows themselves.
 * The status line has its own cells and changed flag. video_init resets the shared state, so the
 * mode question and video_install come after it.
 */
#include "platform/video.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "platform/backend.h"
#include "platform/console.h"

std::array<ScreenCell, kScreenCells> screen;
VideoState video;
// Starts with every row marked, so the first taker gets the whole screen.
uint32_t screen_changed_rows = kAllScreenRows;
std::array<ScreenCell, kScreenWidth> status_line = [] {
  std::array<ScreenCell, kScreenWidth> blank;
  blank.fill(ScreenCell{' ', 0x07});
  return blank;
}();
bool status_line_changed = true;

void write_status_line(std::string_view text, uint8_t colour) {
  uint8_t attribute = video.monochrome ? mono_attribute(colour) : colour;
  std::array<ScreenCell, kScreenWidth> line;
  for (size_t x = 0; x < line.size(); ++x) {
    line[x] = ScreenCell{x < text.size() ? static_cast<uint8_t>(text[x]) : static_cast<uint8_t>(' '), attribute};
  }
  // The comparison covers attributes too, so the same text in another colour still counts as a
  // change.
  if (line == status_line) return;
  status_line = line;
  status_line_changed = true;
}

void mark_screen_rows(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, kScreenHeight - 1);
  for (int y = first; y <= last; ++y) screen_changed_rows |= 1u << y;
}

// Once taken, the marks are gone: a caller that drops the result loses those rows until they are
// written again.
uint32_t take_screen_changes() {
  uint32_t rows = screen_changed_rows;
  screen_changed_rows = 0;
  return rows;
}

namespace {

// On a terminal nothing needs the retrace wait, so both writers of a kind
// store alike; they stay distinct so the binding rules hold as stated.
void store_text(uint8_t x, uint8_t y, uint8_t attribute, std::string_view text) {
  size_t count = std::min<size_t>(text.size(), kScreenWidth);
  size_t cell = static_cast<size_t>(y) * kScreenWidth + x;
  // The last row follows from the last cell: 10 characters at (75, 3) fill cells 315 to 324, and
  // 324 / 80 marks row 4 as well as row 3. Without the test for 0, count - 1 would wrap at cell 0.
  if (count > 0) mark_screen_rows(y, static_cast<int>((cell + count - 1) / kScreenWidth));
  for (size_t i = 0; i < count && cell < screen.size(); ++i, ++cell) {
    screen[cell] = ScreenCell{static_cast<uint8_t>(text[i]), attribute};
  }
}

}  // namespace

// Works on the blink bit, background and foreground separately. Foregrounds with both bits 0 and 3
// set become 15, others with a low bit set become 7, and 8 stays 8. So 0x1F gives 0x0F, 0x1E gives
// 0x07, and 0x10 gives 0x70.
uint8_t mono_attribute(uint8_t a) {
  uint8_t blink = a & 0x80;
  uint8_t background = (a >> 4) & 0x07;
  uint8_t foreground = a & 0x0F;
  // Compared before the colours are mapped, since mapping can make them differ: 0x91 loses its
  // blink and ends as 0x07.
  if (blink && background == foreground) blink = 0;
  if ((foreground & 0x01) && (foreground & 0x08)) {
    foreground = 15;
  } else if (foreground & 0x07) {
    foreground = 7;
  }
  if (foreground == 0) {
    if (background != 0) background = 7;
  } else if (background != 7) {
    background = 0;
  }
  return static_cast<uint8_t>(blink | (background << 4) | foreground);
}

void write_colour_waiting(uint8_t x, uint8_t y, uint8_t colour, std::string_view text) {
  store_text(x, y, colour, text);
}
void write_colour_direct(uint8_t x, uint8_t y, uint8_t colour, std::string_view text) {
  store_text(x, y, colour, text);
}
void write_mono_waiting(uint8_t x, uint8_t y, uint8_t colour, std::string_view text) {
  store_text(x, y, mono_attribute(colour), text);
}
void write_mono_direct(uint8_t x, uint8_t y, uint8_t colour, std::string_view text) {
  store_text(x, y, mono_attribute(colour), text);
}

void screen_write(uint8_t x, uint8_t y, uint8_t colour, std::string_view text) {
  if (text.empty()) return;
  // Lets text be written before video_init has bound a writer.
  if (video.writer == nullptr) video.writer = write_colour_waiting;
  video.writer(x, y, colour, text);
}

WindowAnimation window_animation_setting(const char* value) {
  // The null test must come first, as a string_view cannot be built from a null pointer. The match
  // is exact, so "OFF" keeps the animations.
  return value != nullptr && std::string_view(value) == "off" ? WindowAnimation::kOff : WindowAnimation::kOn;
}

void video_init() {
  video = VideoState{};
  video.window_animation = window_animation_setting(std::getenv("MYR_ANIMATION"));
  video.writer = write_colour_waiting;
  video.mono_adapter = video.start_mode == 7;
  video.monochrome = video.mono_adapter;
}

bool video_choose_mode() {
  if (video.start_mode == 7) {
    video.writer = write_mono_direct;
    video.monochrome = true;
    return true;
  }
  console_write_line("");
  console_write("  Video mode:  C)olor,  M)onochrome?  ");
  for (;;) {
    int key = std::toupper(console_read_raw_key());
    // Escape selects colour as well, but reports false; keys other than these and M are ignored
    // and the loop reads again.
    if (key == 27 || key == 'C') {
      video.monochrome = false;
      return key != 27;
    }
    if (key == 'M') {
      video.monochrome = true;
      return true;
    }
  }
}

// A mode set resets the console's text attribute to the normal one; in
// colour the border colour then becomes its background, and the screen is
// cleared in it.
void video_install(uint8_t border_colour) {
  bool direct_colour = video.ega_present || video.no_snow;
  bool direct_mono = video.ega_present || video.mono_adapter || video.no_snow;
  console_text_colour(7);
  console_background(0);
  if (video.monochrome) {
    video.writer = direct_mono ? write_mono_direct : write_mono_waiting;
  } else {
    video.writer = direct_colour ? write_colour_direct : write_colour_waiting;
    // Three bits only, so that the background, shifted into the attribute below, stays clear of
    // bit 7: border colour 9 gives background 1.
    console_background(border_colour & 0x07);
    set_border_colour(border_colour);
  }
  screen_clear(static_cast<uint8_t>(console.background << 4 | console.text_colour));
  cursor_hide();
}

// Setting the start mode again brings back the normal attribute and the
// blink meaning of bit 7.
void video_uninstall() {
  console_text_colour(7);
  console_background(0);
  set_border_colour(0);
  set_blink(true);
  screen_clear(0x07);
}

void cursor_hide() { video.cursor_visible = false; }
void cursor_show() { video.cursor_visible = true; }
// A terminal has no border to colour.
void set_border_colour(uint8_t) {}
void set_blink(bool enabled) { video.blink_enabled = enabled; }

// The buffer must hold 2 * count bytes. Copying stops at the last cell of the screen, and the rest
// of the buffer is then left untouched.
void screen_copy_cells(uint8_t x, uint8_t y, int count, uint8_t* buffer, CellCopy direction) {
  const bool to_screen = direction == CellCopy::kToScreen;
  size_t first = static_cast<size_t>(y) * kScreenWidth + x;
  if (to_screen && count > 0) mark_screen_rows(y, static_cast<int>((first + count - 1) / kScreenWidth));
  for (int i = 0; i < count && first + i < screen.size(); ++i) {
    ScreenCell& cell = screen[first + i];
    if (to_screen) {
      cell = ScreenCell{buffer[2 * i], buffer[2 * i + 1]};
    } else {
      buffer[2 * i] = cell.character;
      buffer[2 * i + 1] = cell.attribute;
    }
  }
}

void screen_invert_rect(int x1, int y1, int x2, int y2) {
  // Corners are ordered before clipping, so a rectangle wholly off the screen ends up with its
  // start past its end and nothing is touched.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  y2 = std::min(y2, kScreenHeight - 1);
  if (x1 <= x2) mark_screen_rows(y1, y2);
  for (int y = y1; y <= y2; ++y) {
    // Bit 7 is left alone, and inverting the same rectangle again restores it: 0x07 becomes 0x78,
    // then 0x07.
    for (int x = x1; x <= x2; ++x) screen[y * kScreenWidth + x].attribute ^= 0x7F;
  }
}

void screen_clear(uint8_t attribute) {
  screen.fill(ScreenCell{' ', attribute});
  screen_changed_rows = kAllScreenRows;
}

void present_progress(ProgressStep step) { backend->show_progress(step); }
