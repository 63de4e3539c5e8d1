#include "elements/catalog.h"

#include "world/records.h"

std::array<ElementSpec, kElementCount> element_catalog;
std::array<uint8_t, kPatternCount> builtin_patterns{};

// FIXME: only the player's row so far; the full table follows.
void build_catalog() {
  element_catalog = {};
  element_catalog[kPlayer].glyph = 2;
  element_catalog[kPlayer].colour = 0x1F;
  builtin_patterns = {kSolid, kNormal, kBreakable, kWater, kEmpty, kLine};
}

void use_plain_catalog() {
  build_catalog();
  editing_catalog = false;
}

void use_editing_catalog() {
  build_catalog();
  editing_catalog = true;
}

const ElementSpec& element_spec(uint8_t element) {
  static const ElementSpec kOutside{};
  return element < kElementCount ? element_catalog[element] : kOutside;
}
