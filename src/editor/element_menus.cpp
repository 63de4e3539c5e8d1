#include "editor/element_menus.h"

#include "editor/history.h"

#include <iterator>
#include <string>
#include <string_view>

#include "editor/actor_params.h"
#include "editor/editor_sidebar.h"
#include "editor/editor_state.h"
#include "editor/history.h"
#include "editor/plotting.h"
#include "elements/catalog.h"
#include "platform/input.h"
#include "platform/video.h"
#include "view/board_view.h"
#include "view/sidebar.h"
#include "view/sidebar_colours.h"
#include "world/actors.h"
#include "world/records.h"
#include "world/world.h"

namespace {

// The legend comes back when a menu closes, unless a notice about the
// placement (the board too large to store) was put over it meanwhile.
void finish_menu() {
  if (!editor.message_shown) redraw_sidebar_legend();
}

constexpr int kMenuFirstRow = 3;
constexpr int kMenuLastRow = 20;
constexpr uint8_t kKeyColumn = 61;
constexpr uint8_t kNameColumn = 65;
constexpr uint8_t kGlyphColumn = 78;
constexpr uint8_t kHeadingColour = kYellowOnBlue;
constexpr uint8_t kNameColour = kWhiteOnBlue;
constexpr uint8_t kOddKeyColour = kBlackOnGrey;
constexpr uint8_t kEvenKeyColour = kBlackOnCyan;

void write_glyph(uint8_t column, int row, uint8_t colour, uint8_t glyph) {
  const char character = static_cast<char>(glyph);
  screen_write(column, static_cast<uint8_t>(row), colour, std::string_view(&character, 1));
}

// The catalog entry of the category with this key, or -1. Entry 0 (the empty
// square) is never offered for placing.
int element_with_key(int category, uint8_t key) {
  for (int element = 1; element < kElementCount; ++element) {
    const ElementSpec& spec = element_catalog[element];
    if (spec.menu_category == category && spec.menu_key == key) return element;
  }
  return -1;
}

// The player is never copied: choosing it moves the one player to the cursor.
void move_player_to_cursor() {
  history_name_step("Move player");
  if (player_room_at(editor.cursor_col, editor.cursor_row)) move_actor(0, editor.cursor_col, editor.cursor_row);
}

// Copies into the new actor the remembered values of the prompts its
// element has, the only ones an author ever set for that element.
void seed_from_remembered(Actor& actor, uint8_t element) {
  const ElementSpec& spec = element_spec(element);
  const RememberedParams& remembered = remembered_params[element];
  if (!spec.prompt_param1.empty()) actor.param1 = remembered.param1;
  if (!spec.prompt_param2.empty()) actor.param2 = remembered.param2;
  if (!spec.prompt_direction.empty()) {
    actor.step_x = remembered.step_x;
    actor.step_y = remembered.step_y;
  }
  if (!spec.prompt_board.empty()) actor.param3 = remembered.param3;
}

// What F5 offers, one line per row of the menu.
enum class AdvancedColour : uint8_t { kPaint, kPlayerClone };
enum class AdvancedPlacing : uint8_t { kElement, kPlainElement };
struct AdvancedEntry {
  int row;
  uint8_t key;
  const char* name;
  uint8_t glyph;
  AdvancedColour colour;
  uint8_t element;
  AdvancedPlacing placing;
};
constexpr uint8_t kPlayerCloneColour = kWhiteOnBlue;
constexpr int kAdvancedHeadingRow = 4;
constexpr int kProjectilesHeadingRow = 11;

constexpr AdvancedEntry kAdvancedEntries[] = {
    /* board edge   */ {.row = 5, .key = 'E', .name = "Board edge", .glyph = 'E', .colour = AdvancedColour::kPaint, .element = kBoardEdge, .placing = AdvancedPlacing::kElement},
    /* h blink ray  */ {.row = 6, .key = 'H', .name = "Hori. blink", .glyph = 205, .colour = AdvancedColour::kPaint, .element = kBlinkRayHorizontal, .placing = AdvancedPlacing::kElement},
    /* v blink ray  */ {.row = 7, .key = 'V', .name = "Vert. blink", .glyph = 186, .colour = AdvancedColour::kPaint, .element = kBlinkRayVertical, .placing = AdvancedPlacing::kElement},
    /* player clone */ {.row = 8, .key = 'C', .name = "Player clone", .glyph = 2, .colour = AdvancedColour::kPlayerClone, .element = kPlayer, .placing = AdvancedPlacing::kElement},
    /* fake player  */ {.row = 9, .key = 'F', .name = "Fake player", .glyph = 2, .colour = AdvancedColour::kPaint, .element = kPlayer, .placing = AdvancedPlacing::kPlainElement},
    /* bullet       */ {.row = 12, .key = 'U', .name = "Bullet", .glyph = 248, .colour = AdvancedColour::kPaint, .element = kBullet, .placing = AdvancedPlacing::kElement},
    /* star         */ {.row = 13, .key = 'A', .name = "Star", .glyph = '/', .colour = AdvancedColour::kPaint, .element = kStar, .placing = AdvancedPlacing::kElement},
};
constexpr int kAdvancedEntryCount = 7;
static_assert(std::size(kAdvancedEntries) == kAdvancedEntryCount, "one row per advanced menu line");

uint8_t advanced_colour(const AdvancedEntry& entry) {
  if (entry.colour == AdvancedColour::kPlayerClone) return kPlayerCloneColour;
  return static_cast<uint8_t>(editor.paint_colour & 0xFF);
}

void place_advanced(const AdvancedEntry& entry) {
  if (entry.placing == AdvancedPlacing::kPlainElement) {
    put_plain_element(entry.element, advanced_colour(entry));
  } else {
    put_element(entry.element, advanced_colour(entry));
  }
  // Named as the menu names it: the catalog names a player clone "Player"
  // and gives the board edge no name at all.
  history_name_step("Place " + std::string(entry.name));
}

}  // namespace

