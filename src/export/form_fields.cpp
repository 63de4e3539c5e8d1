// Sections: faults and pointers; reading values; text fields.
#include "export/form_fields.h"

#include <algorithm>
#include <cstring>

#include "export/byte_text.h"
#include "export/json_position.h"

// ---- faults and pointers -----------------------------------------------------------

void form_fault(std::string pointer, std::string key, std::string what, size_t inner) {
  // Throws and so does not come back; callers go on to use the value they checked without a return
  // of their own.
  throw FormFault{std::move(pointer), std::move(key), std::move(what), inner};
}

std::string pointer_to(const std::string& pointer, std::string_view key) {
  std::string out = pointer;
  out += '/';
  out += key;
  return out;
}

std::string pointer_to(const std::string& pointer, size_t index) { return pointer_to(pointer, std::to_string(index)); }

namespace {

// The words an array's elements are called by, and whether they count from 1.
struct ArrayWord {
  const char* array;
  const char* element;
  // Added to the index in the pointer to get the number shown: with 1, index 0 of "rows" reads as
  // row 1.
  int first;
};
constexpr ArrayWord kArrayWords[] = {
    {.array = "boards", .element = "BOARD", .first = 0},
    {.array = "actors", .element = "actor", .first = 0},
    {.array = "rows", .element = "row", .first = 1},
    {.array = "program", .element = "program line", .first = 1},
    {.array = "flags", .element = "flag", .first = 1},
    {.array = "keys", .element = "key", .first = 1},
};

// The empty test is needed because all_of is true for an empty string.
bool is_index(const std::string& part) {
  return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string label_of_pointer(std::string_view pointer) {
  std::vector<std::string> parts = split_pointer(pointer);
  std::string label;
  auto add = [&](const std::string& text) { label += (label.empty() ? "" : ": ") + text; };
  for (size_t i = 0; i < parts.size(); ++i) {
    const ArrayWord* word = nullptr;
    for (const ArrayWord& row : kArrayWords) {
      if (parts[i] == row.array) word = &row;
    }
    if (word && i + 1 < parts.size() && is_index(parts[i + 1])) {
      add(std::string(word->element) + " " + std::to_string(std::stol(parts[i + 1].substr(0, 9)) + word->first));
      ++i;
    } else if (is_index(parts[i])) {
      // An element of a list the text form does not have.
      add("item " + std::to_string(std::stol(parts[i].substr(0, 9)) + 1));
    } else {
      // A key is the author's to name: quoted with escapes, and cut short,
      // so the label stays one short line.
      constexpr size_t kLongestKey = 40;
      std::string part = parts[i].size() <= kLongestKey ? parts[i] : parts[i].substr(0, kLongestKey);
      add(quoted_bytes(part) + (part.size() < parts[i].size() ? "..." : ""));
    }
  }
  return label;
}

TextCoding form_text_coding = TextCoding::kCodePage;

// ---- reading values ---------------------------------------------------------------

// The parsed form keeps an object's fields in the order they were written,
// and the readers ask for them mostly in the order the writer wrote them: a
// lookup tries the field after the one last found in the same object before
// going through them all, which a world's thousands of actors would
// otherwise do for each of their fields.
const TextForm* form_find(const TextForm& object, const char* name) {
  thread_local const TextForm* last_object = nullptr;
  // Compared as a view, the lengths first, rather than as a C string.
  const std::string_view key(name);
  thread_local size_t next = 0;
  if (!object.is_object()) return nullptr;
  const auto& fields = object.get_ref<const TextForm::object_t&>();
  if (&object != last_object) next = 0;
  last_object = &object;
  auto field = fields.begin();
  if (next < fields.size() && std::string_view(field[static_cast<std::ptrdiff_t>(next)].first) == key) {
    return &field[static_cast<std::ptrdiff_t>(next++)].second;
  }
  for (next = 0; field != fields.end(); ++field) {
    ++next;
    if (std::string_view(field->first) == key) return &field->second;
  }
  next = 0;
  return nullptr;
}

const TextForm& form_member(const TextForm& object, const std::string& pointer, const char* key) {
  const TextForm* found = form_find(object, key);
  if (found == nullptr) form_fault(pointer, "", std::string("\"") + key + "\" is missing");
  return *found;
}

void form_only_known(const TextForm& object, const std::string& pointer, std::span<const char* const> known) {
  // Most often the fields stand in the listed order: each is first tried
  // against the name after the last one matched.
  auto hint = known.begin();
  for (const auto& item : object.items()) {
    const std::string& key = item.key();
    if (hint != known.end() && std::string_view(key) == *hint) {
      ++hint;
      continue;
    }
    auto listed = std::find_if(known.begin(), known.end(), [&](const char* k) { return std::string_view(key) == k; });
    if (listed == known.end()) form_fault(pointer, key, "unknown field " + quoted_bytes(key));
    hint = listed + 1;
  }
}

// The checks of the readers run for every field of every actor of a world:
// they build their messages only when there is a fault to tell.
bool whole_in(const TextForm& value, int64_t lo, int64_t hi) {
  if (!value.is_number_integer()) return false;
  return value.is_number_unsigned() ? value.get<uint64_t>() <= static_cast<uint64_t>(hi)
                                    : value.get<int64_t>() >= lo && value.get<int64_t>() <= hi;
}

namespace {

[[noreturn]] void whole_fault(const TextForm& value, const std::string& pointer, const std::string& key,
                              const std::string& name, int64_t lo, int64_t hi) {
  std::string range = std::to_string(lo) + ".." + std::to_string(hi);
  std::string subject = name.empty() ? "" : name + " ";
  if (!value.is_number_integer()) form_fault(pointer, key, subject + "must be a whole number " + range);
  form_fault(pointer, key, subject + "must be " + range);
}

}  // namespace

int64_t form_whole(const TextForm& object, const std::string& pointer, const char* key, int64_t lo, int64_t hi) {
  const TextForm& value = form_member(object, pointer, key);
  if (!whole_in(value, lo, hi)) {
    whole_fault(value, pointer, key, std::string("\"") + key + "\"", lo, hi);
  }
  return value.get<int64_t>();
}

int64_t form_whole_at(const TextForm& array, const std::string& pointer, size_t index, int64_t lo, int64_t hi) {
  const TextForm& value = array[index];
  if (!whole_in(value, lo, hi)) {
    whole_fault(value, pointer, std::to_string(index), "", lo, hi);
  }
  return value.get<int64_t>();
}

std::string form_bytes(const TextForm& value, const std::string& pointer, const std::string& key) {
  // An element of a list is named by the label ("program line 3: must be text").
  auto name = [&key] { return key.empty() || is_index(key) ? std::string() : "\"" + key + "\" "; };
  if (!value.is_string()) form_fault(pointer, key, name() + "must be text");
  std::string raw;
  size_t bad = 0;
  const std::string& text = value.get_ref<const std::string&>();
  if (!raw_bytes_of_utf8(text, raw, form_text_coding, bad)) {
    std::string character(text, bad, 1);
    while (bad + character.size() < text.size() && (static_cast<uint8_t>(text[bad + character.size()]) & 0xC0) == 0x80) {
      character += text[bad + character.size()];
    }
    form_fault(pointer, key,
               name() + "holds " + character + ", which the code page lacks (write a byte the game has, or "
                      "\\u00XX for a control byte)",
               bad);
  }
  return raw;
}

void form_hex_bytes(const TextForm& object, const std::string& pointer, const char* key, uint8_t* out,
                    size_t count) {
  std::memset(out, 0, count);
  const TextForm* found = form_find(object, key);
  if (found == nullptr) return;
  std::vector<uint8_t> bytes;
  if (!found->is_string() || !bytes_of_hex(found->get_ref<const std::string&>(), bytes) || bytes.size() != count) {
    form_fault(pointer, key, std::string("\"") + key + "\" must be " + std::to_string(count) + " bytes of hex");
  }
  std::copy(bytes.begin(), bytes.end(), out);
}

void put_hex_bytes(TextForm& object, const char* key, const uint8_t* bytes, size_t count) {
  if (std::any_of(bytes, bytes + count, [](uint8_t b) { return b != 0; })) object[key] = hex_of(bytes, count);
}

// ---- text fields ---------------------------------------------------------------------

TextForm text_field_form(const uint8_t* chars, int capacity, uint8_t length) {
  // The stored length can be larger than the field, so it is capped before any character is read.
  int used = std::min<int>(length, capacity);
  std::string text(reinterpret_cast<const char*>(chars), used);
  // Bytes after the text are looked at because dropping them would change the field on the way
  // back.
  bool leftovers = std::any_of(chars + used, chars + capacity, [](uint8_t b) { return b != 0; });
  // The usual field is a plain string; the object form is used only when a string would lose
  // something. With a capacity of 50 and a stored length of 60, the text is all 50 characters and
  // "length" is 60.
  if (!leftovers && length <= capacity) return text;
  TextForm form = TextForm::object();
  form["text"] = text;
  if (leftovers) form["padding"] = hex_of(chars + used, capacity - used);
  // A length over the capacity means the text fills the field, so "padding" and "length" do not
  // occur together.
  if (length > capacity) form["length"] = length;
  return form;
}

namespace {

// The bytes of a text field past its text, which stand where they were
// stored: the padding ends at the field's end. A text changed by hand to
// a longer one covers the padding's first bytes, as typing it over the old
// text would; a shorter one leaves zeros between it and the padding.
void read_padding(const TextForm& value, const std::string& pointer, uint8_t* chars, int capacity, size_t used) {
  auto found = value.find("padding");
  if (found == value.end()) return;
  std::string what = "\"padding\" must be at most " + std::to_string(capacity) + " bytes of hex";
  std::vector<uint8_t> bytes;
  if (!found->is_string() || !bytes_of_hex(found->get_ref<const std::string&>(), bytes) ||
      bytes.size() > static_cast<size_t>(capacity)) {
    form_fault(pointer, "padding", what);
  }
  size_t rest = static_cast<size_t>(capacity) - used;
  size_t kept = std::min(rest, bytes.size());
  std::copy(bytes.end() - static_cast<std::ptrdiff_t>(kept), bytes.end(), chars + capacity - kept);
}

}  // namespace

void read_text_field(const TextForm& value, const std::string& pointer, const std::string& key, uint8_t* chars,
                     int capacity, uint8_t& length) {
  auto limit = [capacity] { return "must be at most " + std::to_string(capacity) + " characters"; };
  std::memset(chars, 0, capacity);
  if (!value.is_object()) {
    std::string text = form_bytes(value, pointer, key);
    if (text.size() > static_cast<size_t>(capacity)) {
      form_fault(pointer, key, (is_index(key) ? "" : "\"" + key + "\" ") + limit());
    }
    std::memcpy(chars, text.data(), text.size());
    length = static_cast<uint8_t>(text.size());
    return;
  }
  std::string inner = pointer_to(pointer, key);
  form_only_known(value, inner, {"text", "padding", "length"});
  std::string text = form_bytes(form_member(value, inner, "text"), inner, "text");
  if (text.size() > static_cast<size_t>(capacity)) form_fault(inner, "text", "\"text\" " + limit());
  std::memcpy(chars, text.data(), text.size());
  read_padding(value, inner, chars, capacity, text.size());
  length = static_cast<uint8_t>(text.size());
  if (value.contains("length")) {
    if (text.size() != static_cast<size_t>(capacity)) {
      form_fault(inner, "length", "\"length\" needs a \"text\" of all " + std::to_string(capacity) + " characters");
    }
    length = static_cast<uint8_t>(form_whole(value, inner, "length", capacity + 1, 255));
  }
}
