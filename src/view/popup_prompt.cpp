// The popup text entry: a framed one-line field over the lower board.
#include <algorithm>

#include "platform/video.h"
#include "view/board_view.h"
#include "view/sidebar.h"
#include "view/text_panel.h"

namespace {

constexpr uint8_t kPopupColour = 0x4F;
constexpr uint8_t kPopupTextColour = 0x4E;
constexpr int kPopupLeft = 3;
constexpr int kPopupFieldWidth = 42;

// Writes in the popup's white on red.
void write(int x, int y, std::string_view text) {
  screen_write(static_cast<uint8_t>(x), static_cast<uint8_t>(y), kPopupColour, text);
}

// The board has no picture of its own: the cells under the box are drawn again.
void redraw_board_under_popup() {
  for (int y = 19; y <= 24; ++y) {
    for (int x = 4; x <= 54; ++x) draw_cell(x, y);
  }
}

}  // namespace

// Asks for one line of text in a box on rows 18-23; result starts empty.
void popup_prompt(std::string_view prompt, std::string& result, int max_length) {
  write(kPopupLeft, 18, frame_top);
  write(kPopupLeft, 19, frame_blank);
  write(kPopupLeft, 20, frame_divider);
  write(kPopupLeft, 21, frame_blank);
  write(kPopupLeft, 22, frame_blank);
  write(kPopupLeft, 23, frame_bottom);
  prompt = prompt.substr(0, kPanelItemLength);
  write((kPanelWidth - static_cast<int>(prompt.size())) / 2 + 4, 19, prompt);
  result.clear();
  int width = std::clamp(max_length, 0, kPopupFieldWidth);
  prompt_text((kPopupFieldWidth - width) / 2 + 6, 22, kPopupColour, kPopupTextColour, width, max_length,
              FieldMode::kAny, result);
  redraw_board_under_popup();
}
