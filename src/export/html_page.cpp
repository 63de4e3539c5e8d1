/*
 * Turns cell pictures and the open board into HTML and CSS text. Cells become spans carrying
 * colour classes, and each non-blank cell an element whose class picks a glyph rule, so the class
 * names cells_html writes have to match those in colour_classes and glyph_style. Tooltips and
 * links are flat row-by-row lists that line up with the picture by index. Board details come from
 * the global board and board_store, so the wanted board must be open first. Helpers pass on plain
 * UTF-8, which is escaped where it enters markup.
 */
#include "export/html_page.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "elements/catalog.h"
#include "export/font.h"
#include "export/world_map.h"
#include "platform/cp437_glyphs.h"
#include "platform/pc_palette.h"
#include "world/board_outline.h"
#include "world/board_store.h"
#include "world/records.h"

namespace {

constexpr char kCarriageReturn = '\r';

// Each foreground is given twice, as the text colour and as --f, because the cell boxes make their
// text transparent and paint the glyph from --f instead.
std::string colour_classes() {
  std::string css;
  // The longest rule, with a two-digit index, takes 56 characters and its terminator, so it fits.
  char rule[96];
  for (int c = 0; c < 16; ++c) {
    RgbColour rgb = pc_palette(c);
    std::snprintf(rule, sizeof rule, ".f%d{color:#%02x%02x%02x;--f:#%02x%02x%02x}.b%d{background:#%02x%02x%02x}\n", c,
                  rgb.red, rgb.green, rgb.blue, rgb.red, rgb.green, rgb.blue, c, rgb.red, rgb.green, rgb.blue);
    css += rule;
  }
  return css;
}

// The classes of one attribute: foreground, background, and blink when bit
// 7 means blink.
std::string attribute_classes(uint8_t attribute) {
  // With blinking on, 0x9E gives "f14 b1 k"; with it off, bit 7 belongs to the background and the
  // same byte gives "f14 b9".
  bool blinks = video.blink_enabled && (attribute & 0x80) != 0;
  int background = video.blink_enabled ? (attribute >> 4) & 0x07 : attribute >> 4;
  std::string classes = "f" + std::to_string(attribute & 0x0F) + " b" + std::to_string(background);
  return blinks ? classes + " k" : classes;
}

// A prompt of the parameter screen as a parameter's name: "Rate of fire?"
// gives "rate of fire".
std::string parameter_name(const std::string& prompt) {
  std::string name = prompt;
  while (!name.empty() && (name.back() == '?' || name.back() == ' ')) name.pop_back();
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 0x7F would be where char is signed.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The result is plain UTF-8 with line feeds, not HTML; cells_html escapes it when it writes the
// title attribute.
std::string actor_tooltip(const Actor& actor, uint8_t element) {
  const ElementSpec& spec = element_spec(element);
  std::string name = spec.name.str();
  if (name.empty()) name = "Element " + std::to_string(element);
  std::string tip = name + " at (" + std::to_string(actor.x) + ", " + std::to_string(actor.y) + ")\n";
  tip += "cycle " + std::to_string(actor.cycle) + ", step (" + std::to_string(actor.step_x) + ", " +
         std::to_string(actor.step_y) + ")";
  std::string parameters = named_parameters(actor, element);
  if (!parameters.empty()) tip += "\n" + parameters;
  if (actor.program && !actor.program->empty()) {
    const std::vector<uint8_t>& bytes = *actor.program;
    tip += "\nprogram:\n" + cp437_to_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  return tip;
}

// The cells of a picture stand in boxes of one cell each, and show the
// code page's own glyphs, the pictures' 8 x 16 bitmaps, in the foreground
// colour (--f) over the background: no font a browser may have draws them
// all in one cell. The characters stay in the boxes, unseen, to be copied.
constexpr const char* kFixedCellStyle =
    "pre.cells{font:14px/16px monospace}\n"
    "pre.cells i{font-style:normal;display:inline-block;width:8px;height:16px;overflow:hidden;"
    "vertical-align:top;text-align:center;background:inherit;position:relative;color:transparent}\n"
    "pre.cells i[class]::before{content:\"\";position:absolute;left:0;top:0;width:8px;height:16px;"
    "background:var(--f);-webkit-mask-size:8px 16px;mask-size:8px 16px}\n"
    ".k i::before{animation:kg 0.5s steps(1,end) infinite}\n"
    "@keyframes kg{50%{opacity:0}}\n"
    "pre.cells a{background:inherit}\n";

// The glyph of `code` as an SVG picture of its pixels, one rectangle to a
// run of lit pixels in a row, written to stand in a CSS url("...").
std::string glyph_svg(uint8_t code) {
  // Bit 7 of a row byte is its leftmost pixel. A row 2 of 0x3C has pixels 2 to 5 lit and becomes
  // "M2 2h4v1h-4z", a box four wide and one high.
  const uint8_t* rows = glyph_bitmap(code);
  std::string path;
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth;) {
      if (((rows[y] >> (7 - x)) & 1) == 0) {
        ++x;
        continue;
      }
      // The width test has to come before the shift, whose count would turn negative once x + run
      // reached 8.
      int run = 0;
      while (x + run < kGlyphWidth && ((rows[y] >> (7 - x - run)) & 1) != 0) ++run;
      path += "M" + std::to_string(x) + " " + std::to_string(y) + "h" + std::to_string(run) + "v1h-" +
              std::to_string(run) + "z";
      x += run;
    }
  }
  // The angle brackets are percent-encoded and the attributes use single quotes, because the whole
  // text stands inside a double-quoted CSS url.
  return "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='8' height='16'%3E%3Cpath d='" + path +
         "'/%3E%3C/svg%3E";
}

}  // namespace

