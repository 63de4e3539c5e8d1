// Sections: positions; reading the text.
#include "export/json_position.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include <nlohmann/json.hpp>

#include "export/byte_text.h"
#include "export/json_scanner.h"

// ---- positions -------------------------------------------------------------------

std::vector<std::string> split_pointer(std::string_view pointer) {
  // Here `at` stands on the slash before a token: in "/boards/3" it goes 0, 7, 9, giving "boards"
  // and "3". An empty pointer, which names the whole text, gives no tokens.
  std::vector<std::string> parts;
  size_t at = 0;
  while (at < pointer.size()) {
    size_t next = pointer.find('/', at + 1);
    if (next == std::string_view::npos) next = pointer.size();
    parts.emplace_back(pointer.substr(at + 1, next - at - 1));
    at = next;
  }
  return parts;
}

TextPosition position_of_offset(std::string_view text, size_t offset) {
  TextPosition position;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++position.line;
      position.column = 1;
    } else {
      ++position.column;
    }
  }
  return position;
}

namespace {

// The value of the four hex digits at `at`, or -1.
long hex4(std::string_view text, size_t at) {
  if (at + 4 > text.size()) return -1;
  long value = 0;
  for (size_t k = 0; k < 4; ++k) {
    char c = text[at + k];
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return -1;
    value = value << 4 | digit;
  }
  return value;
}

// How many bytes of the parsed string the escape at `at` (its backslash)
// gives, and how long it is in the text.
void escape_size(std::string_view text, size_t at, size_t& parsed, size_t& written) {
  parsed = 1;
  written = 2;
  if (at + 1 >= text.size() || text[at + 1] != 'u') return;
  long c = hex4(text, at + 2);
  written = 6;
  if (c >= 0xD800 && c <= 0xDBFF && at + 7 < text.size() && text[at + 6] == '\\' && text[at + 7] == 'u') {
    parsed = 4;  // a surrogate pair: one character above U+FFFF
    written = 12;
  } else {
    parsed = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
  }
}

}  // namespace

size_t literal_offset(std::string_view text, size_t literal, size_t index) {
  size_t at = literal + 1;
  size_t parsed = 0;
  while (parsed < index && at < text.size() && text[at] != '"') {
    if (text[at] == '\\') {
      size_t gives = 1, written = 2;
      escape_size(text, at, gives, written);
      parsed += gives;
      at += written;
    } else {
      ++parsed;
      ++at;
    }
  }
  return at - literal;
}

// ---- reading the text ------------------------------------------------------------------

namespace {

using Json = nlohmann::json;

// Empties a form from its leaves up before it is freed: freeing a full one
// moves every value it holds onto a list first, which for a board's
// thousands of values costs more than the freeing. The reader's depth limit
// keeps the recursion shallow.
void dismantle(TextForm& form) {
  if (form.is_array()) {
    auto& items = *form.get_ptr<TextForm::array_t*>();
    for (TextForm& item : items) dismantle(item);
    items.clear();
  } else if (form.is_object()) {
    auto& members = *form.get_ptr<TextForm::object_t*>();
    for (auto& member : members) dismantle(member.second);
    members.clear();
  }
}

// The last token the parser read, short enough for a message.
std::string token_for_message(const std::string& token) {
  constexpr size_t kShown = 24;
  return token.size() <= kShown ? token : token.substr(0, kShown) + "...";
}

// Follows the parse event by event, keeping the pointer of the value being
// read; builds the form when asked, and notes where the value at a target
// pointer begins. Every guard ends the parse with a fault that says where.
class Reader {
 public:
  Reader(std::string_view text, const JsonReadOptions& options) : text_(text), options_(options) {
    if (options.seek) target_ = split_pointer(options.target);
  }

  size_t read = 0;          // bytes the parser has taken
  size_t found = 0;         // where the target (or its nearest holder) begins
  size_t found_depth = 0;   // how much of the target that was
  TextForm root;
  SyntaxFault fault;
  bool failed = false;

