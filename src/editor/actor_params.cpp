#include "editor/actor_params.h"

#include <string>
#include <string_view>

#include "editor/board_list.h"
#include "editor/copy_slots.h"
#include "editor/editor_loop.h"
#include "editor/editor_state.h"
#include "elements/catalog.h"
#include "panels/text_editor.h"
#include "platform/input.h"
#include "platform/video.h"
#include "view/board_view.h"
#include "view/sidebar.h"
#include "view/sidebar_colours.h"
#include "view/text_panel.h"
#include "world/records.h"
#include "world/world.h"

namespace {

constexpr int kFirstPromptRow = 9;
constexpr int kPromptSpacing = 4;
constexpr int kPromptColumn = 63;
constexpr uint8_t kHeadingColumn = 64;
constexpr uint8_t kHeadingRow = 6;
constexpr uint8_t kNameRow = 7;
constexpr uint8_t kHeadingColour = kYellowOnBlue;
constexpr uint8_t kNameColour = kWhiteOnBlue;
constexpr uint8_t kRoomColour = kWhiteOnBlue;
constexpr size_t kRoomTitleShown = 10;
constexpr uint8_t kBulletTypeBit = 0x80;
constexpr uint8_t kSliderBits = 0x7F;
// Projectiles placed in the editor move at full speed; the speed is not
// offered on their screen.
constexpr uint8_t kProjectileParam2 = 100;

// The element an actor stands for is the one on its square. An actor whose
// position lies off the board (a damaged file) has no square and so no
// prompts.
uint8_t actor_element(const Actor& actor) {
  if (!on_board_grid(actor.x, actor.y)) return kEmpty;
  return board.cells[actor.x][actor.y].element;
}

bool valid_actor_index(int16_t index) { return index >= 0 && index <= board.actor_count; }

// The category heading an element is listed under in its menu: the last
// heading of its category at or before it in catalog order.
std::string heading_of(uint8_t element) {
  const int16_t category = element_spec(element).menu_category;
  std::string heading;
  for (int entry = 0; entry <= element && entry < kElementCount; ++entry) {
    const ElementSpec& spec = element_catalog[entry];
    if (spec.menu_category == category && !spec.heading.empty()) heading = spec.heading.str();
  }
  return heading;
}

bool cancelled() { return input.key == KEY_ESCAPE; }

// One pass over an actor's prompts. The row moves on by four after every
// prompt the element has, so both passes place each prompt on the same rows.
struct PromptWalk {
  Actor& actor;
  uint8_t element;
  const ElementSpec& spec;
  RememberedParams& remembered;
  bool edit;
  int row = kFirstPromptRow;