std::string html_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Escaping goes byte by byte and leaves other bytes alone, so multi-byte UTF-8 characters pass
  // through whole.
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
      // The cast keeps codes from 128 up from reaching glyph_utf8 as negative numbers.
      out += glyph_utf8(static_cast<uint8_t>(c));
    }
  }
  return out;
}

std::string named_parameters(const Actor& actor, uint8_t element) {
  const ElementSpec& spec = element_spec(element);
  std::string text;
  auto add = [&](const std::string& item) { text += (text.empty() ? "" : "\n") + item; };
  auto value = [&](const TextField<20>& prompt, int number, int v) {
    // A prompted parameter is listed even at zero, since the name gives the zero a meaning.
    if (!prompt.empty()) {
      add(parameter_name(prompt.str()) + ": " + std::to_string(v));
    } else if (v != 0) {
      add("param " + std::to_string(number) + ": " + std::to_string(v));
    }
  };
  value(spec.prompt_param1, 1, actor.param1);
  // Where there is a bullet prompt, bit 7 of param2 is the choice of shot and the low seven bits
  // are the number: 0x85 reads as 5 with stars.
  value(spec.prompt_param2, 2, spec.prompt_bullet.empty() ? actor.param2 : actor.param2 & 0x7F);
  if (!spec.prompt_bullet.empty()) add(parameter_name(spec.prompt_bullet.str()) + ": " + ((actor.param2 & 0x80) ? "stars" : "bullets"));
  if (!spec.prompt_board.empty()) {
    add("destination: " + board_reference(actor.param3));
  } else if (actor.param3 != 0) {
    add("param 3: " + std::to_string(actor.param3));
  }
  return text;
}

std::vector<std::string> actor_tooltips(int columns) {
  std::vector<std::string> tips(static_cast<size_t>(columns) * kBoardHeight);
  // The bound is inclusive: actors run from 0 to actor_count.
  for (int i = 0; i <= board.actor_count; ++i) {
    const Actor& actor = board.actors[i];
    // An actor right of a narrower picture has to be skipped, or its index would land in the next
    // row.
    if (!on_visible_board(actor.x, actor.y) || actor.x > columns) continue;
    // Board squares count from 1 and the list from 0: with 60 columns, an actor at (3, 2) goes to
    // index 62.
    std::string& tip = tips[static_cast<size_t>(actor.y - 1) * columns + (actor.x - 1)];
    // Actors sharing a square share one tooltip, set apart by a blank line.
    if (!tip.empty()) tip += "\n\n";
    tip += actor_tooltip(actor, board.cells[actor.x][actor.y].element);
  }
  return tips;
}

std::vector<std::string> passage_links(int columns) {
  std::vector<std::string> links(static_cast<size_t>(columns) * kBoardHeight);
  for (int i = 0; i <= board.actor_count; ++i) {
    const Actor& actor = board.actors[i];
    if (!on_visible_board(actor.x, actor.y) || actor.x > columns) continue;
    // A destination past the last board has no page, so that passage stays without a link.
    if (board.cells[actor.x][actor.y].element != kPassage || actor.param3 > board_store.last_board) continue;
    links[static_cast<size_t>(actor.y - 1) * columns + (actor.x - 1)] = board_file_name(actor.param3, ".html");
  }
  return links;
}

