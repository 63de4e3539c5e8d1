/*
 * Builds one line of text about the open board and the square under the editor's cursor, and
 * writes it in a fixed colour. The line is put together afresh on each call from the cursor, the
 * open board's cells and actors and the world header; no state is kept here between calls. The
 * actor's part comes last and may be empty.
 */
#include "editor/status_line.h"

#include <algorithm>

#include "editor/board_list.h"
#include "editor/editor_state.h"
#include "elements/catalog.h"
#include "export/actor_squares.h"
#include "export/html_page.h"
#include "platform/video.h"
#include "view/sidebar_colours.h"
#include "world/actors.h"
#include "world/board_outline.h"
#include "world/board_store.h"
#include "world/records.h"

namespace {

constexpr uint8_t kStatusColour = kBlackOnGrey;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The text elements have no name of their own: their character tells them.
std::string square_name(const Cell& cell) {
  // A text cell keeps its character in the colour byte, so that byte is shown as a letter here,
  // not as an attribute.
  if (cell.element >= kTextFirst) return "Text " + quoted(std::string(1, static_cast<char>(cell.colour)));
  return element_name(cell.element);
}

// What matters most of the actor on the square, if any: where a passage
// leads, what an object is called, else the parameters its parameter
// screen names.
std::string actor_text(int col, int row, uint8_t element) {
  int index = find_actor_at(static_cast<int16_t>(col), static_cast<int16_t>(row));
  if (index < 0) return {};
  const Actor& actor = board.actors[index];
  if (element == kPassage) {
    std::string to = "to board " + std::to_string(actor.param3);
    // Checked before the title is looked up, since a passage can hold a number past the last
    // board.
    if (actor.param3 > board_store.last_board) return to + " (no such board)";
    return to + " " + quoted(board_label(actor.param3, BoardZero::kTitleScreen));
  }
  if (element == kObject) {
    std::string name = object_name(actor.program);
    return name.empty() ? std::string() : "@" + name;
  }
  std::string parameters = named_parameters(actor, element);
  std::replace(parameters.begin(), parameters.end(), '\n', ',');
  // The search resumes two places on, past the comma and its new space: "a,b,c" becomes "a, b,c",
  // then "a, b, c".
  for (size_t at = parameters.find(','); at != std::string::npos; at = parameters.find(',', at + 2)) {
    parameters.insert(at + 1, " ");
  }
  return parameters;
}

}  // namespace

std::string editor_status_text() {
  int col = editor.cursor_col, row = editor.cursor_row;
  const Cell& cell = board.cells[col][row];
  std::string text = "Board " + std::to_string(world_header.current_board) + " " +
                     quoted(board_label(world_header.current_board, BoardZero::kTitleScreen)) + "  " + std::to_string(col) + "," +
                     std::to_string(row) + "  " + square_name(cell);
  std::string actor = actor_text(col, row, cell.element);
  return actor.empty() ? text : text + "  " + actor;
}

void show_editor_status() { write_status_line(editor_status_text(), kStatusColour); }
