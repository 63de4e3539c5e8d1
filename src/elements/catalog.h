#pragma once
// The element catalog: one row per element number 0..53 saying how the
// element looks, how it behaves in the model and how the editor offers it.
#include <array>
#include <cstdint>

#include "world/text_field.h"

constexpr int kElementCount = 54;

// Element numbers the code refers to by name.
enum Element : uint8_t {
  kEmpty = 0,
  kBoardEdge = 1,
  kMonitor = 3,
  kPlayer = 4,
  kAmmo = 5,
  kTorch = 6,
  kGem = 7,
  kKey = 8,
  kDoor = 9,
  kScroll = 10,
  kPassage = 11,
  kDuplicator = 12,
  kBomb = 13,
  kEnergizer = 14,
  kStar = 15,
  kClockwise = 16,
  kCounter = 17,
  kBullet = 18,
  kWater = 19,
  kForest = 20,
  kSolid = 21,
  kNormal = 22,
  kBreakable = 23,
  kBoulder = 24,
  kSliderNs = 25,
  kSliderEw = 26,
  kFake = 27,
  kInvisible = 28,
  kBlinkWall = 29,
  kTransporter = 30,
  kLine = 31,
  kRicochet = 32,
  kBlinkRayHorizontal = 33,
  kBear = 34,
  kRuffian = 35,
  kObject = 36,
  kSlime = 37,
  kShark = 38,
  kSpinningGun = 39,
  kPusher = 40,
  kLion = 41,
  kTiger = 42,
  kBlinkRayVertical = 43,
  kHead = 44,
  kSegment = 45,
  kTextFirst = 47,   // text elements 47..53
  kTextWhite = 53,
};

// The editor menus an element is offered in.
enum MenuCategory : int16_t {
  kMenuNone = 0,
  kMenuItems = 1,      // F1
  kMenuCreatures = 2,  // F2
  kMenuTerrain = 3,    // F3
};

// Placed colours that are not attributes.
constexpr uint8_t kColourPaint = 255;          // the editor's paint colour
constexpr uint8_t kColourWhiteOnPaint = 254;   // white on the paint background

// Computes the character shown for the element at board cell (x, y).
using GlyphProc = uint8_t (*)(int x, int y);

struct ElementSpec {
  uint8_t glyph = 32;
  uint8_t colour = kColourPaint;
  bool dark_visible = false;
  bool floor = false;
  bool has_glyph_proc = false;
  GlyphProc glyph_proc = nullptr;  // set exactly when has_glyph_proc
  int16_t cycle = -1;               // -1: placed without an actor
  int16_t menu_category = 0;        // 0 none, 1 items, 2 creatures, 3 terrain
  uint8_t menu_key = 0;
  TextField<20> name;
  TextField<20> heading;
  TextField<20> prompt_param1;
  TextField<20> prompt_param2;
  TextField<20> prompt_bullet;
  TextField<20> prompt_board;
  TextField<20> prompt_direction;
  TextField<20> prompt_program;
};

extern std::array<ElementSpec, kElementCount> element_catalog;

// The editor's six built-in patterns, set when the catalog is built.
constexpr int kPatternCount = 6;
extern std::array<uint8_t, kPatternCount> builtin_patterns;

// Fills the 54 rows with the plain variant and sets the built-in patterns.
void build_catalog();
// The plain variant, with editing_catalog cleared.
void use_plain_catalog();
// The editing variant (the invisible wall and the board edge made visible,
// bullets aimed, the centipede heading), with editing_catalog set.
void use_editing_catalog();

// The row of an element number as found in a cell. Stored boards may hold
// numbers above 53; those read as a row of defaults rather than outside the
// table.
const ElementSpec& element_spec(uint8_t element);
