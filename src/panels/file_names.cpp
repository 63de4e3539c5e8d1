#include "panels/file_names.h"

#include "platform/files.h"
#include "view/error_box.h"

std::string upper_case(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

bool refuse_name_outside_folder(std::string_view name) {
  if (!resolve_file_name(name).empty()) return false;
  // The file services refuse the name and set the code the box shows.
  TextFile text;
  text_open_read(text, name);
  text_close(text);
  report_io_error();
  return true;
}
