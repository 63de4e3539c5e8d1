/*
 * Writes a JSON value as indented text by recursion: append_json_value picks the writer for the
 * kind of value, and objects and arrays call it again one level deeper. All of them append to one
 * string, and the container, not the value, writes the line start before each member.
 */
#include "export/json_layout.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "export/byte_text.h"

namespace {

constexpr int kIndent = 2;

}  // namespace

void append_json_line_start(std::string& out, int depth) {
  out += '\n';
  out.append(static_cast<size_t>(depth * kIndent), ' ');
}

namespace {

void append_line_start(std::string& out, int depth) { append_json_line_start(out, depth); }

void append_whole(std::string& out, auto number) {
  // The longest 64-bit number takes 20 characters. to_chars adds no terminator, so the end pointer
  // marks the length.
  char digits[24];
  auto written = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, written.ptr);
}

void append_scalar(std::string& out, const TextForm& value) {
  if (value.is_string()) {
    append_quoted_bytes(out, value.get_ref<const std::string&>());
  } else if (value.is_number_unsigned()) {
    append_whole(out, value.get<uint64_t>());
  } else if (value.is_number_integer()) {
    append_whole(out, value.get<int64_t>());
  } else {
    out += value.dump();
  }
}

void append_object(std::string& out, const TextForm& value, int depth) {
  if (value.empty()) {
    out += "{}";
    return;
  }
  out += '{';
  bool first = true;
  for (const auto& item : value.items()) {
    if (!first) out += ',';
    first = false;
    append_line_start(out, depth + 1);
    append_quoted_bytes(out, item.key());
    out += ": ";
    append_json_value(out, item.value(), depth + 1);
  }
  append_line_start(out, depth);
  out += '}';
}

void append_array(std::string& out, const TextForm& value, int depth) {
  // An empty array passes this test too and becomes "[]". Numbers alone stay on one line, as "[1,
  // 2, 3]"; a single other element puts each on its own line.
  bool numbers = std::all_of(value.begin(), value.end(), [](const TextForm& v) { return v.is_number(); });
  if (numbers) {
    out += '[';
    for (size_t i = 0; i < value.size(); ++i) {
      if (i) out += ", ";
      append_scalar(out, value[i]);
    }
    out += ']';
    return;
  }
  out += '[';
  for (size_t i = 0; i < value.size(); ++i) {
    if (i) out += ',';
    append_line_start(out, depth + 1);
    append_json_value(out, value[i], depth + 1);
  }
  append_line_start(out, depth);
  out += ']';
}

}  // namespace

void append_json_value(std::string& out, const TextForm& value, int depth) {
  if (value.is_object()) {
    append_object(out, value, depth);
  } else if (value.is_array()) {
    append_array(out, value, depth);
  } else {
    append_scalar(out, value);
  }
}

std::string layout_json(const TextForm& form) {
  std::string out;
  append_json_value(out, form, 0);
  out += '\n';
  return out;
}
