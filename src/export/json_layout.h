#pragma once
// Writes a text form as JSON laid out for line diffs: one member or element
// a line, except lists of numbers, which stay on one line. Strings hold raw
// bytes and are written with byte_text's escapes.
#include <string>

#include "export/form_fields.h"

std::string layout_json(const TextForm& form);
