#pragma once
// Reading a JSON text with its places in mind: the line and column of a
// byte, where the value a JSON pointer names begins, and a reader that
// builds the text form under guards a world's text needs and a general
// parser lacks: a depth limit (so no text can exhaust the stack or the
// memory of the fault message), no key given twice, and every fault, a
// number too large included, as a place and a reason rather than an
// exception.
#include <cstddef>
#include <string>
#include <string_view>
#include <functional>
#include <vector>

#include "export/form_fields.h"

// The reference tokens of a JSON pointer: "/boards/3" is {"boards", "3"}.
std::vector<std::string> split_pointer(std::string_view pointer);

struct TextPosition {
  int line = 1;    // from 1
  int column = 1;  // from 1, in bytes
};
TextPosition position_of_offset(std::string_view text, size_t offset);

// The offset, from the opening quote of the string literal beginning at
// `literal`, of the character at byte `index` of the string as parsed
// (escapes stand for what they decode to).
size_t literal_offset(std::string_view text, size_t literal, size_t index);

// The byte offset where the value at `pointer` begins; when the text has no
// such value, where the nearest value holding that place begins.
size_t offset_of_value(std::string_view text, std::string_view pointer);

// Where the text stops being JSON, the pointer of what was being read there
// and why (the text ending early, a guard, or the parser's own words).
struct SyntaxFault {
  size_t offset = 0;
  std::string pointer;
  std::string what;
};
SyntaxFault syntax_fault(std::string_view text);

// A world's text nests 6 deep and its largest object has about 20 fields.
constexpr size_t kMaxJsonDepth = 16;
constexpr size_t kMaxJsonMembers = 64;

struct JsonReadOptions {
  bool build = true;   // build the form (false: only follow the text)
  bool seek = false;   // note where the value at `target` begins
  std::string target;
  // Each element of the root object's member `streamed_list` is offered to
  // the sink as soon as it is whole, with its index; one the sink returns
  // true for is dropped from the form, so a long list is never held whole.
  // A FormFault the sink raises ends the read.
  // The sink sees the root as read so far (the members before the list).
  std::string streamed_list;
  std::function<bool(const TextForm& root, size_t index, TextForm& element)> sink;
};

struct JsonRead {
  TextForm form;
  bool failed = false;
  SyntaxFault fault;
};
JsonRead read_json(std::string_view text, const JsonReadOptions& options = {});
// The same for a text read a piece at a time from `source`, which fills
// the buffer it is given and returns how much it put there (0 at the end),
// so that a long text is never held whole. Its faults carry no place: read
// the text whole to find them.
JsonRead read_json_pieces(const std::function<size_t(char*, size_t)>& source, const JsonReadOptions& options);
