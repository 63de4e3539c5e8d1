// The panel viewer: scrolling, following links, choosing and printing.
#include <cassert>
#include <cctype>

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/timer.h"
#include "view/text_panel.h"

namespace {

constexpr int kPageStep = 14;
// The wheel scrolls by this many lines a notch.
constexpr int kWheelStep = 3;
// The text rows around the middle row, where the lines are shown.
constexpr int kTextRowsAround = 7;
// A second click this soon after the first (half a second) makes a double
// click.
constexpr int kDoubleClickTicks = 5 * kTicksPerTenSeconds / 100;
static_assert(kDoubleClickTicks == 9);

// A line beginning with "!" links to a section, a file or a choice.
bool is_link(std::string_view line) { return !line.empty() && line[0] == '!'; }

// A link line's label: the text after "!", cut to 20 characters and then
// before its first ";".
std::string_view link_label_of(std::string_view line) {
  std::string_view label = line.substr(1, kPanelLabelLength);
  return label.substr(0, label.find(';'));
}

// True when text begins with prefix, ASCII letters compared without case.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(text[i]);
    unsigned char b = static_cast<unsigned char>(prefix[i]);
    if (a < 128 && b < 128 && std::toupper(a) == std::toupper(b)) continue;
    if (a != b) return false;
  }
  return true;
}

// The first line labelled with ":" and the label, by a case-blind prefix
// match from the top, or 0 when the text has no such section.
int find_label(const TextPanel& panel, std::string_view label) {
  std::string target = ":" + std::string(label);
  for (int n = 1; n <= panel.line_count; ++n) {
    if (starts_with_ignoring_case(panel_line(panel, n), target)) return n;
  }
  return 0;
}

// Where the viewer goes next and whether it stops at once.
struct ViewerStep {
  int target;
  bool leave_now = false;
};

// Replaces the text by the file a "-" link names. False when nothing could
// be loaded: the panel is then empty and the viewer ends.
bool open_file_link(TextPanel& panel, std::string_view name) {
  panel_clear(panel);
  assert(panel_services.load != nullptr && "the panel services are connected when the program is put together");
  if (panel_services.load != nullptr) panel_services.load(panel, name, MissingText::kQuiet);
  return panel.line_count > 0;
}

// Alt-P: the panel goes to the printer.
void print_panel(const TextPanel& panel) {
  assert(panel_services.print != nullptr && "the panel services are connected when the program is put together");
  if (panel_services.print != nullptr) panel_services.print(panel);
}

// Enter or fire on the current line: a link is opened, chosen or followed;
// a key that was acted on is cleared so that viewing goes on.
ViewerStep act_on_line(TextPanel& panel, int flags, bool& help_header) {
  ViewerStep step{panel.position};
  input.fire_held = true;
  std::string_view line = panel_line(panel, panel.position);
  if ((flags & kPanelNoLinks) != 0 || !is_link(line)) return step;
  std::string label(link_label_of(line));
  if (!label.empty() && label[0] == '-') {
    if (!open_file_link(panel, std::string_view(label).substr(1))) return {panel.position, true};
    help_header = true;
    panel_draw(panel, help_header);
    input.key = KEY_NONE;
    input.fire = false;
    return {panel.position};
  }
  if ((flags & kPanelChoice) != 0) {
    panel.link_label = label;
    return step;
  }
  if (int found = find_label(panel, label); found != 0) {
    step.target = found;
    input.key = KEY_NONE;
    input.fire = false;
  }
  return step;
}

bool inside_window(const PointerEvent& pointer) {
  return pointer.x >= kPanelLeft && pointer.x < kPanelLeft + kPanelWidth && pointer.y >= kPanelTop &&
         pointer.y < kPanelTop + kPanelHeight;
}

// The click that last selected a line: the row it was made on, the line
// it selected and when. Selecting brings the line to the middle row, so the
// second click of a double click lands on another line's row.
struct LastClick {
  int row = -1;
  int line = 0;
  uint16_t tick = 0;
};

