#pragma once
// The pieces every part of the world's text form is built from: the JSON
// value type, and reading fields back with a fault that names where the
// bad value is (a JSON pointer) and what is wrong with it.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "export/byte_text.h"
#include "world/text_field.h"

// Members keep the order they were written in, so the text reads in the
// order of the records and diffs stay stable.
using TextForm = nlohmann::ordered_json;

// What is wrong with a text form and where: `pointer` names the object (or
// array) holding the bad value, `key` the member when there is one, and
// `inner` a byte index into a string value as parsed (a bad cell in a row,
// a character the code page lacks).
struct FormFault {
  static constexpr size_t kWholeValue = static_cast<size_t>(-1);
  std::string pointer;
  std::string key;
  std::string what;
  size_t inner = kWholeValue;
};

// Raises the fault; the import catches it at its top and reports it.
[[noreturn]] void form_fault(std::string pointer, std::string key, std::string what,
                             size_t inner = FormFault::kWholeValue);

// The member `key` of `object`, or null when it has none or is no object.
const TextForm* form_find(const TextForm& object, const char* key);
// The member `key` of `object` at `pointer`; a fault when it is missing or
// the value is not an object.
const TextForm& form_member(const TextForm& object, const std::string& pointer, const char* key);
// A fault naming the first member that is not one of `known`.
void form_only_known(const TextForm& object, const std::string& pointer, std::span<const char* const> known);
inline void form_only_known(const TextForm& object, const std::string& pointer,
                            std::initializer_list<const char*> known) {
  form_only_known(object, pointer, std::span<const char* const>(known.begin(), known.size()));
}
// True when `value` is a whole number in lo..hi (no fault either way).
bool whole_in(const TextForm& value, int64_t lo, int64_t hi);
// The whole number at `key`, which must lie in lo..hi.
int64_t form_whole(const TextForm& object, const std::string& pointer, const char* key, int64_t lo, int64_t hi);
// The same for an element of an array.
int64_t form_whole_at(const TextForm& array, const std::string& pointer, size_t index, int64_t lo, int64_t hi);
// How the text being read writes its texts (byte_text.h): set from its
// version before any text of it is read.
extern TextCoding form_text_coding;

// The bytes a text value stands for, in form_text_coding.
std::string form_bytes(const TextForm& value, const std::string& pointer, const std::string& key);
// Raw bytes written as hex at `key`, exactly `count` of them; absent = zeros.
void form_hex_bytes(const TextForm& object, const std::string& pointer, const char* key, uint8_t* out,
                    size_t count);
// Writes `count` bytes as hex at `key`, only when one of them is not zero.
void put_hex_bytes(TextForm& object, const char* key, const uint8_t* bytes, size_t count);

// A stored text field as text: a string, or where its stored bytes carry
// more than the text (leftovers past the length, or a length above the
// capacity) an object with "text" and "padding" (hex) and "length".
TextForm text_field_form(const uint8_t* chars, int capacity, uint8_t length);
void read_text_field(const TextForm& value, const std::string& pointer, const std::string& key, uint8_t* chars,
                     int capacity, uint8_t& length);

template <int N>
TextForm text_form_of(const TextField<N>& field) {
  return text_field_form(field.chars.data(), N, field.length);
}
template <int N>
void read_text_form(const TextForm& object, const std::string& pointer, const char* key, TextField<N>& field) {
  read_text_field(form_member(object, pointer, key), pointer, key, field.chars.data(), N, field.length);
}

// A JSON pointer one step down.
std::string pointer_to(const std::string& pointer, std::string_view key);
std::string pointer_to(const std::string& pointer, size_t index);
// How a pointer reads to an author: "/boards/3/actors/12" is "BOARD 3: actor 12".
std::string label_of_pointer(std::string_view pointer);
