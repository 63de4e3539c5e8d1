#pragma once
// The author's own text editor ($VISUAL, else $EDITOR) on the text being
// edited: the text goes out as UTF-8 in a private file and comes back in
// the code page when that editor ends well.
#include <string>
#include <string_view>
#include <vector>

#include "panels/text_editor_keys.h"

// Lines a text coming back may have: as many as a panel holds.
constexpr int kOutsideLineLimit = 1024;

// Why a text coming back was refused.
enum class OutsideFault { kNone, kLineTooLong, kTooManyLines, kNotInCodePage, kTooLong };

struct OutsideText {
  OutsideFault fault = OutsideFault::kNone;
  int line = 0;              // the line at fault, from 1
  char32_t character = 0;    // kNotInCodePage: the character
  int count = 0;             // kTooManyLines: the lines the text had, counted to one past the limit
  std::vector<std::string> lines{};  // the text, when there is no fault
};

// The lines as the file given out holds them: UTF-8, each line ended by a
// line feed.
std::string outside_file_of_lines(const std::vector<std::string>& lines);
// The file as it came back, in lines of the code page: a line feed (or a
// carriage return and line feed) ends a line, the last line end is
// optional. Refused when a line is longer than a line of the editor, there
// are more than kOutsideLineLimit lines, a character is not in the code
// page, or the text is longer than `length_limit` (characters and line ends).
OutsideText lines_of_outside_file(std::string_view file, int length_limit);

// Ctrl-E: runs the author's editor on the text with the terminal handed
// over and, when it ends with status 0 and the text it left is one the
// editor can take, puts that text in place of the run's lines (true). Any
// other end keeps the text and says why in the sidebar.
bool edit_in_own_editor(TextEditState& edit);