  void next_row() { row += kPromptSpacing; }
  PromptUse use() const { return edit ? PromptUse::kEdit : PromptUse::kShow; }
};

void slider_param1(PromptWalk& walk) {
  int value = walk.actor.param1;
  prompt_slider(walk.use(), kPromptColumn, walk.row, walk.spec.prompt_param1.str(), value);
  if (walk.edit) walk.actor.param1 = static_cast<uint8_t>(value);
}

// An object's param1 is the character it shows. A character 0 shows nothing
// useful, so the remembered character takes its place; the square is drawn
// around the prompt so that it always shows the character chosen.
void character_param1(PromptWalk& walk) {
  if (walk.actor.param1 == 0) walk.actor.param1 = walk.remembered.param1;
  draw_cell(walk.actor.x, walk.actor.y);
  prompt_character(walk.use(), kPromptColumn, walk.row, walk.spec.prompt_param1.str(), walk.actor.param1);
  draw_cell(walk.actor.x, walk.actor.y);
}

void prompt_first_param(PromptWalk& walk) {
  if (walk.spec.prompt_param1.empty()) return;
  if (walk.spec.prompt_program.empty()) {
    slider_param1(walk);
  } else {
    character_param1(walk);
  }
  if (walk.edit) walk.remembered.param1 = walk.actor.param1;
  walk.next_row();
}

void set_projectile_speed(PromptWalk& walk) {
  if (walk.element == kBullet || walk.element == kStar) walk.actor.param2 = kProjectileParam2;
}

void prompt_program(PromptWalk& walk, int16_t index) {
  if (walk.spec.prompt_program.empty() || !walk.edit) return;
  edit_actor_program(index, walk.spec.prompt_program.str());
  // Leaving the text editor with Escape is how it is closed, not a cancel.
  input.key = 0;
}

// The slider uses the low seven bits; bit 7 (the bullet type) is kept.
void prompt_second_param(PromptWalk& walk) {
  if (walk.spec.prompt_param2.empty()) return;
  int value = walk.actor.param2 & kSliderBits;
  prompt_slider(walk.use(), kPromptColumn, walk.row, walk.spec.prompt_param2.str(), value);
  if (walk.edit) {
    walk.actor.param2 = static_cast<uint8_t>(value + (walk.actor.param2 & kBulletTypeBit));
    walk.remembered.param2 = walk.actor.param2;
  }
  walk.next_row();
}

// Bit 7 of param2 chooses what a shooter fires; the rate bits are kept.
void prompt_bullet_type(PromptWalk& walk) {
  if (walk.spec.prompt_bullet.empty()) return;
  int value = walk.actor.param2 >> 7;
  prompt_choice(walk.use(), walk.row, walk.spec.prompt_bullet.str(), "Bullets Stars", value);
  if (walk.edit) {
    walk.actor.param2 = static_cast<uint8_t>(value * 128 + (walk.actor.param2 & kSliderBits));
    walk.remembered.param2 = walk.actor.param2;
  }
  walk.next_row();
}

// A bullet's param1 says who fired it: 0 the player, 1 a creature.
void prompt_bullet_source(PromptWalk& walk) {
  if (walk.element != kBullet) return;
  int value = walk.actor.param1 & 1;
  prompt_choice(walk.use(), walk.row, "Source?", "Player Creature", value);
  if (walk.edit) {
    walk.actor.param1 = static_cast<uint8_t>(value);
    walk.remembered.param1 = walk.actor.param1;
  }
  walk.next_row();
}

void prompt_direction(PromptWalk& walk) {
  if (walk.spec.prompt_direction.empty()) return;
  prompt_step_direction(walk.use(), walk.row, walk.spec.prompt_direction.str(), walk.actor.step_x,
                        walk.actor.step_y);
  if (walk.edit) {
    walk.remembered.step_x = walk.actor.step_x;
    walk.remembered.step_y = walk.actor.step_y;
  }
  walk.next_row();
}

void show_destination(const PromptWalk& walk) {
  const std::string title = board_label(walk.actor.param3, BoardZero::kNone).substr(0, kRoomTitleShown);
  screen_write(kPromptColumn, static_cast<uint8_t>(walk.row), kRoomColour, "Room: " + title);
}

// The destination list ends with "Add new board". The destination is set
// before the board is added, because adding it stores the open board (and
// with it this actor) and opens the new one. When no board can be added
// (the world is full), the destination stays as it was.
void choose_destination(PromptWalk& walk) {
  const int chosen = pick_board(walk.spec.prompt_board.str(), walk.actor.param3, {.offer_add = true});
  if (panel_cancelled) {
    input.key = KEY_ESCAPE;
    return;
  }
  if (chosen < 0 || chosen > kMaxBoardNumber) return;
  walk.actor.param3 = static_cast<uint8_t>(chosen);
  walk.remembered.param3 = walk.actor.param3;
  if (chosen > board_store.last_board) create_board();
}

void prompt_destination(PromptWalk& walk) {
  if (walk.spec.prompt_board.empty()) return;
  if (walk.edit) {
    choose_destination(walk);
  } else {
    show_destination(walk);
  }
  walk.next_row();
}

}  // namespace

void walk_actor_prompts(int16_t index, PromptPass pass) {
  input.key = 0;
  if (!valid_actor_index(index)) return;
  Actor& actor = board.actors[index];
  const uint8_t element = actor_element(actor);
  const uint8_t remembered_slot = element < kElementCount ? element : static_cast<uint8_t>(kEmpty);
  PromptWalk walk{actor, element, element_spec(element), remembered_params[remembered_slot], pass == PromptPass::kEdit};

  prompt_first_param(walk);
  set_projectile_speed(walk);
  // From here on each prompt is visited only while none was cancelled.
  using Step = void (*)(PromptWalk&);
  constexpr Step kLaterSteps[] = {prompt_second_param, prompt_bullet_type, prompt_bullet_source, prompt_direction,
                                  prompt_destination};
  if (!cancelled()) prompt_program(walk, index);
  for (Step step : kLaterSteps) {
    if (cancelled()) break;
    step(walk);
  }
}

void actor_parameter_screen(int16_t index) {
  InputPauseWatch journaling(journal_open_screen);
  sidebar_clear();
  if (!valid_actor_index(index)) return;
  const uint8_t element = actor_element(board.actors[index]);
  mark_world_changed();
  screen_write(kHeadingColumn, kHeadingRow, kHeadingColour, heading_of(element));
  screen_write(kHeadingColumn, kNameRow, kNameColour, element_spec(element).name.str());

  const int16_t open_board = world_header.current_board;
  walk_actor_prompts(index, PromptPass::kShow);
  walk_actor_prompts(index, PromptPass::kEdit);
  // After a destination list added a board the cursor stands on that new
  // board, whose square is not this actor's.
  if (!cancelled() && world_header.current_board == open_board) capture_at_cursor();
}
