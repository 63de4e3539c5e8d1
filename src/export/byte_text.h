#pragma once
// Bytes as text for the world's text form: hex for raw byte fields, and JSON
// strings that show a text as the game shows it, each byte as the character
// of the code page the terminal draws (platform/code_page.cpp holds the one
// difference), control bytes escaped. Any title, message or program
// survives a trip through any JSON tool, and reads as it will look.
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
// it stands, the bytes 128..255 as their code page characters in UTF-8,
// the control bytes 0..31 and 127 as \u00XX (and \" and \\).
void append_quoted_bytes(std::string& out, std::string_view raw);
std::string quoted_bytes(std::string_view raw);

// How a text form writes its texts: version 1 wrote each byte as the
// character U+0000..U+00FF of its number; version 2 as above; a form built
// in memory (board_form) holds the stored bytes themselves.
enum class TextCoding : uint8_t { kByteNumbers, kCodePage, kStoredBytes };

// Turns a parsed JSON string (UTF-8) back into the bytes its characters
// stand for. In the code page's coding a character below U+0080 is its own
// byte, and the code page's characters for the control bytes are taken for
// them too. False, with `bad` the byte index of the character in `utf8`,
// when a character stands for no byte.
bool raw_bytes_of_utf8(std::string_view utf8, std::string& raw, TextCoding coding, size_t& bad);
