#pragma once
// Cell pictures as HTML: coloured runs of the characters the terminal shows
// for the code page, copyable as text, blinking by CSS, with tooltips.
#include <string>
#include <string_view>
#include <vector>

#include "export/cell_picture.h"

// The text with & < > " and ' written as character references, safe both
// between tags and inside a quoted attribute.
std::string html_escaped(std::string_view text);
// Code page 437 bytes as UTF-8; a carriage return (the line end of
// programs) becomes a line feed.
std::string cp437_to_utf8(std::string_view bytes);

// One tooltip per cell of a picture `columns` wide (empty: none): each
// actor of the open board on its square, with its parameters and program.
std::vector<std::string> actor_tooltips(int columns);

// The cells as a <pre> of runs of one attribute each; `tooltips` is empty
// or holds one text per cell.
std::string cells_html(const CellPicture& picture, const std::vector<std::string>& tooltips);
// A self-contained page: the title, the colour classes, any more style
// and the body. The title is UTF-8 and is escaped here.
std::string html_page(std::string_view title, std::string_view body, std::string_view style = {});
