#pragma once
// Finding things again in a JSON text: the line and column of a byte, where
// the value a JSON pointer names begins, and where and inside what a text
// stops being JSON. Used only to report a fault, so it reads the text anew
// rather than burden every parse with positions.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The reference tokens of a JSON pointer: "/boards/3" is {"boards", "3"}.
std::vector<std::string> split_pointer(std::string_view pointer);

struct TextPosition {
  int line = 1;    // from 1
  int column = 1;  // from 1, in bytes
};
TextPosition position_of_offset(std::string_view text, size_t offset);

// The byte offset where the value at `pointer` begins; when the text has no
// such value, where the nearest value holding that place begins.
size_t offset_of_value(std::string_view text, std::string_view pointer);

// Where the text stops being JSON, the pointer of what was being read there
// and why (the text ending early, or the parser's own words).
struct SyntaxFault {
  size_t offset = 0;
  std::string pointer;
  std::string what;
};
SyntaxFault syntax_fault(std::string_view text);
