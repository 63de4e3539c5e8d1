#pragma once
// Writes a text form as JSON laid out for line diffs: one member or element
// a line, except lists of numbers, which stay on one line. Strings hold raw
// bytes and are written with byte_text's escapes.
#include <string>

#include "export/form_fields.h"

std::string layout_json(const TextForm& form);

// The pieces, for a text written as it is made: a value at `depth` (its
// first line already started), and a new line indented to `depth`.
void append_json_value(std::string& out, const TextForm& value, int depth);
void append_json_line_start(std::string& out, int depth);
