#include "view/error_box.h"

#include <string>

#include "platform/files.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "view/sidebar.h"
#include "view/sidebar_colours.h"
#include "view/text_panel.h"

namespace {

// The explanation is the same for every code; only the title names it.
constexpr const char* kErrorLines[] = {
    "$DOS Error: ",
    "",
    "This may be caused by missing",
    "MYR files or a bad disk.  If",
    "you are trying to save a game,",
    "your disk may be full -- try",
    "using a blank, formatted disk",
    "for saving the game!",
};

// The line naming the file: as much of its end as the window shows, since
// the end is the file's own name.
constexpr std::string_view kFileLabel = "File: ";
constexpr size_t kFileLineLength = 42;  // the columns a text line shows

std::string file_line(std::string_view file) {
  const size_t room = kFileLineLength - kFileLabel.size();
  if (file.size() <= room) return std::string(kFileLabel) + std::string(file);
  return std::string(kFileLabel) + "..." + std::string(file.substr(file.size() - (room - 3)));
}

}  // namespace

// The jingle plays in the background while the program holds still, so the
// message the caller just wrote can be read.
void error_beep() {
  error_jingle();
  delay_ms(2000);
}

void error_jingle() {
  sound_alert();
  sound_play(1, parse_tone_string("s004x114x9"));
}

bool report_io_error() { return report_file_error(take_io_result()); }

bool report_file_error(uint16_t code, std::string_view file) {
  if (code == 0) return false;
  TextPanel panel;
  panel_reset(panel);
  panel.title = "Error # " + std::to_string(code);
  for (const char* line : kErrorLines) {
    panel_add_item(panel, line);
    if (!file.empty() && line == kErrorLines[0]) panel_add_item(panel, file_line(file));
  }
  panel_open_window(panel);
  panel_run(panel, 0);
  panel_close_window(panel);
  panel_clear(panel);
  return true;
}

void clear_sidebar_message() {
  for (int row = 3; row <= 5; ++row) sidebar_clear_row(row);
}

void show_sidebar_message(std::string_view first, std::string_view second) {
  clear_sidebar_message();
  screen_write(63, 4, kYellowOnBlue, first);
  screen_write(63, 5, kYellowOnBlue, second);
}

void show_sidebar_notice(std::string_view first, std::string_view second) {
  show_sidebar_message(first, second);
  error_beep();
}