// The line a click on `row` means: the one shown there, or, for the second
// click of a double click on the row of the first, the line the first one
// selected, wherever it stands now.
int clicked_line(const TextPanel& panel, int row, const LastClick& last) {
  uint16_t since = static_cast<uint16_t>(tick_count() - last.tick);
  if (row == last.row && last.line == panel.position && since <= kDoubleClickTicks) return last.line;
  return panel.position + row - kPanelMiddleRow;
}

// The mouse in the window: the wheel scrolls, a click on a line selects it
// and a click on the selected line (or a double click on any line) chooses
// it as Enter would; a click outside the window leaves as Escape would.
ViewerStep pointer_step(TextPanel& panel, int flags, bool& help_header, LastClick& last) {
  const PointerEvent& pointer = input.pointer;
  if (pointer.action == PointerAction::kWheelUp) return {panel.position - kWheelStep};
  if (pointer.action == PointerAction::kWheelDown) return {panel.position + kWheelStep};
  if (pointer.action != PointerAction::kPress || pointer.button != PointerButton::kLeft) return {panel.position};
  if (!inside_window(pointer)) {
    input.key = KEY_ESCAPE;
    return {panel.position};
  }
  int row = pointer.y - kPanelMiddleRow;
  if (row < -kTextRowsAround || row > kTextRowsAround) return {panel.position};
  int line = clicked_line(panel, pointer.y, last);
  last = LastClick{};
  if (line < 1 || line > panel.line_count) return {panel.position};
  if (line != panel.position) {
    last = LastClick{.row = pointer.y, .line = line, .tick = tick_count()};
    return {line};
  }
  input.key = KEY_ENTER;
  return act_on_line(panel, flags, help_header);
}

// The move asked for by the last update.
ViewerStep viewer_step(TextPanel& panel, int flags, bool& help_header, LastClick& last_click) {
  if (input.pointer.action != PointerAction::kNone) return pointer_step(panel, flags, help_header, last_click);
  // A key between two clicks makes them two single clicks.
  if (input.key != KEY_NONE || input.delta_y != 0) last_click = LastClick{};
  if (input.delta_y != 0) return {panel.position + input.delta_y};
  if (input.fire || input.key == KEY_ENTER) return act_on_line(panel, flags, help_header);
  if (input.key == KEY_PAGE_UP) return {panel.position - kPageStep};
  if (input.key == KEY_PAGE_DOWN) return {panel.position + kPageStep};
  if (input.key == KEY_HOME) return {1};
  if (input.key == KEY_END) return {panel.line_count};
  if (input.key == KEY_ALT_P) print_panel(panel);
  return {panel.position};
}

// Moves to the target, keeping it on a line, and shows the hint on a link.
void move_to(TextPanel& panel, int target, int flags, bool help_header) {
  if (target < 1) {
    target = 1;
  } else if (target > panel.line_count) {
    target = panel.line_count;
  }
  if (target == panel.position) return;
  panel.position = static_cast<int16_t>(target);
  panel_draw(panel, help_header);
  if (!is_link(panel_line(panel, panel.position))) return;
  panel_title_row((flags & kPanelChoice) != 0 ? "\xAEPress ENTER to select this\xAF" : "\xAEPress ENTER for more info\xAF");
}

// Enter, Esc or a fire action ends the viewer; a letter too when the
// caller gives letters a meaning of its own.
bool viewer_ended(int flags) {
  bool letter = (input.key >= 'A' && input.key <= 'Z') || (input.key >= 'a' && input.key <= 'z');
  return input.key == KEY_ESCAPE || input.key == KEY_ENTER || input.fire || (letter && (flags & kPanelLetterKeys) != 0);
}

}  // namespace

// The viewer loop: one input update a turn until Enter, Esc or fire.
void panel_run(TextPanel& panel, int flags) {
  panel_cancelled = false;
  panel.link_label.clear();
  bool help_header = (flags & kPanelHelpHeader) != 0;
  LastClick last_click;
  panel_draw(panel, help_header);
  do {
    input_update();
    ViewerStep step = viewer_step(panel, flags, help_header, last_click);
    if (step.leave_now) return;
    move_to(panel, step.target, flags, help_header);
    if (input.joystick_moved) delay_ms(35);
  } while (!viewer_ended(flags));
  if (input.key == KEY_ESCAPE) {
    input.key = KEY_NONE;
    panel_cancelled = true;
  }
}
