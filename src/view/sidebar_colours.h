#pragma once
// The colours of the sidebar and of the windows and prompts over the board,
// named once: the legend, the menus, the prompts, the dialogs and the text
// windows all draw in these. Each screen names its own uses from them (a
// heading, a key box), so a colour the system shows is chosen in one place.
#include <cstdint>

constexpr uint8_t kWhiteOnBlue = 0x1F;   // the legend's texts, labels, titles, bright lines
constexpr uint8_t kYellowOnBlue = 0x1E;  // what the sidebar tells: values, messages, headings; plain window text
constexpr uint8_t kBlackOnGrey = 0x70;   // a key box on odd lines; reverse video (titles, highlights)
constexpr uint8_t kBlackOnCyan = 0x30;   // a key box on even lines
constexpr uint8_t kBlinkingYellowOnBlue = 0x9E;  // an entry mode that is on; a prompt's cursor
constexpr uint8_t kBlinkingWhiteOnBlue = 0x9F;   // a marker that moves, or two markers on one place
constexpr uint8_t kLightGreenOnBlue = 0x1A;    // instructions; a program's commands and movements
constexpr uint8_t kLightCyanOnBlue = 0x1B;     // a program's comments
constexpr uint8_t kLightRedOnBlue = 0x1C;      // the marks beside a window's current line
constexpr uint8_t kLightMagentaOnBlue = 0x1D;  // a link's bullet; a program's name line
constexpr uint8_t kBlueOnBlue = 0x11;          // the sidebar's invisible separator
