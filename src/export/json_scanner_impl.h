#pragma once
// The parser of json_scanner.h. Recursive descent: the handler ends any
// nesting deeper than its limit, so the recursion stays shallow.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace json_scanner_detail {

// The characters in hand, refilled from the source as they run out.
class Cursor {
 public:
  explicit Cursor(const JsonSource& source) : source_(source) {
    if (source.refill) {
      buffer_.resize(1 << 16);
      at_ = end_ = buffer_.data();
    } else {
      at_ = source.whole.data();
      end_ = at_ + source.whole.size();
      start_ = at_;
    }
  }
  // The next character, or -1 at the end of the text.
  int peek() {
    if (at_ == end_ && !refill()) return -1;
    return static_cast<uint8_t>(*at_);
  }
  void skip() { ++at_; }
  size_t offset() const { return base_ + static_cast<size_t>(at_ - start_); }
  // The characters in hand from here on (at least one after a peek).
  const char* here() const { return at_; }
  const char* end() const { return end_; }
  void advance_to(const char* at) { at_ = at; }

 private:
  bool refill() {
    if (!source_.refill) return false;
    base_ += static_cast<size_t>(end_ - start_);
    size_t got = source_.refill(buffer_.data(), buffer_.size());
    start_ = at_ = buffer_.data();
    end_ = at_ + got;
    return got > 0;
  }
  const JsonSource& source_;
  std::vector<char> buffer_;
  const char* at_ = nullptr;
  const char* end_ = nullptr;
  const char* start_ = nullptr;
  size_t base_ = 0;
};

