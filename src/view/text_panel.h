#pragma once
// Text panels: the one scrolling text window of the editor, used for help
// texts, choice lists, the information dialogs, the error box and the text
// editor. A panel is a list of short lines shown in a double frame over the
// left of the screen with the current line on the middle row.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kPanelCapacity = 1024;   // lines a panel holds
constexpr int kPanelLineLength = 58;   // characters of a line
constexpr int kPanelItemLength = 50;   // characters of a list item
// Characters of a plain line the window shows, from column 9 to the
// current line's right marker: an item longer than this is cut on screen.
constexpr int kPanelShownLength = 42;
constexpr int kPanelLabelLength = 20;  // characters of a link label

// Window geometry: columns 5-54, rows 3-21; the current line on row 13.
constexpr int kPanelLeft = 5;
constexpr int kPanelTop = 3;
constexpr int kPanelWidth = 50;
constexpr int kPanelHeight = 19;
constexpr int kPanelMiddleRow = 13;
constexpr int kPanelTitleRow = 4;

// Viewer flags for panel_run, combined with |.
constexpr int kPanelChoice = 1;      // Enter on a link returns its label
constexpr int kPanelHelpHeader = 2;  // the two instruction lines above line 1
constexpr int kPanelNoLinks = 4;     // Enter only ends the viewer
constexpr int kPanelLetterKeys = 8;  // a letter also ends it, left in input.key

// One panel, owned by the operation that shows it, which releases its lines
// with panel_clear before dropping it.
struct TextPanel {
  int16_t line_count = 0;  // lines held, 0..1024
  int16_t position = 1;    // current line from 1: the middle row, the one Enter acts on
  // Line n in slot n (slot 0 unused); slots past line_count are empty.
  std::array<std::string, kPanelCapacity + 1> lines;
  std::string link_label;  // choice mode result: the chosen link's label (20 at most)
  std::string title;       // centred on the title row (58 at most)
  std::string file_name;   // upper-case name of the file last loaded (50 at most)
  int file_lines = 0;      // lines of the disk file last loaded, also those beyond 1024
  int lines_shortened = 0; // of them, lines longer than a panel line, cut to it
  // The cells under the window, character then attribute, row by row.
  std::array<uint8_t, kPanelHeight * kPanelWidth * 2> screen_save{};
};

// True when the last viewer run ended with Esc; false from the start of every run.
extern bool panel_cancelled;

// The shared rows, built by panels_init.
extern std::string row_blank;      // 45 spaces
extern std::string row_marker;     // the current line's markers at both ends
extern std::string row_end;        // the dotted edge above the first and below the last line
extern std::string frame_top;      // 49 wide: the window's top edge
extern std::string frame_bottom;   // 49 wide: the bottom edge
extern std::string frame_divider;  // 49 wide: under the title row
extern std::string frame_blank;    // 49 wide: the sides with blanks between

// What the viewer needs from the help and printing layer: loading the text
// named by a "-" link and printing on Alt-P. The program connects them when
// it is put together; a viewer that needs one and finds it missing is a
// caller's bug (an assertion; without assertions a file link then loads
// nothing and Alt-P does nothing).
// What loading a text does when it is found nowhere: nothing (the panel is
// left empty), or say "File not found!" with the error beep.
enum class MissingText : uint8_t { kQuiet, kReport };
struct PanelServices {
  void (*load)(TextPanel& panel, std::string_view name, MissingText missing) = nullptr;
  void (*print)(const TextPanel& panel) = nullptr;
};
extern PanelServices panel_services;

// Builds the shared rows; called once at start-up before any panel is drawn.
void panels_init();

// Empties the line count and file name and puts the position on line 1;
// releases nothing (panel_clear first on a panel that holds lines).
void panel_reset(TextPanel& panel);
// Appends the first 50 characters of text; nothing when the panel is full.
void panel_add_item(TextPanel& panel, std::string_view text);
// Appends the first 58 characters of text; nothing when the panel is full.
void panel_add_line(TextPanel& panel, std::string_view text);
// Releases every line, last to first, and empties the file name; the
// position stays where it was.
void panel_clear(TextPanel& panel);
// Line n, or an empty text when n is not a line of the panel.
std::string_view panel_line(const TextPanel& panel, int n);

// Saves the screen under the window and opens the frame from the middle out.
void panel_open_window(TextPanel& panel);
// Closes the frame towards the middle, bringing back the saved screen.
void panel_close_window(TextPanel& panel);
// Draws text centred on the title row.
void panel_title_row(std::string_view text);
// Draws the fifteen text rows around the position, then the title.
void panel_draw(const TextPanel& panel, bool help_header);

// The viewer: scrolls, follows links, chooses, prints, until Enter, Esc or a
// fire action. Afterwards position is where the user left, input.key is 13
// after Enter and 0 after Esc (with panel_cancelled set), and link_label
// holds the chosen label in choice mode, else nothing.
void panel_run(TextPanel& panel, int flags);

// A framed one-line entry over the lower part of the board; result is
// emptied first and holds what was typed (nothing after Escape).
void popup_prompt(std::string_view prompt, std::string& result, int max_length);
