// Sections: board deletion; dialog.
#include "editor/world_info.h"

#include <cassert>
#include <string>

#include "editor/board_info.h"
#include "editor/board_list.h"
#include "editor/editor_loop.h"
#include "editor/editor_sidebar.h"
#include "editor/editor_state.h"
#include "elements/catalog.h"
#include "platform/video.h"
#include "view/load_progress.h"
#include "view/sidebar.h"
#include "view/sidebar_colours.h"
#include "view/text_panel.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"

// ---- board deletion ------------------------------------------------------------------

int16_t shifted_board_number(int v, int removed) {
  // With board 3 removed, 5 becomes 4, 3 becomes -1 and 2 stays 2.
  if (v > removed) return static_cast<int16_t>(v - 1);
  if (v == removed) return -1;
  return static_cast<int16_t>(v);
}

namespace {

// Renumbers the open board's exits and passages; false when a passage led
// to the deleted board and now leads to board 0.
bool renumber_open_board(int removed) {
  for (int direction = 0; direction < 4; ++direction) {
    uint8_t& exit = board.settings.exit(direction);
    int16_t shifted = shifted_board_number(exit, removed);
    // An exit to the removed board becomes 0, because -1 stored in a byte would read as 255. An
    // exit that is already 0 stays 0, as the removed board is 1 or higher.
    exit = static_cast<uint8_t>(shifted < 0 ? 0 : shifted);
  }
  bool all_kept = true;
  for (int i = 1; i <= board.actor_count; ++i) {
    Actor& actor = board.actors[i];
    // The position is tested first because it indexes the cells. Only on a passage is param3
    // renumbered as a board.
    if (!on_board_grid(actor.x, actor.y) || board.cells[actor.x][actor.y].element != kPassage) continue;
    int16_t shifted = shifted_board_number(actor.param3, removed);
    if (shifted < 0) {
      shifted = 0;
      all_kept = false;
    }
    actor.param3 = static_cast<uint8_t>(shifted);
  }
  return all_kept;
}

// Takes board b's block out of the store and moves the blocks after it down.
void drop_board_block(int b) {
  int old_last = board_store.last_board;
  // Freed before the loop copies the next handle over it. Going upwards, each handle is copied
  // down before its own slot is overwritten: with b = 2 and last board 4, slot 3 goes to 2, then 4
  // to 3.
  block_free(board_store.blocks[b], board_store.sizes[b]);
  for (int i = b + 1; i <= old_last; ++i) {
    block_copy_handle(board_store.blocks[i], board_store.blocks[i - 1]);
    board_store.sizes[i - 1] = board_store.sizes[i];
  }
  // The last slot's handle now lives one below: the slot itself is empty.
  board_store.blocks[old_last] = MemBlock{};
  board_store.sizes[old_last] = 0;
  board_store.last_board = static_cast<int16_t>(old_last - 1);
}

}  // namespace

bool remove_board(int b) {
  assert(b >= 1 && b <= board_store.last_board && "the title board is never deleted");
  sidebar_clear_row(4);
  sidebar_clear_row(5);
  screen_write(62, 5, kWhiteOnBlue, "Editing.....");
  int progress = 0;
  bool all_kept = true;
  // Worked out before the loop below opens the other boards, while the header still names the
  // author's board.
  int16_t new_current = shifted_board_number(world_header.current_board, b);
  if (new_current < 0) new_current = 0;
  // The store keeps its old numbering during this pass, so i and b mean the same boards
  // throughout; the blocks move only once every board has been renumbered.
  for (int16_t i = 0; i <= board_store.last_board; ++i) {
    show_load_progress(progress);
    change_board(i);
    if (!renumber_open_board(b)) all_kept = false;
  }
  show_load_progress(progress);
  // The last board visited is still open with its new numbers, so it is packed before the slots
  // move.
  pack_board();
  drop_board_block(b);
  unpack_board(new_current);
  return all_kept;
}

// ---- dialog --------------------------------------------------------------------------

namespace {

// Panel positions count from 1 in the order build_lines adds the lines, position 2 being the blank
// one. A line added or moved there needs these numbers changed too.
constexpr int kHealthLine = 1;
constexpr int kDeleteLine = 3;
constexpr int kExitLine = 4;

constexpr const char* kPassageWarning[] = {
    "$Warning",
    "",
    "Some passages have had their destination",
    "boards reset.",
};

void build_lines(TextPanel& panel) {
  panel_add_line(panel, " Starting health: " + std::to_string(world_header.health));
  panel_add_line(panel, "");
  panel_add_line(panel, "!;Delete board");
  panel_add_line(panel, "!;Exit");
}

// Shows the warning in the dialog's panel until the author leaves it.
void warn_of_reset_passages(TextPanel& panel) {
  panel_clear(panel);
  panel.position = 1;
  for (const char* line : kPassageWarning) panel_add_line(panel, line);
  panel_run(panel, 0);
}

// The board list without "Add new board"; board 0 is never deleted.
void delete_chosen_board(TextPanel& panel) {
  int16_t chosen =
      pick_board("Delete board", world_header.current_board, {.board_0_as_none = true, .inside_window = true});
  // Picking board 0 ends the command just as cancelling does, so remove_board is given only
  // 1..last_board.
  if (panel_cancelled || chosen <= 0 || chosen > board_store.last_board) return;
  if (!remove_board(chosen)) warn_of_reset_passages(panel);
  // The spinner took the sidebar's rows.
  redraw_sidebar_legend();
}

}  // namespace

void world_settings_dialog() {
  InputPauseWatch journaling(journal_open_screen);
  TextPanel panel;
  panel_reset(panel);
  panel.title = "World Information";
  panel_open_window(panel);
  bool done = false;
  while (!done) {
    // The lines are built again on each pass, after the clear at the bottom of the loop, so a new
    // starting health shows at once.
    build_lines(panel);
    panel_run(panel, kPanelChoice);
    if (panel_cancelled || panel.position == kExitLine) {
      panel_close_window(panel);
      done = true;
    } else {
      mark_world_changed();
      uint32_t value = 0;
      if (panel.position == kHealthLine) {
        if (prompt_decimal("Health?", "", world_header.health, value)) {
          world_header.health = static_cast<int16_t>(static_cast<uint16_t>(value));
        }
        redraw_sidebar_legend();
      } else if (panel.position == kDeleteLine) {
        delete_chosen_board(panel);
        done = true;
      }
    }
    panel_clear(panel);
  }
}