// A character for a message: itself when printable, else its number.
inline std::string shown_character(int c) {
  if (c >= 0x21 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string("byte 0x") + kDigits[(c >> 4) & 15] + kDigits[c & 15];
}

template <typename Handler>
class Scanner {
 public:
  Scanner(const JsonSource& source, Handler& handler) : cursor_(source), handler_(handler) {}

  bool run() {
    if (!value()) return false;
    int c = next_token();
    if (c < 0) return true;
    return fault("the text goes on after the end of the world's object");
  }

 private:
  bool fault(const std::string& what) {
    if (cursor_.peek() < 0) return handler_.ended_early(cursor_.offset());
    return handler_.syntax_fault(cursor_.offset(), "syntax error: " + what);
  }

  static bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

  // Skips white space; the next character, or -1 at the end. A laid-out
  // text is a third indentation: the characters in hand are gone through
  // at once.
  int next_token() {
    while (true) {
      if (cursor_.peek() < 0) return -1;
      const char* at = cursor_.here();
      const char* end = cursor_.end();
      while (at < end && is_space(*at)) ++at;
      cursor_.advance_to(at);
      if (at < end) return static_cast<uint8_t>(*at);
    }
  }

  bool value() {
    int c = next_token();
    switch (c) {
      case '{': return object();
      case '[': return array();
      case '"': {
        std::string text;
        if (!string(text)) return false;
        handler_.at(cursor_.offset());
        return handler_.string(text);
      }
      case 't':
        if (!literal("true")) return false;
        handler_.at(cursor_.offset());
        return handler_.boolean(true);
      case 'f':
        if (!literal("false")) return false;
        handler_.at(cursor_.offset());
        return handler_.boolean(false);
      case 'n':
        if (!literal("null")) return false;
        handler_.at(cursor_.offset());
        return handler_.null();
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return number();
        if (c < 0) return handler_.ended_early(cursor_.offset());
        return fault("a value was expected, not " + shown_character(c));
    }
  }

  bool literal(std::string_view word) {
    for (char expected : word) {
      if (cursor_.peek() != static_cast<uint8_t>(expected)) {
        return fault("not a value (true, false, null, a number, a text, a list or an object)");
      }
      cursor_.skip();
    }
    return true;
  }

  // Takes the character in hand (an opening or closing bracket) and tells
  // the handler where the parse stands.
  void take_bracket() {
    cursor_.skip();
    handler_.at(cursor_.offset());
  }

  bool object() {
    take_bracket();
    if (!handler_.start_object(static_cast<size_t>(-1))) return false;
    int c = next_token();
    while (c != '}') {
      if (c != '"') {
        return fault("a field name in quotes was expected, not " + (c < 0 ? std::string("the end") : shown_character(c)));
      }
      std::string name;
      if (!string(name)) return false;
      handler_.at(cursor_.offset());
      if (!handler_.key(name)) return false;
      if (next_token() != ':') return fault("':' was expected after the field name");
      cursor_.skip();
      if (!value()) return false;
      c = next_token();
      if (c == '}') break;
      if (c != ',') return fault("',' or '}' was expected after a field");
      cursor_.skip();
      c = next_token();
      if (c == '}') return fault("a field name in quotes was expected after ',', not '}'");
    }
    take_bracket();
    return handler_.end_object();
  }

  bool array() {
    take_bracket();
    if (!handler_.start_array(static_cast<size_t>(-1))) return false;
    if (next_token() != ']') {
      while (true) {
        if (!value()) return false;
        int c = next_token();
        if (c == ']') break;
        if (c != ',') return fault("',' or ']' was expected after an element");
        cursor_.skip();
      }
    }
    take_bracket();
    return handler_.end_array();
  }

  // ---- strings

  static int hex_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Four hex digits after "\u"; -1 when they are not.
  long four_hex() {
    long value = 0;
    for (int k = 0; k < 4; ++k) {
      int digit = hex_value(cursor_.peek());
      if (digit < 0) return -1;
      value = value << 4 | digit;
      cursor_.skip();
    }
    return value;
  }

  static void append_utf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  bool escape(std::string& out) {
    cursor_.skip();  // the backslash
    int c = cursor_.peek();
    const char* simple = "\"\"\\\\//b\bf\fn\nr\rt\t";
    for (const char* pair = simple; *pair; pair += 2) {
      if (c == static_cast<uint8_t>(pair[0])) {
        out += pair[1];
        cursor_.skip();
        return true;
      }
    }
    if (c != 'u') {
      bool printable = c >= 0x21 && c < 0x7F;
      return fault(printable ? "\\" + std::string(1, static_cast<char>(c)) + " is not an escape"
                             : "\\ before " + shown_character(c) + " is not an escape");
    }
    cursor_.skip();
    long first = four_hex();
    if (first < 0) return fault("\\u needs four hex digits");
    uint32_t character = static_cast<uint32_t>(first);
    if (first >= 0xDC00 && first <= 0xDFFF) return fault("a \\u escape holds half a character");
    if (first >= 0xD800 && first <= 0xDBFF) {
      if (cursor_.peek() != '\\') return fault("a \\u escape holds half a character");
      cursor_.skip();
      if (cursor_.peek() != 'u') return fault("a \\u escape holds half a character");
      cursor_.skip();
      long second = four_hex();
      if (second < 0xDC00 || second > 0xDFFF) return fault("a \\u escape holds half a character");
      character = 0x10000 + ((static_cast<uint32_t>(first) - 0xD800) << 10) + (static_cast<uint32_t>(second) - 0xDC00);
    }
    append_utf8(out, character);
    return true;
  }

  // One UTF-8 character of two to four bytes, checked as nlohmann checks it.
  bool multibyte(std::string& out) {
    int lead = cursor_.peek();
    int length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0) return fault("the text is not UTF-8");
    out += static_cast<char>(lead);
    cursor_.skip();
    for (int k = 1; k < length; ++k) {
      int c = cursor_.peek();
      int low = 0x80, high = 0xBF;
      if (k == 1 && lead == 0xE0) low = 0xA0;
      if (k == 1 && lead == 0xED) high = 0x9F;
      if (k == 1 && lead == 0xF0) low = 0x90;
      if (k == 1 && lead == 0xF4) high = 0x8F;
      if (c < low || c > high) return fault("the text is not UTF-8");
      out += static_cast<char>(c);
      cursor_.skip();
    }
    return true;
  }

  static bool is_plain(uint8_t c) { return c != '"' && c != '\\' && c >= 0x20 && c < 0x80; }

  // Where the run of plain characters (no quote, backslash, control
  // character or byte of a longer character) from `at` ends. The texts of a
  // world are most of its text form: they are gone through eight bytes at a
  // time.
  static const char* plain_run_end(const char* at, const char* end) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    while (end - at >= 8) {
      uint64_t word;
      std::memcpy(&word, at, sizeof word);
      // Some high bit of `special` is set exactly when one of the eight
      // bytes is 0x80 or above, below 0x20, a quote or a backslash: each
      // test is exact for bytes below 0x80 up to the first byte it finds (a
      // borrow runs on only from such a byte), and `word` itself has the
      // high bit of the bytes above. The bytes are then gone through one by
      // one to find which.
      uint64_t below_space = (word - kOnes * 0x20) & ~word;
      uint64_t quote = word ^ (kOnes * '"');
      uint64_t backslash = word ^ (kOnes * '\\');
      uint64_t special = word | below_space | ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash);
      if ((special & kHighs) != 0) break;
      at += 8;
    }
    while (at < end && is_plain(static_cast<uint8_t>(*at))) ++at;
    return at;
  }

  bool string(std::string& out) {
    cursor_.skip();  // the opening quote
    while (true) {
      if (cursor_.peek() < 0) return handler_.ended_early(cursor_.offset());
      // The plain run in hand, at once.
      const char* from = cursor_.here();
      const char* end = cursor_.end();
      const char* to = plain_run_end(from, end);
      out.append(from, to);
      cursor_.advance_to(to);
      if (to == end) continue;
      auto c = static_cast<uint8_t>(*to);
      if (c == '"') {
        cursor_.skip();
        return true;
      }
      if (c == '\\') {
        if (!escape(out)) return false;
      } else if (c < 0x20) {
        return fault("a control character in a text must be written as an escape (\\u00XX)");
      } else if (!multibyte(out)) {
        return false;
      }
    }
  }

  // ---- numbers

  // A whole number in hand, the most common value of a world's text, read
  // where it stands; false (nothing taken) for any other, which number()
  // reads character by character.
  bool whole_number_in_hand(bool& result) {
    const char* at = cursor_.here();
    const char* end = cursor_.end();
    const char* digits = at + (*at == '-' ? 1 : 0);
    const char* stop = digits;
    while (stop < end && *stop >= '0' && *stop <= '9') ++stop;
    if (stop == end || stop == digits || *stop == '.' || *stop == 'e' || *stop == 'E') return false;
    if (*digits == '0' && stop - digits > 1) return false;
    int64_t negative = 0;
    uint64_t positive = 0;
    bool fits = *at == '-' ? std::from_chars(at, stop, negative).ec == std::errc()
                           : std::from_chars(at, stop, positive).ec == std::errc();
    if (!fits) return false;
    cursor_.advance_to(stop);
    handler_.at(cursor_.offset());
    result = *at == '-' ? handler_.number_integer(negative) : handler_.number_unsigned(positive);
    return true;
  }

  bool number() {
    if (bool result = false; whole_number_in_hand(result)) return result;
    size_t start = cursor_.offset();
    std::string token;
    bool whole = true;
    auto take_digits = [&] {
      size_t before = token.size();
      for (int c = cursor_.peek(); c >= '0' && c <= '9'; c = cursor_.peek()) {
        token += static_cast<char>(c);
        cursor_.skip();
      }
      return token.size() > before;
    };
    if (cursor_.peek() == '-') {
      token += '-';
      cursor_.skip();
    }
    if (cursor_.peek() == '0') {
      token += '0';
      cursor_.skip();
    } else if (!take_digits()) {
      return fault("a digit was expected in a number");
    }
    if (cursor_.peek() == '.') {
      whole = false;
      token += '.';
      cursor_.skip();
      if (!take_digits()) return fault("a digit was expected after the decimal point");
    }
    if (cursor_.peek() == 'e' || cursor_.peek() == 'E') {
      whole = false;
      token += 'e';
      cursor_.skip();
      if (cursor_.peek() == '+' || cursor_.peek() == '-') {
        token += static_cast<char>(cursor_.peek());
        cursor_.skip();
      }
      if (!take_digits()) return fault("a digit was expected in the exponent");
    }
    handler_.at(cursor_.offset());
    const char* first = token.data();
    const char* last = first + token.size();
    if (whole) {
      if (token[0] == '-') {
        int64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc()) return handler_.number_integer(value);
      } else {
        uint64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc()) return handler_.number_unsigned(value);
      }
    }
    // strtod takes a number too small to hold as 0, and one too large as
    // infinity, which no field can use.
    double value = std::strtod(token.c_str(), nullptr);
    if (!std::isfinite(value)) return handler_.number_too_large(start, token);
    return handler_.number_float(value, token);
  }

  Cursor cursor_;
  Handler& handler_;
};

}  // namespace json_scanner_detail

template <typename Handler>
bool scan_json(const JsonSource& source, Handler& handler) {
  json_scanner_detail::Scanner<Handler> scanner(source, handler);
  return scanner.run();
}
