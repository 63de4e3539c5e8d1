/*
 * Builds read-only summaries of boards and turns them into text for lists and maps. A board other
 * than the open one is decoded straight from its stored bytes in stored order: title, cell runs,
 * settings, then actors, each step starting at the offset where the last one ended. The open board
 * is copied from the live tables instead. Both paths fill the cells before looking at actors,
 * because a passage is recognised by the element on the actor's square.
 */
#include "world/board_outline.h"

#include <algorithm>
#include <set>

#include "elements/catalog.h"
#include "world/board_store.h"
#include "world/byte_order.h"

namespace {

// Reads the cell runs from `pos`; returns the offset after them, or 0
// when the bytes end inside them.
uint32_t read_runs(const uint8_t* bytes, uint32_t length, uint32_t pos, BoardOutline& outline) {
  size_t filled = 0;
  while (filled < outline.cells.size()) {
    // Zero can stand for failure because a successful read ends beyond the title, never at offset
    // 0. Runs copied before the bytes gave out stay in the outline.
    if (length - pos < static_cast<uint32_t>(kPackedRunSize)) return 0;
    size_t count = bytes[pos] == 0 ? 256 : bytes[pos];
    Cell cell{bytes[pos + 1], bytes[pos + 2]};
    pos += kPackedRunSize;
    // A last run reaching past the board is clipped: with 1490 cells filled and a count of 20,
    // only 10 are written.
    size_t end = std::min(outline.cells.size(), filled + count);
    std::fill(outline.cells.begin() + static_cast<long>(filled), outline.cells.begin() + static_cast<long>(end), cell);
    filled = end;
  }
  return pos;
}

void add_passage(BoardOutline& outline, uint8_t x, uint8_t y, uint8_t to) {
  if (on_visible_board(x, y) && outline.at(x, y).element == kPassage) outline.passages.push_back({x, y, to});
}

// The actors from `pos`: only where they stand and a passage's destination
// matter here, so programs are stepped over.
void read_actors(const uint8_t* bytes, uint32_t length, uint32_t pos, BoardOutline& outline) {
  if (length - pos < 2) return;
  // The stored count leaves out actor 0, so a count of 2 means three records, and a negative count
  // still reads one.
  int count = std::clamp<int>(get_i16(bytes + pos), 0, kMaxActorIndex);
  pos += 2;
  for (int i = 0; i <= count && length - pos >= static_cast<uint32_t>(Actor::kStoredSize); ++i) {
    const uint8_t* record = bytes + pos;
    add_passage(outline, record[0], record[1], record[10]);
    pos += Actor::kStoredSize;
    int program = get_i16(record + 23);
    // A negative length marks a text shared with an earlier actor, with no bytes of its own to
    // skip. Capping the step at what remains keeps the unsigned length - pos from wrapping round.
    if (program > 0) pos += std::min<uint32_t>(static_cast<uint32_t>(program), length - pos);
  }
}

BoardOutline stored_outline(int n) {
  BoardOutline outline;
  for (int y = 1; y <= kBoardHeight; ++y) {
    for (int x = 1; x <= kBoardWidth; ++x) outline.cells[static_cast<size_t>(y - 1) * kBoardWidth + x - 1] = cleared_cell(x, y);
  }
  uint32_t length = board_store.sizes[n];
  const uint8_t* bytes = length == 0 ? nullptr : board_store.blocks[n].data.get();
  if (length < static_cast<uint32_t>(kPackedNameSize)) return outline;
  TextField<50> name;
  name.decode(bytes);
  outline.title = name.str();
  uint32_t pos = read_runs(bytes, length, kPackedNameSize, outline);
  if (pos == 0 || length - pos < static_cast<uint32_t>(BoardSettings::kStoredSize)) return outline;
  outline.settings.decode(bytes + pos);
  read_actors(bytes, length, pos + BoardSettings::kStoredSize, outline);
  return outline;
}

BoardOutline open_outline() {
  BoardOutline outline;
  outline.title = board.name.str();
  outline.settings = board.settings;
  for (int y = 1; y <= kBoardHeight; ++y) {
    for (int x = 1; x <= kBoardWidth; ++x) outline.cells[static_cast<size_t>(y - 1) * kBoardWidth + x - 1] = board.cells[x][y];
  }
  for (int i = 0; i <= board.actor_count; ++i) {
    const Actor& actor = board.actors[i];
    add_passage(outline, actor.x, actor.y, actor.param3);
  }
  return outline;
}

}  // namespace

// The open board's block holds what was last packed, so later edits show only in memory.
BoardOutline board_outline(int n) { return n == world_header.current_board ? open_outline() : stored_outline(n); }

std::vector<BoardOutline> world_outlines() {
  std::vector<BoardOutline> outlines;
  outlines.reserve(static_cast<size_t>(board_store.last_board) + 1);
  for (int n = 0; n <= board_store.last_board; ++n) outlines.push_back(board_outline(n));
  return outlines;
}

std::string object_name(const ProgramText& program) {
  if (!program || program->empty() || (*program)[0] != '@') return {};
  // Without a carriage return the name runs to the end of the text; "@Bob" followed by one gives
  // "Bob".
  auto end = std::find(program->begin() + 1, program->end(), static_cast<uint8_t>('\r'));
  return std::string(program->begin() + 1, end);
}

std::string listed_title(int n, const std::string& title) { return n == 0 && title.empty() ? "Title screen" : title; }

std::string board_map_line(int n, const BoardOutline& outline) {
  std::string title = listed_title(n, outline.title);
  std::string line = "Board " + std::to_string(n) + " \"" + title + "\" ";
  const char* const letters[4] = {"N", "S", "W", "E"};
  BoardSettings settings = outline.settings;
  for (int side = 0; side < 4; ++side) {
    // Exit 0 means no neighbour and prints as a dash, while a passage to board 0 is a real
    // destination and prints as 0.
    int to = settings.exit(side);
    line += std::string(" ") + letters[side] + ":" + (to == 0 ? std::string("-") : std::to_string(to));
  }
  // The set sorts and drops repeats: passages to 4, 0 and 4 print as "0, 4".
  std::set<int> destinations;
  for (const PassageOutline& passage : outline.passages) destinations.insert(passage.to);
  line += "  passages: ";
  if (destinations.empty()) return line + "none";
  for (auto it = destinations.begin(); it != destinations.end(); ++it) {
    line += (it == destinations.begin() ? "" : ", ") + std::to_string(*it);
  }
  return line;
}

