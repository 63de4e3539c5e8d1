// Sections: hex; the code page; quoting; reading back.
#include "export/byte_text.h"

#include <algorithm>
#include <array>

#include "platform/code_page.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

// ---- hex ----------------------------------------------------------------------------

std::string hex_of(const uint8_t* bytes, size_t count) {
  std::string hex(count * 2, '0');
  for (size_t i = 0; i < count; ++i) {
    // The high four bits go first, so 0x1F becomes "1F", the order bytes_of_hex reads back.
    hex[2 * i] = kHexDigits[bytes[i] >> 4];
    hex[2 * i + 1] = kHexDigits[bytes[i] & 0x0F];
  }
  return hex;
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// An empty text succeeds and gives no bytes. An odd length leaves `bytes` untouched, but a bad
// digit is found only after the resize, so on that failure `bytes` holds the pairs read so far and
// must not be used.
bool bytes_of_hex(std::string_view hex, std::vector<uint8_t>& bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes.resize(hex.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    int high = hex_digit_value(hex[2 * i]);
    int low = hex_digit_value(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

// ---- the code page ----------------------------------------------------------------------

namespace {

bool is_control_byte(uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// Writes one to three bytes, so `c` must not lie above U+FFFF. For U+00E9 the top bits give 0xC0 |
// 3 = 0xC3 and the low six give 0x80 | 0x29 = 0xA9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character at `i` of valid UTF-8 (the parser has refused anything
// else), and its length.
char32_t decode_utf8(std::string_view utf8, size_t i, size_t& length) {
  // A position past the end reads as 0, so a character cut short never reads outside the view.
  auto byte = [&](size_t k) { return static_cast<uint8_t>(i + k < utf8.size() ? utf8[i + k] : 0); };
  uint8_t lead = byte(0);
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // The shift leaves just the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
  // for four.
  char32_t c = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) c = c << 6 | (byte(k) & 0x3F);
  return c;
}

}  // namespace

// ---- quoting ---------------------------------------------------------------------------

namespace {

// What each byte is written as inside a string literal, worked out once.
struct QuotedByte {
  char text[6];
  uint8_t length;
};

std::array<QuotedByte, 256> make_quoted_bytes() {
  std::array<QuotedByte, 256> table{};
  for (int i = 0; i < 256; ++i) {
    auto byte = static_cast<uint8_t>(i);
    std::string text;
    if (byte == '"' || byte == '\\') {
      text = {'\\', static_cast<char>(byte)};
    } else if (is_control_byte(byte)) {
      text = {'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]};
    } else {
      append_utf8(text, code_page_character(byte));
    }
    // Nothing checks the size here: a longer way of writing a byte needs a larger `text` first.
    std::copy(text.begin(), text.end(), table[i].text);
    table[i].length = static_cast<uint8_t>(text.size());
  }
  return table;
}

}  // namespace

void append_quoted_bytes(std::string& out, std::string_view raw) {
  // Built on the first call and shared by later ones; the language makes this initialization
  // happen once even when threads arrive together.
  static const std::array<QuotedByte, 256> kQuoted = make_quoted_bytes();
  out += '"';
  size_t plain = 0;  // the start of a run that stands as it is
  for (size_t i = 0; i < raw.size(); ++i) {
    auto byte = static_cast<uint8_t>(raw[i]);
    // Plain ASCII is passed over and copied a run at a time. For a"b the quote at 1 first appends
    // the run "a", then its escape, and `plain` becomes 2; the append after the loop adds "b".
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') continue;
    out.append(raw.data() + plain, i - plain);
    out.append(kQuoted[byte].text, kQuoted[byte].length);
    plain = i + 1;
  }
  out.append(raw.data() + plain, raw.size() - plain);
  out += '"';
}

std::string quoted_bytes(std::string_view raw) {
  std::string out;
  append_quoted_bytes(out, raw);
  return out;
}

// ---- reading back ------------------------------------------------------------------------

bool raw_bytes_of_utf8(std::string_view utf8, std::string& raw, TextCoding coding, size_t& bad) {
  // Stored bytes need not be UTF-8, so they are copied before anything tries to decode them.
  if (coding == TextCoding::kStoredBytes) {
    raw.assign(utf8);
    return true;
  }
  // Most texts are plain ASCII, each character its own byte.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; })) {
    raw.assign(utf8);
    return true;
  }
  raw.clear();
  // Each character takes at least one byte of UTF-8 and gives one raw byte, so this is always room
  // enough.
  raw.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t length = 1;
    char32_t c = decode_utf8(utf8, i, length);
    int byte = -1;
    // U+00E9 is byte 0xE9 when coded by number, while in the code page's coding it has to be
    // looked up.
    if (c < 0x80 || (coding == TextCoding::kByteNumbers && c <= 0xFF)) {
      byte = static_cast<int>(c);
    } else if (coding == TextCoding::kCodePage) {
      byte = code_page_byte(c);
    }
    if (byte < 0) {
      // Set on this path alone; form_bytes cuts the refused character out of the text from here
      // for its message.
      bad = i;
      return false;
    }
    raw += static_cast<char>(byte);
    i += length;
  }
  return true;
}
