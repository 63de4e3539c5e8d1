#include "panels/text_editor_outside.h"

#include <cstdio>

#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/handover.h"
#include "view/error_box.h"

namespace {

constexpr const char* kEditorSettings[] = {"VISUAL", "EDITOR"};
// Characters a notice's row holds in the sidebar.
constexpr size_t kSidebarTextWidth = 17;

std::string chosen_editor() {
  for (const char* name : kEditorSettings) {
    std::string setting = environment_setting(name);
    if (setting.find_first_not_of(" \t") != std::string::npos) return setting;
  }
  return {};
}

std::string code_point_name(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// Each notice fits the sidebar's 17 columns whatever its numbers.
void tell_fault(const OutsideText& text) {
  std::string line = "Line " + std::to_string(text.line);
  switch (text.fault) {
    case OutsideFault::kLineTooLong:
      show_sidebar_notice(line + " has", "over " + std::to_string(kEditLineCapacity) + " chars");
      break;
    case OutsideFault::kTooManyLines:
      show_sidebar_notice("Over " + std::to_string(kOutsideLineLimit) + " lines:", "text kept");
      break;
    case OutsideFault::kNotInCodePage: {
      std::string first = line + ": " + code_point_name(text.character);
      if (first.size() > kSidebarTextWidth) first = code_point_name(text.character);
      show_sidebar_notice(first, "not in code page");
      break;
    }
    case OutsideFault::kTooLong: show_sidebar_notice("Text too long:", "text kept"); break;
    case OutsideFault::kNone: break;
  }
}

// How the author's editor ended, when it did not end well.
void tell_end(const ProgramEnd& end) {
  if (end.kind == ProgramEndKind::kExited && end.number == 127) {
    show_sidebar_notice("Editor not found", "See EDITOR");
  } else if (end.kind == ProgramEndKind::kExited) {
    show_sidebar_notice("Editor ended", "with status " + std::to_string(end.number));
  } else if (end.kind == ProgramEndKind::kKilled) {
    show_sidebar_notice("Editor killed", "by signal " + std::to_string(end.number));
  } else if (end.kind == ProgramEndKind::kNotStarted) {
    show_sidebar_notice("Editor could not", "be started");
  }
}

bool write_whole(const std::string& path, const std::string& text) {
  ByteFile file;
  if (!file_create_path(file, path)) return take_io_result() == 0;
  file_write(file, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
  file_close(file);
  return take_io_result() == 0;
}

// What the file may hold at most and still be a text the editor takes: a
// code page character is at most three bytes of UTF-8, and a line ends
// with at most a carriage return and a line feed.
constexpr uint32_t kOutsideFileLimit = kOutsideLineLimit * (kEditLineCapacity * 3 + 2);

enum class ReadEnd : uint8_t { kRead, kFailed, kTooLong };

// A file past the limit is not read at all: whatever the author's editor
// left, however large, costs no more memory than a text the editor holds.
ReadEnd read_whole(const std::string& path, std::string& text) {
  ByteFile file;
  if (!file_open_read_path(file, path)) {
    take_io_result();
    return ReadEnd::kFailed;
  }
  uint32_t size = file_size(file);
  if (size > kOutsideFileLimit) {
    file_close(file);
    take_io_result();
    return ReadEnd::kTooLong;
  }
  text.assign(size, '\0');
  file_read_block(file, reinterpret_cast<uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
  file_close(file);
  return take_io_result() == 0 ? ReadEnd::kRead : ReadEnd::kFailed;
}

// Runs the editor on the file; true when it ended well and left a text.
bool run_editor_on(const std::string& editor, const std::string& path, std::string& text) {
  ProgramEnd end = run_handing_over(editor + " " + shell_quoted(path));
  if (end.kind == ProgramEndKind::kEditorEnding) return false;
  if (end.kind != ProgramEndKind::kExited || end.number != 0) {
    tell_end(end);
    return false;
  }
  switch (read_whole(path, text)) {
    case ReadEnd::kRead: return true;
    case ReadEnd::kFailed: show_sidebar_notice("Could not read", "the edited text"); break;
    case ReadEnd::kTooLong: tell_fault(OutsideText{.fault = OutsideFault::kTooLong}); break;
  }
  return false;
}

}  // namespace

std::string outside_file_of_lines(const std::vector<std::string>& lines) {
  std::string file;
  for (const std::string& line : lines) file += utf8_of_code_page(line) + "\n";
  return file;
}

OutsideText lines_of_outside_file(std::string_view file, int length_limit) {
  OutsideText text;
  int total = 0;
  size_t start = 0;
  while (start < file.size()) {
    // Past the limit the rest is not looked at: the text is refused anyway.
    if (static_cast<int>(text.lines.size()) == kOutsideLineLimit) {
      return {.fault = OutsideFault::kTooManyLines, .count = kOutsideLineLimit + 1};
    }
    size_t end = file.find('\n', start);
    if (end == std::string_view::npos) end = file.size();
    std::string_view utf8 = file.substr(start, end - start);
    if (!utf8.empty() && utf8.back() == '\r') utf8.remove_suffix(1);
    start = end + 1;
    int number = static_cast<int>(text.lines.size()) + 1;
    std::string bytes;
    if (!code_page_of_utf8(utf8, bytes, text.character)) {
      return {.fault = OutsideFault::kNotInCodePage, .line = number, .character = text.character};
    }
    if (bytes.size() > kEditLineCapacity) return {.fault = OutsideFault::kLineTooLong, .line = number};
    total += static_cast<int>(bytes.size()) + 1;
    text.lines.push_back(std::move(bytes));
  }
  if (total > length_limit) return {.fault = OutsideFault::kTooLong};
  return text;
}

bool edit_in_own_editor(TextEditState& edit) {
  // Whatever the last run left to say is no longer so.
  clear_sidebar_message();
  std::string editor = chosen_editor();
  if (editor.empty()) {
    show_sidebar_notice("No editor set", "See EDITOR");
    return false;
  }
  std::string folder = make_private_folder();
  std::string path = folder + "/" + (edit.colour_syntax ? "PROGRAM" : "TEXT") + edit.extension;
  std::string file;
  bool ran = !folder.empty() && write_whole(path, outside_file_of_lines(edit.lines));
  if (!ran) show_sidebar_notice("Could not write", "the text to edit");
  ran = ran && run_editor_on(editor, path, file);
  remove_private_folder(folder);
  if (!ran) return false;
  OutsideText text = lines_of_outside_file(file, edit.length_limit);
  if (text.fault != OutsideFault::kNone) {
    tell_fault(text);
    return false;
  }
  if (text.lines.empty()) text.lines.emplace_back();
  if (text.lines == edit.lines) return false;
  edit.lines = std::move(text.lines);
  return true;
}