  bool null() { return scalar(TextForm(nullptr)); }
  bool boolean(bool value) { return scalar(TextForm(value)); }
  bool number_integer(Json::number_integer_t value) { return scalar(TextForm(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return scalar(TextForm(value)); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return scalar(TextForm(value)); }
  bool string(Json::string_t& value) { return scalar(TextForm(std::move(value))); }
  bool binary(Json::binary_t&) { return scalar(TextForm(nullptr)); }
  bool start_object(std::size_t) { return open(TextForm::object()); }
  bool start_array(std::size_t) { return open(TextForm::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(Json::string_t& name) {
    Frame& frame = frames_.back();
    size_t start = value_start();
    if (frame.members != nullptr) {
      const auto& members = *frame.members;
      // The names are gone through only when one like this one was given.
      uint64_t mark = uint64_t{1} << (name_mark(name) & 63);
      bool like = (frame.names_seen & mark) != 0;
      frame.names_seen |= mark;
      if (like && std::any_of(members.begin(), members.end(), [&name](const auto& member) { return member.first == name; })) {
        return stop(start, pointer_of(frames_.size() - 1), quoted_bytes(name) + " is given twice");
      }
      if (members.size() >= kMaxJsonMembers) {
        return stop(start, pointer_of(frames_.size() - 1),
                    "more than " + std::to_string(kMaxJsonMembers) + " fields in one object");
      }
    }
    frame.key = std::move(name);
    last_end_ = read;
    return true;
  }
  void at(size_t offset) { read = offset; }
  bool syntax_fault(size_t offset, std::string what) { return stop(offset, pointer_of(frames_.size()), std::move(what)); }
  bool ended_early(size_t offset) {
    return stop(offset > 0 ? offset - 1 : 0, pointer_of(frames_.size()), "the text ends early: the file is cut short");
  }
  // The one fault not about the text's shape: a number beyond what a double
  // holds, named by the number itself.
  bool number_too_large(size_t offset, const std::string& number) {
    return stop(offset, pointer_of(frames_.size()), token_for_message(number) + " is too large a number");
  }

 private:
  // What an open list or object holds so far: the root's own members, or
  // the scratch of its depth; null when nothing is built.
  struct Frame {
    TextForm::array_t* items = nullptr;
    TextForm::object_t* members = nullptr;
    bool array = false;
    uint64_t names_seen = 0;  // a bit for each name_mark of the names given
    size_t index = 0;
    std::string key;
    std::string part() const { return array ? std::to_string(index) : key; }
  };

  // A number that tells most of an object's names apart.
  static size_t name_mark(const std::string& name) {
    return name.empty() ? 0 : name.size() * 31 + static_cast<uint8_t>(name.front()) * 7 + static_cast<uint8_t>(name.back());
  }

  bool stop(size_t offset, std::string pointer, std::string what) {
    failed = true;
    fault = {offset, std::move(pointer), std::move(what)};
    return false;
  }

  // Where the value beginning now sits: after the separators since the last event.
  size_t value_start() const {
    size_t start = last_end_;
    while (start < text_.size() && (text_[start] == ' ' || text_[start] == '\t' || text_[start] == '\n' ||
                                    text_[start] == '\r' || text_[start] == ':' || text_[start] == ',')) {
      ++start;
    }
    return start;
  }

  // The pointer of the first `depth` frames, up to an object's first key.
  std::string pointer_of(size_t depth) const {
    std::string pointer;
    for (size_t i = 0; i < depth && i < frames_.size(); ++i) {
      const Frame& frame = frames_[i];
      if (!frame.array && frame.key.empty()) break;
      pointer += "/" + frame.part();
    }
    return pointer;
  }

  void note_target(size_t start) {
    size_t depth = frames_.size();
    if (!options_.seek || depth > target_.size()) return;
    for (size_t i = 0; i < depth; ++i) {
      if (frames_[i].part() != target_[i]) return;
    }
    if (depth >= found_depth) {
      found = start;
      found_depth = depth;
    }
  }

  // Puts a value where the parse stands.
  void place(TextForm&& value) {
    if (!options_.build) return;
    Frame& holder = frames_.back();
    if (holder.items != nullptr) holder.items->push_back(std::move(value));
    // The key was checked to be new when it was read: added without a search.
    if (holder.members != nullptr) holder.members->emplace_back(holder.key, std::move(value));
  }

  bool begin(bool object) {
    size_t start = value_start();
    note_target(start);
    if (frames_.empty() && !object) return stop(start, "", "the text must be one JSON object, the world");
    return true;
  }

  void next_element() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
    last_end_ = read;
  }

  bool scalar(TextForm&& value) {
    if (!begin(false)) return false;
    place(std::move(value));
    next_element();
    return true;
  }

  bool open(TextForm&& value) {
    bool array = value.is_array();
    if (!begin(!array)) return false;
    if (frames_.size() >= kMaxJsonDepth) {
      // Named by where it starts to go deeper than any world's text does.
      constexpr size_t kNamedDepth = 3;
      return stop(read > 0 ? read - 1 : 0, pointer_of(kNamedDepth),
                  "nested more than " + std::to_string(kMaxJsonDepth) + " deep");
    }
    Frame frame{nullptr, nullptr, array, 0, 0, {}};
    if (options_.build) {
      // The root is built where it stands, so that the sink sees its
      // members; what lies deeper gathers in the scratch of its depth and
      // is put together at its close.
      if (frames_.empty()) {
        root = std::move(value);
        frame.members = root.get_ptr<TextForm::object_t*>();
      } else if (array) {
        frame.items = &scratch_[frames_.size()].items;
      } else {
        frame.members = &scratch_[frames_.size()].members;
      }
    }
    frames_.push_back(std::move(frame));
    last_end_ = read;
    return true;
  }

  // The list or object just closed, from the scratch of its depth: made at
  // its size at once, instead of growing element by element.
  TextForm gathered(const Frame& frame) {
    // A very long list is taken over whole rather than copied, so that it is
    // not held twice; the scratch of its depth starts again empty.
    constexpr size_t kLongList = 4096;
    if (frame.items != nullptr && frame.items->size() > kLongList) return TextForm(std::move(*frame.items));
    TextForm value = frame.array ? TextForm::array() : TextForm::object();
    if (frame.items != nullptr) {
      auto& items = *value.get_ptr<TextForm::array_t*>();
      items.reserve(frame.items->size());
      std::move(frame.items->begin(), frame.items->end(), std::back_inserter(items));
      frame.items->clear();
    } else {
      auto& members = *value.get_ptr<TextForm::object_t*>();
      members.reserve(frame.members->size());
      for (auto& member : *frame.members) members.emplace_back(member.first, std::move(member.second));
      frame.members->clear();
    }
    return value;
  }

  // True when the element just completed belongs to the streamed list and
  // the sink took it.
  bool handed_over(TextForm& element) {
    if (!options_.sink || frames_.size() != 2 || frames_[0].key != options_.streamed_list) return false;
    if (!frames_[1].array || !options_.sink(root, frames_[1].index, element)) return false;
    dismantle(element);
    return true;
  }

  bool close() {
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    if (!frames_.empty() && options_.build) {
      TextForm value = gathered(frame);
      if (!handed_over(value)) place(std::move(value));
    }
    next_element();
    return true;
  }

  std::string_view text_;
  const JsonReadOptions& options_;
  std::vector<std::string> target_;
  std::vector<Frame> frames_;
  struct Scratch {
    TextForm::array_t items;
    TextForm::object_t members;
  };
  std::array<Scratch, kMaxJsonDepth> scratch_;
  // Bytes read as of the last event. After a number this may include the one character that ended
  // it, which does no harm as begin_value skips separators anyway.
  size_t last_end_ = 0;
};

Reader run_reader(std::string_view text, const JsonReadOptions& options) {
  Reader reader(text, options);
  scan_json(JsonSource{text, {}}, reader);
  return reader;
}

}  // namespace

JsonRead read_json_pieces(const std::function<size_t(char*, size_t)>& source, const JsonReadOptions& options) {
  Reader reader("", options);
  scan_json(JsonSource{{}, source}, reader);
  return {std::move(reader.root), reader.failed, std::move(reader.fault)};
}

JsonRead read_json(std::string_view text, const JsonReadOptions& options) {
  Reader reader = run_reader(text, options);
  return {std::move(reader.root), reader.failed, std::move(reader.fault)};
}

size_t offset_of_value(std::string_view text, std::string_view pointer) {
  JsonReadOptions options;
  options.build = false;
  options.seek = true;
  options.target = std::string(pointer);
  return run_reader(text, options).found;
}

SyntaxFault syntax_fault(std::string_view text) {
  JsonReadOptions options;
  options.build = false;
  Reader reader = run_reader(text, options);
  if (!reader.failed) return {0, "", "is not JSON"};
  return reader.fault;
}