// The sidebar after the cursor's square is marked: the menu covers the
// legend, and the author must still see where the element will go.
void open_menu_area() {
  draw_cursor_glyph();
  for (int row = kMenuFirstRow; row <= kMenuLastRow; ++row) sidebar_clear_row(row);
}

// The key in its box (the box colour alternates by row so neighbouring keys
// stay apart), the name and the character placed.
void write_menu_line(int row, uint8_t key, std::string_view name, uint8_t glyph, uint8_t glyph_colour) {
  const std::string key_box = {' ', static_cast<char>(key), ' '};
  const uint8_t row_byte = static_cast<uint8_t>(row);
  screen_write(kKeyColumn, row_byte, row % 2 == 1 ? kOddKeyColour : kEvenKeyColour, key_box);
  screen_write(kNameColumn, row_byte, kNameColour, name);
  // A name reaching the glyph's column ("Filled ellipse") is shown whole,
  // without the glyph.
  if (kNameColumn + name.size() <= kGlyphColumn) write_glyph(kGlyphColumn, row, glyph_colour, glyph);
}

void write_heading(int row, std::string_view heading) {
  screen_write(kNameColumn, static_cast<uint8_t>(row), kHeadingColour, heading);
}

void element_menu(int category) {
  open_menu_area();
  int row = kMenuFirstRow;
  for (int element = 0; element < kElementCount; ++element) {
    const ElementSpec& spec = element_catalog[element];
    if (spec.menu_category != category) continue;
    if (!spec.heading.empty()) {
      ++row;
      write_heading(row, spec.heading.str());
      ++row;
    }
    write_menu_line(row, spec.menu_key, spec.name.str(), spec.glyph, placement_colour(static_cast<uint8_t>(element)));
    ++row;
  }
  input_wait_key();
  const int chosen = element_with_key(category, key_upper(input.key));
  if (chosen == kPlayer) {
    move_player_to_cursor();
  } else if (chosen > 0) {
    put_element(static_cast<uint8_t>(chosen), placement_colour(static_cast<uint8_t>(chosen)));
  }
  finish_menu();
}

void advanced_menu() {
  open_menu_area();
  write_heading(kAdvancedHeadingRow, "Advanced:");
  write_heading(kProjectilesHeadingRow, "Projectiles:");
  for (const AdvancedEntry& entry : kAdvancedEntries) {
    write_menu_line(entry.row, entry.key, entry.name, entry.glyph, advanced_colour(entry));
  }
  input_wait_key();
  const uint8_t key = key_upper(input.key);
  for (const AdvancedEntry& entry : kAdvancedEntries) {
    if (entry.key == key) {
      place_advanced(entry);
      break;
    }
  }
  finish_menu();
}

void put_element(uint8_t element, uint8_t colour) {
  const ElementSpec& spec = element_spec(element);
  history_name_step("Place " + spec.name.str());
  if (spec.cycle == -1) {
    put_plain_element(element, colour);
    return;
  }
  const int16_t col = editor.cursor_col;
  const int16_t row = editor.cursor_row;
  if (!actor_room_at(col, row)) return;
  add_actor(col, row, element, colour, spec.cycle, kDefaultActor);
  const int16_t index = board.actor_count;
  seed_from_remembered(board.actors[index], element);
  draw_cell(col, row);
  mark_world_changed();

  const int16_t placed_on_board = world_header.current_board;
  actor_parameter_screen(index);
  // A passage's destination list may add a board and open it; the actor then
  // stays on the board it was placed on, which is no longer the open one.
  if (input.key == KEY_ESCAPE && world_header.current_board == placed_on_board) remove_actor(index);
}
