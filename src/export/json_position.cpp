// Sections: positions; walking the text.
#include "export/json_position.h"

#include <iterator>
#include <vector>

#include <nlohmann/json.hpp>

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

// ---- walking the text -------------------------------------------------------------------

namespace {

// A character iterator that tells how far the parser has read.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // The count lives outside the iterator because the parser works on its own copies; each copy
  // reports through the same pointer.
  CountingIterator(const char* at, const char* base, size_t* read) : at_(at), base_(base), read_(read) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    *read_ = static_cast<size_t>(at_ - base_);
    return *this;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  const char* base_;
  size_t* read_;
};

using Json = nlohmann::json;

// Follows the parse event by event, keeping the pointer of the value being
// read, and notes where the value at the target begins.
class Walker {
 public:
  Walker(std::string_view text, std::string_view target) : text_(text), target_(split_pointer(target)) {}

  size_t read = 0;          // bytes the parser has taken
  size_t found = 0;         // where the target (or its nearest holder) begins
  size_t found_depth = 0;   // how much of the target that was
  bool failed = false;
  SyntaxFault fault;

  bool null() { return scalar(); }
  bool boolean(bool) { return scalar(); }
  bool number_integer(Json::number_integer_t) { return scalar(); }
  bool number_unsigned(Json::number_unsigned_t) { return scalar(); }
  bool number_float(Json::number_float_t, const Json::string_t&) { return scalar(); }
  bool string(Json::string_t&) { return scalar(); }
  bool binary(Json::binary_t&) { return scalar(); }
  bool start_object(std::size_t) { return open(false); }
  bool start_array(std::size_t) { return open(true); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(Json::string_t& name) {
    // The name stays in the frame until the next member, so values nested deeper still see it as
    // part of their path.
    frames_.back().key = name;
    last_end_ = read;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    failed = true;
    // The count is one past the last byte taken, so the byte before it is where the parser
    // stopped.
    fault.offset = read > 0 ? read - 1 : 0;
    fault.pointer = current_pointer();
    std::string what = error.what();
    size_t column = what.find("column ");
    size_t colon = column == std::string::npos ? std::string::npos : what.find(": ", column);
    if (read >= text_.size()) {
      fault.what = "the text ends early: the file is cut short";
    } else {
      fault.what = colon == std::string::npos ? what : what.substr(colon + 2);
    }
    return false;
  }

 private:
  // One open object or array: the step of the path leading to the value now being read inside it.
  struct Frame {
    bool array = false;
    size_t index = 0;
    std::string key;
    std::string part() const { return array ? std::to_string(index) : key; }
  };

  // The value beginning now sits after the separators since the last event.
  void begin_value() {
    // An event arrives after its value has been read, so the start has to be found from the end of
    // the previous event.
    size_t start = last_end_;
    while (start < text_.size() && (text_[start] == ' ' || text_[start] == '\t' || text_[start] == '\n' ||
                                    text_[start] == '\r' || text_[start] == ':' || text_[start] == ',')) {
      ++start;
    }
    size_t depth = frames_.size();
    if (depth > target_.size()) return;
    for (size_t i = 0; i < depth; ++i) {
      if (frames_[i].part() != target_[i]) return;
    }
    // Depth 0 is the root, which matches any target. For target "/a/1" in {"a":[5]}, the root sets
    // 0, the array sets 5, and element 0 does not match, so the array stays the answer. The equals
    // sign lets a later member of the same name replace an earlier one.
    if (depth >= found_depth) {
      found = start;
      found_depth = depth;
    }
  }
  void next_element() {
    // Only arrays count; an object's next step comes from its next key.
    if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
    last_end_ = read;
  }
  bool scalar() {
    // The order matters: the place is compared while the array index is still that of this value,
    // and only then moves on.
    begin_value();
    next_element();
    return true;
  }
  bool open(bool array) {
    // The container is compared before its frame is pushed, since its own place is described by
    // the frames around it.
    begin_value();
    frames_.push_back(Frame{array, 0, {}});
    last_end_ = read;
    return true;
  }
  bool close() {
    // With the frame gone, the container counts as one finished element of its parent.
    frames_.pop_back();
    next_element();
    return true;
  }
  std::string current_pointer() const {
    std::string pointer;
    for (const Frame& frame : frames_) {
      // An object with no member name read yet adds no step, so the fault is placed on the object
      // itself.
      if (!frame.array && frame.key.empty()) break;
      pointer += "/" + frame.part();
    }
    return pointer;
  }

  std::string_view text_;
  std::vector<std::string> target_;
  std::vector<Frame> frames_;
  // Bytes read as of the last event. After a number this may include the one character that ended
  // it, which does no harm as begin_value skips separators anyway.
  size_t last_end_ = 0;
};

// The iterators point into walker.read, so they must not outlive this call. The parse result is
// not needed: a failure is kept in the walker, along with what was found before it.
Walker walk(std::string_view text, std::string_view target) {
  Walker walker(text, target);
  CountingIterator first(text.data(), text.data(), &walker.read);
  CountingIterator last(text.data() + text.size(), text.data(), &walker.read);
  Json::sax_parse(first, last, &walker);
  return walker;
}

}  // namespace

size_t offset_of_value(std::string_view text, std::string_view pointer) { return walk(text, pointer).found; }

SyntaxFault syntax_fault(std::string_view text) {
  Walker walker = walk(text, "");
  // A text that parses still gets a fault, at offset 0 with general words, so a result here does
  // not by itself show that the text is bad.
  if (!walker.failed) return {0, "", "is not JSON"};
  return walker.fault;
}
