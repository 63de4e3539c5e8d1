#pragma once
// Whether the open board's actors and squares agree: an element that has an
// actor (its catalog row has a cycle) should have one standing on it, and an
// actor should stand on such an element. Stored boards may break either
// rule, and keep it; an edit of the text form must not break it unseen.
#include <string>
#include <vector>

struct Square {
  int x = 0;
  int y = 0;
  bool operator==(const Square&) const = default;
};

// The element's name for a message: "Lion", or "element 60" for one without.
std::string element_name(uint8_t element);
// Whether an element, placed on a square, has an actor.
bool element_has_actor(uint8_t element);
// Whether actor i stands on a square holding an element that has an actor.
bool stands_on_actor_element(int i);
// The visible squares holding an element that has an actor, with no actor
// standing there, row by row.
std::vector<Square> bare_actor_squares();
