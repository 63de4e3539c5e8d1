// Sections: board list; new board; board transfer.
#include "editor/board_list.h"

#include <algorithm>
#include <string>

#include "editor/editor_loop.h"
#include "editor/editor_sidebar.h"
#include "editor/editor_state.h"
#include "panels/file_lists.h"
#include "platform/input.h"
#include "platform/video.h"
#include "view/board_view.h"
#include "view/error_box.h"
#include "view/sidebar.h"
#include "view/text_panel.h"
#include "world/board_outline.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"
#include "world/world_files.h"

// ---- board list --------------------------------------------------------------

std::string board_label(int n, BoardZero zero) {
  if (n == 0 && zero == BoardZero::kNone) return "None";
  if (n == world_header.current_board) return listed_title(n, board.name.str());
  if (n < 0 || n > board_store.last_board) return std::string();
  // Only the title is wanted: the first bytes of the stored form, never more
  // than the board holds.
  uint16_t available = std::min<uint16_t>(board_store.sizes[n], kPackedNameSize);
  uint8_t stored[kPackedNameSize] = {};
  block_load(board_store.blocks[n], stored, available);
  TextField<kPackedNameSize - 1> name;
  name.decode(stored);
  name.length = static_cast<uint8_t>(std::min<int>(name.length, std::max(0, available - 1)));
  return listed_title(n, name.str());
}

int16_t pick_board(std::string_view title, int start, BoardListStyle style) {
  TextPanel panel;
  panel_reset(panel);
  panel.title = std::string(title);
  for (int n = 0; n <= board_store.last_board; ++n) panel_add_item(panel, board_label(n, style.board_0_as_none ? BoardZero::kNone : BoardZero::kTitleScreen));
  if (style.offer_add) panel_add_item(panel, "Add new board");
  // A reference to a board the world lacks (a damaged file) starts the list
  // on its nearest line rather than off the list.
  panel.position = static_cast<int16_t>(std::clamp<int>(start + 1, 1, panel.line_count));
  if (!style.inside_window) panel_open_window(panel);
  panel_run(panel, kPanelNoLinks);
  if (!style.inside_window) panel_close_window(panel);
  panel_clear(panel);
  return static_cast<int16_t>(panel.position - 1);
}

// ---- new board ---------------------------------------------------------------

namespace {

constexpr int kBoardTitleLength = 42;

// The title being typed for a new board, null when none is.
const std::string* title_typed = nullptr;

// While the title is typed, the new board is journaled with it as Enter
// would store it, and keeps its own until then.
void journal_title_typed() {
  if (title_typed == nullptr || title_typed->empty()) {
    journal_open_screen();
    return;
  }
  auto stored = board.name;
  board.name.assign(*title_typed);
  journal_open_screen();
  board.name = stored;
}

}  // namespace

void create_board() {
  if (board_store.last_board >= kMaxBoardNumber) return;
  pack_board();
  board_store.last_board = static_cast<int16_t>(board_store.last_board + 1);
  world_header.current_board = board_store.last_board;
  board_store.sizes[static_cast<size_t>(board_store.last_board)] = 0;
  clear_board();
  redraw_board();
  // A board without a title could not be told apart in the board list.
  do {
    std::string title;
    title_typed = &title;
    {
      InputPauseWatch journaling(journal_title_typed);
      popup_prompt("Room's Title:", title, kBoardTitleLength);
    }
    title_typed = nullptr;
    board.name.assign(title);
  } while (board.name.empty());
  redraw_board();
  // The board's top edge has covered the top row: the new title goes there,
  // whichever list the board was added from.
  show_board_title();
}

// ---- board transfer ------------------------------------------------------------

namespace {

constexpr int kChoiceImport = 0;
constexpr int kChoiceExport = 1;

// Tells the author why a board file was refused, as every refusal does, and
// holds until it is read.
void report_refused_board(const char* reason) { show_sidebar_notice(reason, "Nothing imported"); }

void import_board() {
  ChosenFile chosen = choose_file("MYR Boards", kBoardExtension, boards_list_position);
  if (chosen.name.empty()) return;
  transfer_file_name.assign(chosen.name);
  FileResult result = load_board_file(chosen.name + chosen.extension);
  report_file_error(result.code);
  if (result.outcome == FileOutcome::kTooLarge) report_refused_board("Board too large!");
  if (result.outcome == FileOutcome::kOutOfMemory) report_refused_board("Out of memory!");
  if (!result) return;
  // Its exits named boards of the world it came from.
  for (int direction = 0; direction < 4; ++direction) board.settings.exit(direction) = 0;
  mark_world_changed();
  refresh_editor_screen();
}

void export_board() {
  std::string name = transfer_file_name.str();
  prompt_string("Export board", kBoardExtension, name, FieldMode::kName);
  if (input.key == KEY_ESCAPE || name.empty()) return;
  transfer_file_name.assign(name);
  report_file_error(write_board_file(transfer_file_name.str() + kBoardExtension).code);
}

}  // namespace

void import_export_board() {
  int choice = kChoiceExport;
  prompt_choice(PromptUse::kEdit, 3, "Transfer board:", "Import Export", choice);
  if (input.key != KEY_ESCAPE) {
    if (choice == kChoiceImport) {
      import_board();
    } else {
      export_board();
    }
  }
  redraw_sidebar_legend();
}
