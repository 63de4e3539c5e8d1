/*
 * Turns bytes into text and back in two ways: as plain hex, and as JSON strings in which each
 * character stands for one byte. The string pair is not a direct inverse: append_quoted_bytes
 * writes ASCII with escapes, while raw_bytes_of_utf8 takes what a JSON parser has made of it,
 * where the escapes have become UTF-8. The readers that return false may leave their output partly
 * filled.
 */
#include "export/byte_text.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

std::string hex_of(const uint8_t* bytes, size_t count) {
  std::string hex(count * 2, '0');
  for (size_t i = 0; i < count; ++i) {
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

bool bytes_of_hex(std::string_view hex, std::vector<uint8_t>& bytes) {
  if (hex.size() % 2 != 0) return false;
  // An empty text succeeds and gives no bytes.
  bytes.resize(hex.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    int high = hex_digit_value(hex[2 * i]);
    int low = hex_digit_value(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

void append_quoted_bytes(std::string& out, std::string_view raw) {
  out += '"';
  for (char c : raw) {
    auto byte = static_cast<uint8_t>(c);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte <= 0x7E) {
      out += c;
    } else {
      out += "\\u00";
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0x0F];
    }
  }
  out += '"';
}

std::string quoted_bytes(std::string_view raw) {
  std::string out;
  append_quoted_bytes(out, raw);
  return out;
}

bool raw_bytes_of_utf8(std::string_view utf8, std::string& raw) {
  raw.clear();
  raw.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    auto lead = static_cast<uint8_t>(utf8[i]);
    if (lead < 0x80) {
      raw += static_cast<char>(lead);
      continue;
    }
    // Only the two-byte forms C2 80..C3 BF stand for a byte (U+0080..U+00FF);
    // the parser has already refused anything that is not UTF-8.
    if ((lead != 0xC2 && lead != 0xC3) || i + 1 >= utf8.size()) return false;
    auto next = static_cast<uint8_t>(utf8[++i]);
    // The lead byte gives the top two bits: C3 A9 is 3 << 6 | 0x29, byte 0xE9.
    raw += static_cast<char>((lead & 0x03) << 6 | (next & 0x3F));
  }
  return true;
}