// A list that is not empty needs an entry for each cell, in rows as wide as the picture, since it
// is indexed without a check.
std::string cells_html(const CellPicture& picture, const std::vector<std::string>& tooltips,
                       const std::vector<std::string>& links) {
  std::string html = "<pre class=\"cells\">";
  auto character = [&](uint8_t code) {
    std::string text = html_escaped(glyph_utf8(code));
    // A blank glyph gets no class, so the i[class] rule paints no box over it; its character is
    // still there to be copied.
    return glyph_is_blank(code) ? "<i>" + text + "</i>" : "<i class=\"g" + std::to_string(code) + "\">" + text + "</i>";
  };
  for (int y = 0; y < picture.rows; ++y) {
    size_t row_start = static_cast<size_t>(y) * picture.columns;
    auto extra_at = [&](const std::vector<std::string>& texts, int x) -> const std::string* {
      return texts.empty() || texts[row_start + x].empty() ? nullptr : &texts[row_start + x];
    };
    // Looking ahead with this ends a run just before a square with extras. Three cells of one
    // attribute with a tooltip on the middle one give three spans.
    auto alone = [&](int x) { return extra_at(tooltips, x) != nullptr || extra_at(links, x) != nullptr; };
    int x = 0;
    while (x < picture.columns) {
      uint8_t attribute = picture.at(x, y).attribute;
      const std::string* tooltip = extra_at(tooltips, x);
      const std::string* link = extra_at(links, x);
      bool single = alone(x);
      if (link != nullptr) html += "<a href=\"" + html_escaped(*link) + "\">";
      html += "<span class=\"" + attribute_classes(attribute) + "\"";
      if (tooltip != nullptr) html += " title=\"" + html_escaped(*tooltip) + "\"";
      html += ">";
      // A run goes on while the attribute holds; a square with a tooltip or
      // a link stands alone so that only it carries them.
      do {
        // The body runs before the test, so each span holds at least one cell and x moves on even
        // for a square standing alone.
        html += character(picture.at(x, y).character);
        ++x;
      } while (!single && x < picture.columns && picture.at(x, y).attribute == attribute && !alone(x));
      html += "</span>";
      if (link != nullptr) html += "</a>";
    }
    html += "\n";
  }
  return html + "</pre>";
}

void GlyphSet::add(const CellPicture& picture) {
  // Marks are only ever added, so one set can gather several pictures. Blank glyphs are left out,
  // matching cells_html, which gives them no class.
  for (const ScreenCell& cell : picture.cells) used[cell.character] = used[cell.character] || !glyph_is_blank(cell.character);
}

std::string glyph_style(const GlyphSet& glyphs) {
  std::string css;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int code = 0; code < 256; ++code) {
    if (!glyphs.used[code]) continue;
    std::string url = "url(\"" + glyph_svg(static_cast<uint8_t>(code)) + "\")";
    css += ".g" + std::to_string(code) + "::before{-webkit-mask-image:" + url + ";mask-image:" + url + "}\n";
  }
  return css;
}

std::string board_reference(int n) {
  // Returning here keeps board_outline from being asked for a board past the last one.
  if (n > board_store.last_board) return "board " + std::to_string(n) + " (no such board)";
  std::string title = listed_title(n, n <= board_store.last_board ? board_outline(n).title : std::string());
  // The title is converted to UTF-8 but not escaped; callers putting it into markup do that.
  return "board " + std::to_string(n) + " \"" + cp437_to_utf8(title) + "\"";
}

std::string board_settings_html(bool linked) {
  BoardSettings settings = board.settings;
  const char* const sides[4] = {"north", "south", "west", "east"};
  std::string exits;
  for (int side = 0; side < 4; ++side) {
    int to = settings.exit(side);
    std::string where = "none";
    if (to != 0) {
      where = html_escaped(board_reference(to));
      if (linked && to <= board_store.last_board) where = "<a href=\"" + board_file_name(to, ".html") + "\">" + where + "</a>";
    }
    exits += std::string(side == 0 ? "" : ", ") + sides[side] + ": " + where;
  }
  // Values go in as they are, so each must already be HTML; the exits rely on this to keep their
  // links.
  auto item = [](const char* name, const std::string& value) { return "<dt>" + std::string(name) + "</dt><dd>" + value + "</dd>"; };
  std::string message = settings.message.empty() ? "none" : html_escaped(cp437_to_utf8(settings.message.str()));
  std::string limit = settings.time_limit == 0 ? "none" : std::to_string(settings.time_limit) + " seconds";
  return "<dl class=\"settings\">" + item("Exits", exits) + item("Dark", settings.is_dark ? "yes" : "no") +
         item("Message", message) + item("Shots", std::to_string(settings.max_shots)) + item("Time limit", limit) +
         item("Re-enter when zapped", settings.reenter_when_zapped ? "yes" : "no") + "</dl>";
}

// Body and style are inserted unescaped. The caller's style comes last, so at equal specificity it
// overrides the built-in rules. Blinking needs two animations: .k hides text by its colour, while
// glyph boxes, painted as backgrounds, fade by opacity.
std::string html_page(std::string_view title, std::string_view body, std::string_view style) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         html_escaped(title) +
         "</title>\n<style>\n"
         "body{background:#000;color:#aaa;font-family:monospace;margin:8px}\n"
         "pre{font:16px/1 monospace;margin:0;display:inline-block}\n"
         "a{color:inherit;text-decoration:none}\n"
         "dl.settings{color:#aaa;font:14px/1.4 sans-serif}dt{color:#fff;float:left;clear:left;width:12em}dd{margin-left:12em}\n"
         "nav{font:14px/2 sans-serif}nav a{color:#5ff;margin-right:1em}\n" +
         std::string(kFixedCellStyle) +
         ".k{animation:k 0.5s steps(1,end) infinite}\n"
         "@keyframes k{50%{color:transparent}}\n" +
         colour_classes() + std::string(style) + "</style>\n</head>\n<body>\n" + std::string(body) + "\n</body>\n</html>\n";
}
