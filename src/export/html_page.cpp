/*
 * Turns a picture of character cells into HTML: each cell's character becomes escaped UTF-8, its
 * attribute byte becomes class names, and neighbouring cells of equal attribute share one span.
 * actor_tooltips builds a flat list, row by row, from the open board, and cells_html looks it up
 * by the same index, so both must use the same width. html_page wraps such a body with the style
 * sheet that defines those class names. Blinking follows the shared video setting at the time of
 * the call.
 */
#include "export/html_page.h"

#include <cstdio>

#include "elements/catalog.h"
#include "platform/terminal/colour_mode.h"
#include "platform/terminal/glyphs.h"
#include "world/records.h"

namespace {

constexpr char kCarriageReturn = '\r';

std::string colour_classes() {
  std::string css;
  char rule[64];
  for (int c = 0; c < 16; ++c) {
    RgbColour rgb = pc_palette(c);
    // The longest rule, for a two-digit colour, takes 44 characters and so fits the buffer with
    // its ending zero.
    std::snprintf(rule, sizeof rule, ".f%d{color:#%02x%02x%02x}.b%d{background:#%02x%02x%02x}\n", c, rgb.red,
                  rgb.green, rgb.blue, c, rgb.red, rgb.green, rgb.blue);
    css += rule;
  }
  return css;
}

// The classes of one attribute: foreground, background, and blink when bit
// 7 means blink.
std::string attribute_classes(uint8_t attribute) {
  // With blinking on, 0x9E gives "f14 b1 k"; with it off, bit 7 belongs to the background and the
  // result is "f14 b9".
  bool blinks = video.blink_enabled && (attribute & 0x80) != 0;
  int background = video.blink_enabled ? (attribute >> 4) & 0x07 : attribute >> 4;
  std::string classes = "f" + std::to_string(attribute & 0x0F) + " b" + std::to_string(background);
  return blinks ? classes + " k" : classes;
}

std::string actor_tooltip(const Actor& actor, uint8_t element) {
  std::string name = element_spec(element).name.str();
  if (name.empty()) name = "Element " + std::to_string(element);
  std::string tip = name + " at (" + std::to_string(actor.x) + ", " + std::to_string(actor.y) + ")\n";
  tip += "cycle " + std::to_string(actor.cycle) + ", step (" + std::to_string(actor.step_x) + ", " +
         std::to_string(actor.step_y) + ")\n";
  tip += "param 1: " + std::to_string(actor.param1) + ", param 2: " + std::to_string(actor.param2) +
         ", param 3: " + std::to_string(actor.param3);
  if (actor.program && !actor.program->empty()) {
    const std::vector<uint8_t>& bytes = *actor.program;
    tip += "\nprogram:\n" + cp437_to_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  return tip;
}

}  // namespace

// Working byte by byte keeps UTF-8 whole: the bytes of characters beyond ASCII are 0x80 or above,
// so none of them matches a case here.
std::string html_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string cp437_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    if (c == kCarriageReturn) {
      out += '\n';
    } else {
      // Where char is signed, bytes from 0x80 up would be negative codes without the cast.
      out += glyph_utf8(static_cast<uint8_t>(c));
    }
  }
  return out;
}

std::vector<std::string> actor_tooltips(int columns) {
  std::vector<std::string> tips(static_cast<size_t>(columns) * kBoardHeight);
  // The bound is inclusive: actor_count is the last index, so a count of 0 still visits actor 0.
  for (int i = 0; i <= board.actor_count; ++i) {
    const Actor& actor = board.actors[i];
    if (!on_visible_board(actor.x, actor.y) || actor.x > columns) continue;
    // Board squares count from 1 and entries from 0: with 60 columns, an actor at (3, 2) lands in
    // entry 60 + 2 = 62. The check above must come first, since an actor beyond the width would
    // land in another row's entry.
    std::string& tip = tips[static_cast<size_t>(actor.y - 1) * columns + (actor.x - 1)];
    // Actors sharing a square share one tooltip, with a blank line between them.
    if (!tip.empty()) tip += "\n\n";
    tip += actor_tooltip(actor, board.cells[actor.x][actor.y].element);
  }
  return tips;
}

std::string cells_html(const CellPicture& picture, const std::vector<std::string>& tooltips) {
  std::string html = "<pre>";
  for (int y = 0; y < picture.rows; ++y) {
    size_t row_start = static_cast<size_t>(y) * picture.columns;
    auto tooltip_at = [&](int x) -> const std::string* {
      return tooltips.empty() || tooltips[row_start + x].empty() ? nullptr : &tooltips[row_start + x];
    };
    int x = 0;
    while (x < picture.columns) {
      uint8_t attribute = picture.at(x, y).attribute;
      const std::string* tooltip = tooltip_at(x);
      html += "<span class=\"" + attribute_classes(attribute) + "\"";
      // Tooltips are escaped here, so they must arrive as plain text or they would be escaped
      // twice.
      if (tooltip != nullptr) html += " title=\"" + html_escaped(*tooltip) + "\"";
      html += ">";
      // A run goes on while the attribute holds; a square with a tooltip
      // stands alone so that only it carries the tooltip.
      do {
        html += html_escaped(glyph_utf8(picture.at(x, y).character));
        ++x;
      } while (tooltip == nullptr && x < picture.columns && picture.at(x, y).attribute == attribute &&
               tooltip_at(x) == nullptr);
      html += "</span>";
    }
    html += "\n";
  }
  return html + "</pre>";
}

// Only the title is escaped; the body and style go in as they stand. The extra style comes after
// the built-in rules, so it wins over them at equal specificity.
std::string html_page(std::string_view title, std::string_view body, std::string_view style) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         html_escaped(title) +
         "</title>\n<style>\n"
         "body{background:#000;color:#aaa;font-family:monospace}\n"
         "pre{font:16px/1 monospace;margin:0;display:inline-block}\n"
         "a{color:inherit;text-decoration:none}\n"
         ".k{animation:k 0.5s steps(1,end) infinite}\n"
         "@keyframes k{50%{color:transparent}}\n" +
         colour_classes() + std::string(style) + "</style>\n</head>\n<body>\n" + std::string(body) + "\n</body>\n</html>\n";
}
