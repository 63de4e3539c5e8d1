#pragma once
// Text in the code page the screen draws, as other programs read and write
// it: UTF-8, each byte as the character the terminal shows for it.
#include <string>
#include <string_view>

// The character the code page has for a byte: the terminal's glyph, but
// for byte 255, drawn blank, the no-break space it stands for.
char32_t code_page_character(uint8_t byte);
// The byte whose character `c` is, for a character above U+007F; -1 when
// the code page has none.
int code_page_byte(char32_t c);

// The bytes as UTF-8, each as its character in the code page's table
// (byte 255, drawn blank, as the no-break space it stands for).
std::string utf8_of_code_page(std::string_view bytes);

// UTF-8 back into the code page: a printable ASCII character is its own
// byte, any other character the byte whose character it is. False, with
// `bad` the first character the code page lacks (a control character, one
// outside the table, or U+FFFD for bytes that are not UTF-8), when there is
// one; `bytes` then holds what came before it.
bool code_page_of_utf8(std::string_view utf8, std::string& bytes, char32_t& bad);
