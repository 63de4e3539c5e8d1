#include <string>

#include "platform/console.h"
#include "platform/input.h"
#include "platform/video.h"
#include "startup/startup.h"

namespace {

constexpr int kColourBlack = 0, kColourBlue = 1, kColourLightGrey = 7;
constexpr int kColourLightGreen = 10, kColourYellow = 14, kColourWhite = 15;

void write_at(int column, int row, std::string_view text) {
  console_goto(column, row);
  console_write(text);
}

// The fixed part of the screen: titles, rules and the abort hint.
void draw_frame() {
  console_window(1, 1, kScreenWidth, kScreenHeight);
  console_background(kColourBlack);
  console_clear();
  console_text_colour(kColourWhite);
  console_goto(1, 2);
  console_write_centred("<=-  Kestrelwyn  -=>");
  console_text_colour(kColourYellow);
  console_write_centred("Version " MYR_VERSION);
  console_write_centred("A world editor for Linux terminals");
  console_text_colour(kColourBlue);
  const std::string rule(kScreenWidth, '=');
  write_at(1, 7, rule);
  write_at(1, 24, rule);
  console_text_colour(kColourWhite);
  write_at(30, 7, " Game Configuration ");
  write_at(1, 25, "myr world editor");
  write_at(59, 25, " Press ... to abort ");
  console_text_colour(kColourBlack);
  console_background(kColourLightGrey);
  write_at(66, 25, "ESC");
}

// The video-mode question, or the answer given ahead on the command line.
// A monochrome display answers it by itself, as the question does.
bool answer_video_mode(VideoChoice video_choice) {
  if (video_choice == VideoChoice::kAsk || video.start_mode == 7) return video_choose_mode();
  video.monochrome = video_choice == VideoChoice::kMono;
  return true;
}

}  // namespace

// The questions run in rows 8 to 23, between the two rules.
bool show_configuration_screen(VideoChoice video_choice) {
  // A window one row short drops the screen's first row, which is blank.
  video.focus_row = kScreenHeight - 1;
  detect_controllers();
  bool controller_asked = input.joystick_enabled || input.mouse_enabled;
  if (!controller_asked && video_choice != VideoChoice::kAsk) return answer_video_mode(video_choice);
  draw_frame();
  console_window(1, 8, kScreenWidth, 23);
  console_text_colour(kColourYellow);
  console_background(kColourBlack);
  console_clear();
  bool chosen = choose_controller();
  if (chosen) {
    console_text_colour(kColourLightGreen);
    chosen = answer_video_mode(video_choice);
  }
  console_window(1, 1, kScreenWidth, kScreenHeight);
  return chosen;
}
