#pragma once
// Cell pictures as HTML: coloured runs of the characters the terminal shows
// for the code page, copyable as text, blinking by CSS, with tooltips and
// links; and what a board's page shows beside its cells.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "export/cell_picture.h"
#include "world/records.h"

// The text with & < > " and ' written as character references, safe both
// between tags and inside a quoted attribute.
std::string html_escaped(std::string_view text);
// Code page 437 bytes as UTF-8; a carriage return (the line end of
// programs) becomes a line feed.
std::string cp437_to_utf8(std::string_view bytes);

// One tooltip per cell of a picture `columns` wide (empty: none): each
// actor of the open board on its square, its parameters by the names the
// parameter screen gives them, and its program.
std::vector<std::string> actor_tooltips(int columns);
// An actor's parameters by the names its parameter screen gives them
// ("rate of fire: 4", "destination: board 3 \"Dock\""), one a line; the
// unnamed ones only when they hold something.
std::string named_parameters(const Actor& actor, uint8_t element);
// One link per cell of a picture `columns` wide (empty: none): each passage
// of the open board links to its destination's page.
std::vector<std::string> passage_links(int columns);

// The cells as a <pre> of runs of one attribute each, every cell a box of
// one cell's size showing its glyph (see glyph_style), so that no font a
// browser draws wider or taller pushes a row out of line; `tooltips` and
// `links` are empty or hold one text per cell.
std::string cells_html(const CellPicture& picture, const std::vector<std::string>& tooltips,
                       const std::vector<std::string>& links = {});

// The characters the pictures of a page hold.
struct GlyphSet {
  std::array<bool, 256> used{};
  void add(const CellPicture& picture);
};
// The style that draws the glyphs of the pictures' cells, for each
// character of the set.
std::string glyph_style(const GlyphSet& glyphs);

// The open board's settings as a list: its exits (linking to their pages
// when `linked`), darkness, message, shots, time limit and re-entry.
std::string board_settings_html(bool linked);
// `board 3 "Dock"`, the title as stored (board 0 untitled: "Title screen");
// `board 9 (no such board)` past the world's last board.
std::string board_reference(int n);

// A self-contained page: the title, the colour classes, any more style
// and the body. The title is UTF-8 and is escaped here.
std::string html_page(std::string_view title, std::string_view body, std::string_view style = {});
