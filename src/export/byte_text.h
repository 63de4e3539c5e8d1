#pragma once
// Bytes as text for the world's text form: hex for raw byte fields, and JSON
// strings whose characters U+0000..U+00FF stand for the bytes 0..255, so any
// title, message or program survives a trip through any JSON tool.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Upper-case hex, two digits a byte, no separators.
std::string hex_of(const uint8_t* bytes, size_t count);
// Reads upper- or lower-case hex; false when the text is not whole bytes of hex.
bool bytes_of_hex(std::string_view hex, std::vector<uint8_t>& bytes);
// The value of one hex digit, or -1.
int hex_digit_value(char c);

// A JSON string literal (quotes included) for raw bytes: printable ASCII as
// it stands, everything else escaped as \u00XX (or \" and \\).
void append_quoted_bytes(std::string& out, std::string_view raw);
std::string quoted_bytes(std::string_view raw);

// Turns a parsed JSON string (UTF-8) back into the bytes its characters
// stand for; false when it holds a character above U+00FF.
bool raw_bytes_of_utf8(std::string_view utf8, std::string& raw);
