#pragma once
// The actor parameter screen: the sidebar prompts the catalog lists for an
// actor's element, shown with their values and then edited one by one.
// The answers given are remembered per element for the next actor placed.
#include <cstdint>

// The whole screen for actor `index` of the open board: heading and name,
// every prompt drawn, then every prompt edited in turn. Unless the author
// left it with Escape (input.key is then 27), the cursor square is picked
// up into the selected copy slot. Marks the world changed.
void actor_parameter_screen(int16_t index);
// The two passes over an actor's prompts.
enum class PromptPass : uint8_t {
  kShow,  // each prompt only shows its value
  kEdit,  // each is edited in turn until one is left with Escape
};
// One pass over the prompts of actor `index`'s element, from sidebar row 9
// and four rows apart. After an edit pass the remembered parameters take the
// values of the prompts visited.
void walk_actor_prompts(int16_t index, PromptPass pass);
