// Sections: board list; new board; board transfer.
#include "editor/board_list.h"

#include <algorithm>
#include <string>

#include "editor/editor_sidebar.h"
#include "editor/editor_state.h"
#include "panels/file_lists.h"
#include "panels/text_panel.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/video.h"
#include "view/board_view.h"
#include "view/error_box.h"
#include "view/sidebar.h"
#include "world/board_store.h"
#include "world/byte_order.h"
#include "world/records.h"
#include "world/world.h"
#include "world/world_files.h"

// ---- board list --------------------------------------------------------------

std::string board_label(int n, bool none_for_0) {
  if (n == 0 && none_for_0) return "None";
  if (n == world_header.current_board) return board.name.str();
  if (n < 0 || n > board_store.last_board) return std::string();
  // Only the title is wanted: the first bytes of the stored form, never more
  // than the board holds.
  uint16_t available = std::min<uint16_t>(board_store.sizes[n], kPackedNameSize);
  uint8_t stored[kPackedNameSize] = {};
  block_load(board_store.blocks[n], stored, available);
  TextField<kPackedNameSize - 1> name;
  name.decode(stored);
  name.length = static_cast<uint8_t>(std::min<int>(name.length, std::max(0, available - 1)));
  return name.str();
}

int16_t pick_board(std::string_view title, int start, bool none_for_0, bool inside_window, bool offer_add) {
  TextPanel panel;
  panel_reset(panel);
  panel.title = std::string(title);
  for (int n = 0; n <= board_store.last_board; ++n) panel_add_item(panel, board_label(n, none_for_0));
  if (offer_add) panel_add_item(panel, "Add new board");
  // A reference to a board the world lacks (a damaged file) starts the list
  // on its nearest line rather than off the list.
  panel.position = static_cast<int16_t>(std::clamp<int>(start + 1, 1, panel.line_count));
  if (!inside_window) panel_open_window(panel);
  panel_run(panel, PANEL_NO_LINKS);
  if (!inside_window) panel_close_window(panel);
  panel_clear(panel);
  return static_cast<int16_t>(panel.position - 1);
}

// ---- new board ---------------------------------------------------------------

namespace {

constexpr int kBoardTitleLength = 42;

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
    popup_prompt("Room's Title:", title, kBoardTitleLength);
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

// Tells the author why a board file was refused, and holds until it is read.
void report_refused_board(const char* reason) {
  sidebar_clear_row(4);
  sidebar_clear_row(5);
  screen_write(62, 5, 0x1E, reason);
  error_beep();
}

// Reads the whole board file into the io buffer. False when it could not be
// read whole, which has then been reported; nothing of the world is touched
// either way, so a bad file can never cost the author the open board.
bool read_board_file(const std::string& file_name, uint16_t& size) {
  ByteFile file;
  file_open_read(file, file_name);
  if (report_io_error()) return false;
  uint8_t size_bytes[2];
  bool have_size = file_read_block(file, size_bytes, 2);
  size = have_size ? get_u16(size_bytes) : 0;
  bool fits = size <= kMaxPackedBoardSize;
  if (have_size && fits) {
    ensure_io_buffer(size);
    file_read_block(file, io_buffer.data.get(), size);
  }
  file_close(file);
  if (report_io_error()) return false;
  if (!fits) {
    report_refused_board("Board too large!");
    return false;
  }
  return true;
}

// Puts the size bytes in the io buffer in place of the current board and
// opens them. The old block goes only once the new one exists.
bool replace_current_board(uint16_t size) {
  MemBlock fresh;
  if (!block_alloc(fresh, size)) {
    report_refused_board("Out of memory!");
    return false;
  }
  block_store(fresh, io_buffer.data.get(), size);
  int16_t n = world_header.current_board;
  block_free(board_store.blocks[n], board_store.sizes[n]);
  block_copy_handle(fresh, board_store.blocks[n]);
  board_store.sizes[n] = size;
  unpack_board(n);
  return true;
}

void import_board() {
  std::string name = choose_file("MYR Boards", kBoardExtension, boards_list_position);
  if (name.empty()) return;
  transfer_file_name.assign(name);
  uint16_t size = 0;
  if (!read_board_file(transfer_file_name.str() + kBoardExtension, size)) return;
  if (!replace_current_board(size)) return;
  // Its exits named boards of the world it came from.
  for (int direction = 0; direction < 4; ++direction) board.settings.exit(direction) = 0;
  mark_world_changed();
  refresh_editor_screen();
}

void export_board() {
  std::string name = transfer_file_name.str();
  prompt_string("Export board", kBoardExtension, name, FIELD_NAME);
  if (input.key == KEY_ESCAPE || name.empty()) return;
  transfer_file_name.assign(name);
  // Written beside an existing file of that name, which a failed write keeps.
  ByteFile file;
  file_create(file, transfer_file_name.str() + kBoardExtension, ReplaceMode::kSafely);
  if (report_io_error()) return;
  int16_t n = world_header.current_board;
  pack_board();
  write_board_entry(file, n);
  unpack_board(n);
  file_close(file);
  report_io_error();
}

}  // namespace

void import_export_board() {
  int choice = kChoiceExport;
  prompt_choice(true, 3, "Transfer board:", "Import Export", choice);
  if (input.key != KEY_ESCAPE) {
    if (choice == kChoiceImport) {
      import_board();
    } else {
      export_board();
    }
  }
  redraw_sidebar_legend();
}
