/*
 * Turns a constant table of element rows into the global element_catalog, in a plain or an editing
 * variant. The editing variant is the plain one with a short list of changes applied on top, so
 * both start from the same full rebuild and nothing of the earlier variant survives a switch. The
 * editing_catalog flag is set along with the rows and tells which variant is installed. One of the
 * build functions has to run before any lookup, since until then the rows hold only the defaults
 * of ElementSpec. Code that has an element number from a cell goes through element_spec, which
 * also accepts numbers beyond the table.
 */
#include "elements/catalog.h"

#include "elements/glyphs.h"
#include "world/records.h"

// The installed rows, indexed by element number. They are writable because apply_change edits them
// in place, and build_catalog replaces all of them.
std::array<ElementSpec, kElementCount> element_catalog;
// All zero, which is kEmpty six times, until build_catalog fills it.
std::array<uint8_t, kPatternCount> builtin_patterns{};

namespace {

// One catalog row as written in the table: the texts as plain literals so
// the table stays constant data. Unset fields are the row defaults.
struct CatalogRow {
  uint8_t glyph = 32;
  // The default is a marker, not an attribute: a row that leaves out its colour, such as Gem, is
  // placed in the editor's paint colour.
  uint8_t colour = kColourPaint;
  bool dark_visible = false;
  bool floor = false;
  // A row with a procedure still needs a sensible fixed glyph: glyph_bomb and glyph_object, for
  // example, return it when no actor stands on the square.
  GlyphProc glyph_proc = nullptr;   // nullptr: the row's fixed glyph
  // Only -1 means no actor. Passage has cycle 0, so test against -1 and not for a positive value.
  int16_t cycle = -1;
  int16_t menu_category = kMenuNone;
  // Unique only within one category: 'B' is Bomb among the items, Bear among the creatures and
  // Breakable among the terrains. A new row must avoid the keys already used in its own menu.
  char menu_key = 0;
  // The texts end up in the TextField<20> members of ElementSpec. The longest one, "Duplication
  // rate?;SF", has exactly 20 characters, so there is no room to lengthen it.
  const char* name = "";
  // Carried by the row that opens a group, such as Water for "Terrains:" and Solid for "Walls:";
  // the rows after it leave it empty.
  const char* heading = "";
  const char* prompt_param1 = "";
  const char* prompt_param2 = "";
  const char* prompt_bullet = "";
  const char* prompt_board = "";
  const char* prompt_direction = "";
  const char* prompt_program = "";
};

// The plain catalog. The element numbers are the values stored in cells and
// files, so the order of the rows is fixed.
constexpr CatalogRow kPlainCatalog[] = {
    /*  0 */ {.glyph = 32, .colour = 0x70, .name = "Empty"},
    /*  1 */ {},  // board edge
    /*  2 */ {},
    /*  3 */ {.glyph = 32, .colour = 0x07, .cycle = 1, .name = "Monitor"},
    /*  4 */ {.glyph = 2, .colour = 0x1F, .dark_visible = true, .cycle = 1, .menu_category = kMenuItems, .menu_key = 'Z', .name = "Player", .heading = "Items:"},
    /*  5 */ {.glyph = 132, .colour = 0x03, .menu_category = kMenuItems, .menu_key = 'A', .name = "Ammo"},
    /*  6 */ {.glyph = 157, .colour = 0x06, .dark_visible = true, .menu_category = kMenuItems, .menu_key = 'T', .name = "Torch"},
    /*  7 */ {.glyph = 4, .menu_category = kMenuItems, .menu_key = 'G', .name = "Gem"},
    /*  8 */ {.glyph = 12, .menu_category = kMenuItems, .menu_key = 'K', .name = "Key"},
    /*  9 */ {.glyph = 10, .colour = kColourWhiteOnPaint, .menu_category = kMenuItems, .menu_key = 'D', .name = "Door"},
    /* 10 */ {.glyph = 232, .colour = 0x0F, .cycle = 1, .menu_category = kMenuItems, .menu_key = 'S', .name = "Scroll", .prompt_program = "Edit text of scroll"},
    /* 11 */ {.glyph = 240, .colour = kColourWhiteOnPaint, .dark_visible = true, .cycle = 0, .menu_category = kMenuItems, .menu_key = 'P', .name = "Passage", .prompt_board = "Room thru passage?"},
    /* 12 */ {.glyph = 250, .colour = 0x0F, .glyph_proc = glyph_duplicator, .cycle = 2, .menu_category = kMenuItems, .menu_key = 'U', .name = "Duplicator", .prompt_param2 = "Duplication rate?;SF", .prompt_direction = "Source direction?"},
    /* 13 */ {.glyph = 11, .glyph_proc = glyph_bomb, .cycle = 6, .menu_category = kMenuItems, .menu_key = 'B', .name = "Bomb"},
    /* 14 */ {.glyph = 127, .colour = 0x05, .menu_category = kMenuItems, .menu_key = 'E', .name = "Energizer"},
    /* 15 */ {.glyph = 83, .colour = 0x0F, .glyph_proc = glyph_star, .cycle = 1, .name = "Star"},
    /* 16 */ {.glyph = 47, .glyph_proc = glyph_clockwise, .cycle = 3, .menu_category = kMenuItems, .menu_key = '1', .name = "Clockwise", .heading = "Conveyors:"},
    /* 17 */ {.glyph = 92, .glyph_proc = glyph_counter_clockwise, .cycle = 2, .menu_category = kMenuItems, .menu_key = '2', .name = "Counter"},
    /* 18 */ {.glyph = 248, .colour = 0x0F, .cycle = 1, .name = "Bullet"},
    /* 19 */ {.glyph = 176, .colour = 0xF9, .floor = true, .menu_category = kMenuTerrain, .menu_key = 'W', .name = "Water", .heading = "Terrains:"},
    /* 20 */ {.glyph = 176, .colour = 0x20, .menu_category = kMenuTerrain, .menu_key = 'F', .name = "Forest"},
    /* 21 */ {.glyph = 219, .menu_category = kMenuTerrain, .menu_key = 'S', .name = "Solid", .heading = "Walls:"},
    /* 22 */ {.glyph = 178, .menu_category = kMenuTerrain, .menu_key = 'N', .name = "Normal"},
    /* 23 */ {.glyph = 177, .menu_category = kMenuTerrain, .menu_key = 'B', .name = "Breakable"},
    /* 24 */ {.glyph = 254, .menu_category = kMenuTerrain, .menu_key = 'O', .name = "Boulder"},
    /* 25 */ {.glyph = 18, .menu_category = kMenuTerrain, .menu_key = '1', .name = "Slider (NS)"},
    /* 26 */ {.glyph = 29, .menu_category = kMenuTerrain, .menu_key = '2', .name = "Slider (EW)"},
    /* 27 */ {.glyph = 178, .floor = true, .menu_category = kMenuTerrain, .menu_key = 'A', .name = "Fake"},
    /* 28 */ {.glyph = 32, .menu_category = kMenuTerrain, .menu_key = 'I', .name = "Invisible"},
    /* 29 */ {.glyph = 206, .glyph_proc = glyph_blink_wall, .cycle = 1, .menu_category = kMenuTerrain, .menu_key = 'L', .name = "Blink wall", .prompt_param1 = "Starting time", .prompt_param2 = "Period", .prompt_direction = "Wall direction"},
    /* 30 */ {.glyph = 197, .glyph_proc = glyph_transporter, .cycle = 2, .menu_category = kMenuTerrain, .menu_key = 'T', .name = "Transporter", .prompt_direction = "Direction?"},
    /* 31 */ {.glyph = 206, .glyph_proc = glyph_line, .name = "Line"},
    /* 32 */ {.glyph = 42, .colour = 0x0A, .menu_category = kMenuTerrain, .menu_key = 'R', .name = "Ricochet"},
    /* 33 */ {.glyph = 205},  // horizontal blink ray
    /* 34 */ {.glyph = 153, .colour = 0x06, .cycle = 3, .menu_category = kMenuCreatures, .menu_key = 'B', .name = "Bear", .heading = "Creatures:", .prompt_param1 = "Sensitivity?"},
    /* 35 */ {.glyph = 5, .colour = 0x0D, .cycle = 1, .menu_category = kMenuCreatures, .menu_key = 'R', .name = "Ruffian", .prompt_param1 = "Intelligence?", .prompt_param2 = "Resting time?"},
    /* 36 */ {.glyph = 2, .glyph_proc = glyph_object, .cycle = 3, .menu_category = kMenuCreatures, .menu_key = 'O', .name = "Object", .prompt_param1 = "Character?", .prompt_program = "Edit Program"},
    /* 37 */ {.glyph = 42, .cycle = 3, .menu_category = kMenuCreatures, .menu_key = 'V', .name = "Slime", .prompt_param2 = "Movement speed?;FS"},
    /* 38 */ {.glyph = 94, .colour = 0x07, .cycle = 3, .menu_category = kMenuCreatures, .menu_key = 'Y', .name = "Shark", .prompt_param1 = "Intelligence?"},
    /* 39 */ {.glyph = 24, .glyph_proc = glyph_spinning_gun, .cycle = 2, .menu_category = kMenuCreatures, .menu_key = 'G', .name = "Spinning gun", .prompt_param1 = "Intelligence?", .prompt_param2 = "Firing rate?", .prompt_bullet = "Firing type?"},
    /* 40 */ {.glyph = 16, .glyph_proc = glyph_pusher, .cycle = 4, .menu_category = kMenuCreatures, .menu_key = 'P', .name = "Pusher", .prompt_direction = "Push direction?"},
    /* 41 */ {.glyph = 234, .colour = 0x0C, .cycle = 2, .menu_category = kMenuCreatures, .menu_key = 'L', .name = "Lion", .heading = "Beasts:", .prompt_param1 = "Intelligence?"},
    /* 42 */ {.glyph = 227, .colour = 0x0B, .cycle = 2, .menu_category = kMenuCreatures, .menu_key = 'T', .name = "Tiger", .prompt_param1 = "Intelligence?", .prompt_param2 = "Firing rate?", .prompt_bullet = "Firing type?"},
    /* 43 */ {.glyph = 186},  // vertical blink ray
    /* 44 */ {.glyph = 233, .cycle = 2, .menu_category = kMenuCreatures, .menu_key = 'H', .name = "Head", .heading = "Centipedes", .prompt_param1 = "Intelligence?", .prompt_param2 = "Deviance?"},
    /* 45 */ {.glyph = 79, .cycle = 2, .menu_category = kMenuCreatures, .menu_key = 'S', .name = "Segment"},
    /* 46 */ {},
    /* 47 */ {},  // text on blue; the text elements draw by their own rule
    /* 48 */ {},  // text on green
    /* 49 */ {},  // text on cyan
    /* 50 */ {},  // text on red
    /* 51 */ {},  // text on purple
    /* 52 */ {},  // text on brown
    /* 53 */ {},  // white text
};
// The array takes its size from its rows, so a missing or extra row stops the build. Two swapped
// rows would still pass, and every cell holding those numbers would then change its meaning.
static_assert(std::size(kPlainCatalog) == kElementCount, "one row per element number");

// What the editing variant changes in a row.
enum class ChangedField : uint8_t { kGlyph, kHeading, kPromptDirection };

// One replaced field of one row. The field member decides whether glyph or text is read; the other
// keeps its default and is ignored.
struct CatalogChange {
  // Used by apply_change as an index without a range check, so it must be below kElementCount.
  uint8_t element;
  // A further kind of change needs an enumerator in ChangedField and a case in apply_change.
  ChangedField field;
  uint8_t glyph = 0;        // for kGlyph
  const char* text = "";    // for the text fields
};

// The editing variant: the author must see the invisible wall and the board
// edge, and may aim bullets.
constexpr CatalogChange kEditingChanges[] = {
    {.element = kInvisible, .field = ChangedField::kGlyph, .glyph = 176},
    {.element = kBoardEdge, .field = ChangedField::kGlyph, .glyph = 'E'},
    {.element = kBullet, .field = ChangedField::kPromptDirection, .text = "Direction?"},
    {.element = kHead, .field = ChangedField::kHeading, .text = "Centipedes:"},
};

// The position here is the pattern's index. kEmpty is a real choice in fifth place; a list cut
// short would also compile, its tail filled with zeros that read as kEmpty.
constexpr std::array<uint8_t, kPatternCount> kBuiltinPatterns = {kSolid, kNormal, kBreakable, kWater, kEmpty, kLine};

// The catalog row a table row describes.
ElementSpec spec_from_row(const CatalogRow& row) {
  // Starts from the defaults and then sets each field, so a field added to ElementSpec keeps its
  // default until it is also added to CatalogRow and copied here.
  ElementSpec spec;
  spec.glyph = row.glyph;
  spec.colour = row.colour;
  spec.dark_visible = row.dark_visible;
  spec.floor = row.floor;
  // Derived from the pointer and not written in the table, which keeps the flag and glyph_proc in
  // agreement.
  spec.has_glyph_proc = row.glyph_proc != nullptr;
  spec.glyph_proc = row.glyph_proc;
  spec.cycle = row.cycle;
  spec.menu_category = row.menu_category;
  spec.menu_key = static_cast<uint8_t>(row.menu_key);
  spec.name.assign(row.name);
  spec.heading.assign(row.heading);
  spec.prompt_param1.assign(row.prompt_param1);
  spec.prompt_param2.assign(row.prompt_param2);
  spec.prompt_bullet.assign(row.prompt_bullet);
  spec.prompt_board.assign(row.prompt_board);
  spec.prompt_direction.assign(row.prompt_direction);
  spec.prompt_program.assign(row.prompt_program);
  return spec;
}

// Applies one change of the editing variant to the installed catalog.
void apply_change(const CatalogChange& change) {
  // A reference into the installed catalog: only the named field changes, as when the invisible
  // wall's glyph goes from 32 to 176 and its colour and menu key stay.
  ElementSpec& spec = element_catalog[change.element];
  switch (change.field) {
    case ChangedField::kGlyph: spec.glyph = change.glyph; break;
    case ChangedField::kHeading: spec.heading.assign(change.text); break;
    case ChangedField::kPromptDirection: spec.prompt_direction.assign(change.text); break;
  }
}

}  // namespace

// Assigns whole rows, which wipes out earlier editing changes. It leaves editing_catalog alone, so
// calling it directly after use_editing_catalog would give plain rows with the flag still set; the
// two functions below keep them in step.
void build_catalog() {
  for (int element = 0; element < kElementCount; ++element) {
    element_catalog[element] = spec_from_row(kPlainCatalog[element]);
  }
  // The patterns are the same in both variants.
  builtin_patterns = kBuiltinPatterns;
}

void use_plain_catalog() {
  build_catalog();
  editing_catalog = false;
}

void use_editing_catalog() {
  build_catalog();
  // Must follow build_catalog, which would otherwise overwrite the changes with the plain rows.
  for (const CatalogChange& change : kEditingChanges) apply_change(change);
  editing_catalog = true;
}

// The result refers to the installed row, not to a copy: a reference kept across a switch of
// variant shows the new contents.
const ElementSpec& element_spec(uint8_t element) {
  // Static because a reference to it is returned and must outlive the call.
  static const ElementSpec kOutside{};
  // The parameter is unsigned, so one comparison covers the range: 53 gives the last row, while 54
  // to 255 give kOutside, with glyph 32, no procedure and cycle -1.
  return element < kElementCount ? element_catalog[element] : kOutside;
}
