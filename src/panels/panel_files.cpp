#include "panels/panel_files.h"

#include "panels/help_data.h"
#include "platform/files.h"
#include "platform/video.h"
#include "view/error_box.h"
#include "view/sidebar.h"
#include "view/sidebar_colours.h"
#include "view/text_panel.h"

namespace {

constexpr int kPrintWidth = 80;
constexpr int kPrintIndent = 10;
constexpr uint8_t kFormFeed = 12;
constexpr int kMaxTitleLength = 58;
constexpr int kFileNameColumn = 63;

// The text after the first ";" of a link or label line; empty without one.
std::string_view text_after_separator(std::string_view line) {
  size_t separator = line.find(';');
  return separator == std::string_view::npos ? std::string_view{} : line.substr(separator + 1);
}

void clear_file_name_rows() {
  for (int row = 3; row <= 5; ++row) sidebar_clear_row(row);
}

}  // namespace

// Written beside the old file and put in its place only when every line
// was written, so a full disk never costs the author the file they had.
void install_panel_services() {
  panel_services.load = panel_load;
  panel_services.print = panel_print;
}

void panel_save(const TextPanel& panel, std::string_view name) {
  TextFile text;
  text_create(text, name, ReplaceMode::kSafely);
  bool failed = report_io_error();
  for (int i = 1; i <= panel.line_count && !failed; ++i) {
    text_write_line(text, panel_line(panel, i));
    failed = report_io_error();
  }
  text_close(text);
  if (failed) {
    take_io_result();
  } else {
    report_io_error();
  }
}

std::string printed_form(std::string_view line) {
  if (line.empty()) return {};
  if (line.front() == '$') {
    std::string_view text = line.substr(1);
    int margin = (kPrintWidth - static_cast<int>(text.size())) / 2;
    return std::string(margin >= 1 ? margin : 0, ' ') + std::string(text);
  }
  if (line.front() == '!' || line.front() == ':') return std::string(text_after_separator(line));
  return std::string(kPrintIndent, ' ') + std::string(line);
}

namespace {

// Where printing failed: the printer could not be opened, or what was sent
// did not all reach it.
enum class PrintFailure : uint8_t { kNotOpened, kNotWritten };

// Says in the sidebar why nothing (or not all) reached the printer. The
// notice stays while the viewer is open; the editor puts its legend back
// when the viewer closes.
void report_not_printed(PrintFailure failure) {
  if (printer.kind == PrinterKind::kPipe) {
    show_sidebar_notice("Printer command", "failed!");
  } else {
    show_sidebar_notice("Printer file", failure == PrintFailure::kNotWritten ? "cannot be written" : "cannot be opened!");
  }
}

bool print_lines(const TextPanel& panel) {
  for (int i = 1; i <= panel.line_count; ++i) {
    if (!printer_write_line(printed_form(panel_line(panel, i)))) return false;
  }
  return printer_write_char(kFormFeed);
}

}  // namespace

void panel_print(const TextPanel& panel) {
  if (!printer_open()) {
    report_not_printed(PrintFailure::kNotOpened);
    return;
  }
  bool written = print_lines(panel);
  // A command's failure shows only in how it ended.
  bool closed = printer_close();
  if (!written || !closed) report_not_printed(PrintFailure::kNotWritten);
}

bool show_file(std::string_view name, std::string_view title) {
  TextPanel panel;
  panel_reset(panel);
  panel.title = std::string(title.substr(0, kMaxTitleLength));
  panel_load(panel, name, MissingText::kQuiet);
  bool shown = panel.line_count > 0;
  if (shown) {
    panel_open_window(panel);
    panel_run(panel, kPanelHelpHeader);
    panel_close_window(panel);
  }
  panel_clear(panel);
  return shown;
}

void prompt_file_name(std::string_view prompt, std::string& result) {
  clear_file_name_rows();
  screen_write(kFileNameColumn, 3, kWhiteOnBlue, prompt);
  screen_write(kFileNameColumn, 5, 0x0F, "            ");
  result.clear();
  prompt_text(kFileNameColumn, 5, kYellowOnBlue, 0x0F, 12, 128, FieldMode::kAny, result);
  clear_file_name_rows();
}
