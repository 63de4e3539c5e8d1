// Sections: the records; seeing the world; naming a step; recording;
// moving through the history; comparing at the end of a turn or a run;
// reading it.
#include "editor/history.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "editor/board_list.h"
#include "editor/editor_state.h"
#include "editor/history_rule.h"
#include "platform/run_time_stop.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"

namespace {

// ---- the records -----------------------------------------------------------

// One board as a step changed it. Where a small edit made a new block that
// nothing else holds (a plot on a busy board), the step keeps only the bytes
// that differ between before and after; undo and redo rebuild the block
// from its neighbour state, which the store holds at that moment. Otherwise
// (a new or deleted board, a deletion's renumbering, a cleared board) it
// keeps both blocks' handles, shared with the store and the other steps.
struct BoardChange {
  int16_t index = 0;
  uint16_t size_before = 0, size_after = 0;
  MemBlock before, after;  // whole form; an empty block of size 0: no such board
  bool delta = false;      // delta form: the bytes between a common start and end
  uint16_t prefix = 0, suffix = 0;
  std::vector<uint8_t> middle_before, middle_after;
};

// How a step may grow over the turns that follow it.
enum class StepKind : uint8_t {
  kSingle,  // one turn
  kStroke,  // Shift-arrows or draw mode, until the stroke ends
  kTyping,  // text mode, until a key other than a character or Backspace
};

struct Step {
  std::string name;
  StepKind kind = StepKind::kSingle;
  WorldHeader header_before, header_after;
  int16_t last_before = 0, last_after = 0;
  std::vector<BoardChange> changes;
  int16_t board = 0;                 // the board open after the change, the one it was made on
  int16_t board_before = 0;          // the board open before it (another after adding or deleting boards)
  std::string board_title;           // the title `board` had when the change was made
  int16_t col = 1, row = 1;          // where the cursor was when it began
  size_t bytes = 0;                  // memory of the boards this step alone holds
};

// The world as the history last saw it: the state that the step at the
// present position leaves, which undo and redo move from. A board keeps the
// bytes it had in that state (as loaded, or as a step left it) while the
// store packs it again unchanged, in the packer's own form, on leaving it or
// saving: undoing gives back those bytes, not a repacking of them.
struct Seen {
  WorldHeader header;
  int16_t last_board = 0;
  std::array<MemBlock, kMaxBoards> blocks;  // each board's bytes in that state
  std::array<uint16_t, kMaxBoards> sizes{};
  std::array<MemBlock, kMaxBoards> stored;  // what the store held when last compared
  std::array<uint16_t, kMaxBoards> stored_sizes{};
};

using Squares = std::array<std::array<Cell, kBoardHeight + 2>, kBoardWidth + 2>;

// What the turn started from, for placing and counting a step it starts.
struct TurnStart {
  int16_t board = 0;
  int16_t col = 1, row = 1;
  EntryMode mode = EntryMode::kNone;
  bool world_changed = false;
  uint32_t change_marks = 0;
  Squares squares{};
  KeyCode key = 0;                                      // the turn's own input
  bool moved = false;
  bool fire = false;
  PointerAction pointer = PointerAction::kNone;         // a mouse report of the turn
};

struct History {
  bool started = false;
  std::deque<Step> steps;
  size_t applied = 0;       // steps[0 .. applied) are in the world
  long saved = 0;           // the `applied` value at which the world is as saved; -1: none
  size_t bytes = 0;
  Seen seen;
  TurnStart turn;
  bool stroke_open = false;  // the newest step may still grow
  Squares stroke_start{};    // the open stroke's board before it began
  std::string command_name;  // the name the turn's command gave its step, if any
  std::string last_moved;
  StepKind waiting_run = StepKind::kSingle;  // the run whose comparison waits; kSingle: none
  int quiet_turns = 0;                        // turns in a row that read no input
  uint32_t marks_at_turn = 0;  // world_change_count as this very turn began
};
History history;

// ---- seeing the world --------------------------------------------------------

void copy_squares(Squares& to) {
  for (int x = 0; x <= kBoardWidth + 1; ++x) {
    for (int y = 0; y <= kBoardHeight + 1; ++y) to[x][y] = board.cells[x][y];
  }
}

int changed_squares(const Squares& from) {
  int count = 0;
  for (int x = 1; x <= kBoardWidth; ++x) {
    for (int y = 1; y <= kBoardHeight; ++y) {
      const Cell& a = from[x][y];
      const Cell& b = board.cells[x][y];
      if (a.element != b.element || a.colour != b.colour) ++count;
    }
  }
  return count;
}

bool same_bytes(const MemBlock& a, uint16_t size_a, const MemBlock& b, uint16_t size_b) {
  if (size_a != size_b) return false;
  if (a.data == b.data || size_a == 0) return true;
  if (!a.data || !b.data) return false;
  return std::memcmp(a.data.get(), b.data.get(), size_a) == 0;
}

const uint8_t* block_bytes(const MemBlock& block) { return block.data ? block.data.get() : nullptr; }

// A block of the neighbour state's bytes with the differing middle put
// back, made in place: a board is up to 65,500 bytes, and an undo makes one.
MemBlock splice(const MemBlock& from, uint16_t size, const BoardChange& change, const std::vector<uint8_t>& middle) {
  const uint8_t* bytes = block_bytes(from);
  size_t total = size_t{change.prefix} + middle.size() + change.suffix;
  MemBlock block;
  if (!block_alloc(block, static_cast<uint16_t>(total))) run_time_stop(kRunTimeOutOfMemory);
  if (total == 0) return block;
  uint8_t* out = block.data.get();
  std::memcpy(out, bytes, change.prefix);
  if (!middle.empty()) std::memcpy(out + change.prefix, middle.data(), middle.size());
  std::memcpy(out + change.prefix + middle.size(), bytes + size - change.suffix, change.suffix);
  return block;
}

// A plot changes a few bytes of a board of up to 65,500: the equal runs
// around them are passed over a block at a time.
constexpr size_t kCompareBlock = 64;

// The number of bytes, up to n, that a and b start with alike.
size_t common_start(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t equal = 0;
  while (equal + kCompareBlock <= n && std::memcmp(a + equal, b + equal, kCompareBlock) == 0) equal += kCompareBlock;
  while (equal < n && a[equal] == b[equal]) ++equal;
  return equal;
}

// The number of bytes, up to n, that the bytes ending at a_end and b_end end
// with alike.
size_t common_end(const uint8_t* a_end, const uint8_t* b_end, size_t n) {
  size_t equal = 0;
  while (equal + kCompareBlock <= n &&
         std::memcmp(a_end - equal - kCompareBlock, b_end - equal - kCompareBlock, kCompareBlock) == 0) {
    equal += kCompareBlock;
  }
  while (equal < n && a_end[-1 - static_cast<ptrdiff_t>(equal)] == b_end[-1 - static_cast<ptrdiff_t>(equal)]) ++equal;
  return equal;
}

// The stored form of a change from `before` to `after`: the differing
// middle alone when it is small beside the boards.
BoardChange compact_change(int16_t index, const MemBlock& before, uint16_t size_before, const MemBlock& after,
                           uint16_t size_after) {
  BoardChange change;
  change.index = index;
  change.size_before = size_before;
  change.size_after = size_after;
  change.before = before;
  change.after = after;
  const uint8_t* a = block_bytes(before);
  const uint8_t* b = block_bytes(after);
  if (a == nullptr || b == nullptr || size_before == 0 || size_after == 0) return change;
  size_t shorter = std::min(size_before, size_after);
  size_t prefix = common_start(a, b, shorter);
  size_t suffix = common_end(a + size_before, b + size_after, shorter - prefix);
  size_t middle = size_before + size_after - 2 * (prefix + suffix);
  if (middle * 4 > static_cast<size_t>(size_before) + size_after) return change;
  change.delta = true;
  change.prefix = static_cast<uint16_t>(prefix);
  change.suffix = static_cast<uint16_t>(suffix);
  change.middle_before.assign(a + prefix, a + size_before - suffix);
  change.middle_after.assign(b + prefix, b + size_after - suffix);
  change.before = change.after = MemBlock{};
  return change;
}

// The block before the change, given the block after it.
MemBlock block_before(const BoardChange& change, const MemBlock& after) {
  return change.delta ? splice(after, change.size_after, change, change.middle_before) : change.before;
}

bool title_changed(const BoardChange& change) {
  if (change.size_before == 0 || change.size_after == 0) return true;
  if (change.delta) return change.prefix < kPackedNameSize;
  return std::memcmp(block_bytes(change.before), block_bytes(change.after), kPackedNameSize) != 0;
}

void see_world() {
  Seen& seen = history.seen;
  seen.header = world_header;
  seen.last_board = board_store.last_board;
  seen.blocks = seen.stored = board_store.blocks;
  seen.sizes = seen.stored_sizes = board_store.sizes;
}

// True when `block`, read and packed again, gives the bytes the store holds
// for board n: the same board in a form of its own.
bool packs_to_stored(const MemBlock& block, uint16_t size, int16_t n) {
  if (!block.data || size == 0 || !scan_board_bytes(block.data.get(), size).ok()) return false;
  BoardState open_board = board;
  unpack_board_bytes(block.data.get(), size);
  std::vector<uint8_t> again = open_board_bytes();
  board = std::move(open_board);
  const MemBlock& stored = board_store.blocks[n];
  return stored.data && again.size() == board_store.sizes[n] &&
         std::memcmp(again.data(), stored.data.get(), again.size()) == 0;
}

// After a turn that marked no change. A board packed again in the packer's
// form keeps the bytes it had, for undoing to give back; one whose squares
// changed by being drawn (a star turns its colour each time it is drawn)
// is seen as it now stands, so that its old block is let go rather than
// held beside the new one (a tour of a large world would hold it twice).
void see_store(const std::vector<BoardChange>& changes) {
  Seen& seen = history.seen;
  if (seen.last_board != board_store.last_board || !same_stored_header(seen.header, world_header)) {
    see_world();
    return;
  }
  seen.header = world_header;
  seen.stored = board_store.blocks;
  seen.stored_sizes = board_store.sizes;
  for (const BoardChange& change : changes) {
    int16_t n = change.index;
    if (packs_to_stored(seen.blocks[n], seen.sizes[n], n)) continue;
    seen.blocks[n] = board_store.blocks[n];
    seen.sizes[n] = board_store.sizes[n];
  }
}

// The boards that differ from what the history saw. A board whose bytes are
// those the store held, or those of the state seen, under a new handle
// (packed again unchanged) is taken as seen.
std::vector<BoardChange> changed_boards() {
  std::vector<BoardChange> changes;
  Seen& seen = history.seen;
  int last = std::max(seen.last_board, board_store.last_board);
  for (int i = 0; i <= last; ++i) {
    bool was = i <= seen.last_board, is = i <= board_store.last_board;
    MemBlock before = was ? seen.blocks[i] : MemBlock{};
    MemBlock after = is ? board_store.blocks[i] : MemBlock{};
    uint16_t size_before = was ? seen.sizes[i] : 0, size_after = is ? board_store.sizes[i] : 0;
    if (was && is &&
        (same_bytes(seen.stored[i], seen.stored_sizes[i], after, size_after) ||
         same_bytes(before, size_before, after, size_after))) {
      seen.stored[i] = after;
      continue;
    }
    changes.push_back(compact_change(static_cast<int16_t>(i), before, size_before, after, size_after));
  }
  return changes;
}

// ---- naming a step ---------------------------------------------------------

std::string squares_text(int count) { return std::to_string(count) + (count == 1 ? " square" : " squares"); }

// The first board whose title differs: the one a deletion took out.
int16_t first_board_renamed(const Step& step) {
  for (const BoardChange& change : step.changes) {
    if (title_changed(change)) return change.index;
  }
  return step.changes.empty() ? 0 : step.changes.front().index;
}

// A single step is named by what it did to the boards when it added or
// deleted one, and otherwise by its command (the command table's step
// column, or the command itself).
std::string command_step_name(const Step& step) {
  if (step.last_after > step.last_before) return "Add board " + std::to_string(step.last_after);
  if (step.last_after < step.last_before) return "Delete board " + std::to_string(first_board_renamed(step));
  if (!history.command_name.empty()) return history.command_name;
  return "Change";
}

// ---- recording ---------------------------------------------------------------

StepKind kind_of_turn(const TurnStart& turn) {
  KeyCode key = turn.key;
  bool moved = turn.moved;
  if (turn.mode == EntryMode::kText && ((key >= 32 && key <= 127) || key == KEY_BACKSPACE)) {
    return StepKind::kTyping;
  }
  // A drag of the mouse plots as a Shift-arrow stroke does.
  if ((turn.fire && moved) || turn.pointer == PointerAction::kDrag ||
      (turn.mode == EntryMode::kDraw && editor.entry_mode == EntryMode::kDraw && (key == 0 || moved))) {
    return StepKind::kStroke;
  }
  return StepKind::kSingle;
}

// True when a turn of this kind that changed the world grows the newest
// step rather than starting one.
bool grows_open_step(StepKind kind) {
  return kind != StepKind::kSingle && history.stroke_open && history.applied == history.steps.size() &&
         !history.steps.empty() && history.steps.back().kind == kind &&
         history.steps.back().board == world_header.current_board;
}

size_t bytes_of(const Step& step) {
  size_t bytes = sizeof(Step) + step.name.size() + step.changes.size() * sizeof(BoardChange);
  for (const BoardChange& change : step.changes) {
    bytes += change.delta ? change.middle_before.size() + change.middle_after.size()
                          : size_t{change.size_before} + change.size_after;
  }
  return bytes;
}

void drop_oldest_while_over() {
  while (history.steps.size() > 1 &&
         (history.steps.size() > kHistoryMaxSteps || history.bytes > kHistoryMaxBytes)) {
    history.bytes -= history.steps.front().bytes;
    history.steps.pop_front();
    --history.applied;
    history.saved = history.saved > 0 ? history.saved - 1 : -1;
  }
}

void push_step(Step step) {
  // A change after undoing drops the steps that were undone.
  while (history.steps.size() > history.applied) {
    history.bytes -= history.steps.back().bytes;
    history.steps.pop_back();
  }
  if (history.saved > static_cast<long>(history.applied)) history.saved = -1;
  step.bytes = bytes_of(step);
  history.bytes += step.bytes;
  history.steps.push_back(std::move(step));
  ++history.applied;
  drop_oldest_while_over();
}

// Folds this turn's changes into the open step: each board keeps the state
// from before the step began.
void grow_step(Step& step, std::vector<BoardChange>& changes) {
  history.bytes -= step.bytes;
  for (BoardChange& change : changes) {
    auto same = std::find_if(step.changes.begin(), step.changes.end(),
                             [&](const BoardChange& c) { return c.index == change.index; });
    if (same == step.changes.end()) {
      step.changes.push_back(std::move(change));
      continue;
    }
    // This turn started from the step's own after state, which the history
    // last saw: rebuild the state before the step from it.
    MemBlock first = block_before(*same, history.seen.blocks[change.index]);
    *same = compact_change(change.index, first, same->size_before, board_store.blocks[change.index], change.size_after);
  }
  step.header_after = world_header;
  step.last_after = board_store.last_board;
  step.bytes = bytes_of(step);
  history.bytes += step.bytes;
}

std::string grown_name(StepKind kind) {
  int count = changed_squares(history.stroke_start);
  return kind == StepKind::kTyping ? "Type " + std::to_string(count) + (count == 1 ? " character" : " characters")
                                   : "Plot " + squares_text(count);
}

// After recording a step of the boards changed: those boards are seen as
// the store now holds them; the others keep the bytes of the state seen.
void see_recorded(const std::vector<int16_t>& changed) {
  Seen& seen = history.seen;
  seen.header = world_header;
  seen.last_board = board_store.last_board;
  seen.stored = board_store.blocks;
  seen.stored_sizes = board_store.sizes;
  for (int16_t i : changed) {
    seen.blocks[i] = board_store.blocks[i];
    seen.sizes[i] = board_store.sizes[i];
  }
}

void record(std::vector<BoardChange> changes, StepKind kind) {
  std::vector<int16_t> changed;
  for (const BoardChange& change : changes) changed.push_back(change.index);
  if (grows_open_step(kind)) {
    Step& step = history.steps.back();
    grow_step(step, changes);
    step.name = grown_name(kind);
  } else {
    Step step;
    step.kind = kind;
    step.header_before = history.seen.header;
    step.header_after = world_header;
    step.last_before = history.seen.last_board;
    step.last_after = board_store.last_board;
    step.changes = std::move(changes);
    step.board = world_header.current_board;
    step.board_before = history.turn.board;
    // Adding or deleting a board renumbers the boards after it: the list
    // names the board by the title it had.
    step.board_title = board_label(step.board, BoardZero::kTitleScreen);
    step.col = history.turn.col;
    step.row = history.turn.row;
    if (kind != StepKind::kSingle) history.stroke_start = history.turn.squares;
    push_step(std::move(step));
    Step& pushed = history.steps.back();
    pushed.name = kind == StepKind::kSingle ? command_step_name(pushed) : grown_name(kind);
  }
  history.stroke_open = kind != StepKind::kSingle;
  see_recorded(changed);
}

bool turn_had_input(const TurnStart& turn) {
  return turn.key != 0 || turn.moved || turn.fire || turn.pointer != PointerAction::kNone;
}

// ---- moving through the history ----------------------------------------------

void put_board(int16_t index, const MemBlock& block, uint16_t size) {
  board_store.blocks[index] = block;
  board_store.sizes[index] = size;
}

// Which side of a change or a step the world is brought to: before it (an
// undo) or after it (a redo).
enum class StepSide : uint8_t { kBefore, kAfter };

// Puts one board as it was before or after the change; the state seen holds
// the other side at that moment.
void restore_board(const BoardChange& change, StepSide side) {
  const bool forward = side == StepSide::kAfter;
  uint16_t size = forward ? change.size_after : change.size_before;
  if (!change.delta) {
    put_board(change.index, forward ? change.after : change.before, size);
    return;
  }
  // The bytes of the state moved from, as the step holds them: the store
  // may hold the board packed again since, in another form.
  const MemBlock& other = history.seen.blocks[change.index];
  uint16_t other_size = forward ? change.size_before : change.size_after;
  put_board(change.index, splice(other, other_size, change, forward ? change.middle_after : change.middle_before),
            size);
}

// Brings the world to the state before or after a step and opens the board
// that was open then.
void apply(const Step& step, StepSide side) {
  const bool forward = side == StepSide::kAfter;
  for (const BoardChange& change : step.changes) restore_board(change, side);
  // The world's name is the file it was last saved as, whatever the step.
  TextField<20> name = world_header.world_name;
  world_header = forward ? step.header_after : step.header_before;
  world_header.world_name = name;
  board_store.last_board = forward ? step.last_after : step.last_before;
  for (int i = board_store.last_board + 1; i < kMaxBoards; ++i) put_board(static_cast<int16_t>(i), MemBlock{}, 0);
  int16_t open = std::min(forward ? step.board : step.board_before, board_store.last_board);
  world_header.current_board = open;
  unpack_board(open);
  editor.cursor_col = std::clamp<int16_t>(step.col, 1, kBoardWidth);
  editor.cursor_row = std::clamp<int16_t>(step.row, 1, kBoardHeight);
  history.last_moved = step.name;
  history.stroke_open = false;
  see_world();
  rule_check_take_start();
}

void update_world_changed() { world_changed = static_cast<long>(history.applied) != history.saved; }

// ---- comparing at the end of a turn or a run -----------------------------------

// What the turn begins from, for placing and counting a step it starts.
void take_turn_start(TurnStart& turn) {
  turn.board = world_header.current_board;
  turn.col = editor.cursor_col;
  turn.row = editor.cursor_row;
  turn.world_changed = world_changed;
  turn.change_marks = world_change_count;
  copy_squares(turn.squares);
}

void note_input(TurnStart& turn) {
  turn.key = input.key;
  turn.moved = input.delta_x != 0 || input.delta_y != 0;
  turn.fire = input.fire;
  turn.pointer = input.pointer.action;
}

// Saved in this turn: the world as it stands is the saved one.
void note_saved_world() {
  if (history.turn.world_changed && !world_changed) history.saved = static_cast<long>(history.applied);
}

// Compares the world with what the history last saw and records what
// changed as a step of `kind`.
void compare_and_record(StepKind kind) {
  history.waiting_run = StepKind::kSingle;
  store_open_board();
  std::vector<BoardChange> changes = changed_boards();
  bool changed = !changes.empty() || !same_stored_header(world_header, history.seen.header) ||
                 board_store.last_board != history.seen.last_board;
  // Only what the editor's operations mark as a change is a step: saving
  // writes the world's name into the header, and that is no edit.
  if (changed && world_change_count != history.turn.change_marks) {
    record(std::move(changes), kind);
    update_world_changed();
    return;
  }
  if (changed) see_store(changes);
  note_saved_world();
  // A command that marked a change and changed nothing (Enter through a
  // parameter screen, a cut of empty squares) leaves the world as saved.
  if (world_change_count != history.turn.change_marks) update_world_changed();
}

// True when nothing but the open board can differ from what the history saw:
// every stored block is the one it saw, and so are the header and the board
// count. The open board changes only by the editor's edits, which mark the
// world changed.
bool store_as_seen() {
  const Seen& seen = history.seen;
  if (board_store.last_board != seen.last_board) return false;
  for (int i = 0; i <= board_store.last_board; ++i) {
    if (board_store.blocks[i].data != seen.stored[i].data || board_store.sizes[i] != seen.stored_sizes[i]) return false;
  }
  return same_stored_header(world_header, seen.header);
}

// The rule of comparing. Every turn that marked a change is compared with
// what the history saw, at its end, and what changed is a step or grows the
// open one, with one exception: a turn of typing or of a stroke that grows
// the newest step (the run under way) is not compared. The run's comparison
// (a pack of the open board) waits and is made once, when the run ends:
// before the first turn that does not go on with it acts, before any move
// through the history, or once the editor, with nothing more to do, has
// shown the run's last key. That is the second turn in a row without input:
// a wait for input that returns at once after keys were read shows nothing,
// the next one shows the screen. So a run typed ahead costs one comparison,
// and the comparison never holds back a key's update. A turn that marked no
// change has nothing to compare (the editor marks every edit it makes),
// unless a stored board is not the one the history saw. Draw mode plots
// before a turn reads its key, so its turns are compared one by one.
//
// `comparison_at_end` and `run_ends_at_read` are the two places that apply it.
enum class Comparison : uint8_t {
  kNone,          // nothing to compare
  kNow,           // compare the turn's changes
  kAtTheRunsEnd,  // the turn goes on with the run, whose comparison waits
};

Comparison comparison_at_end(StepKind kind) {
  const TurnStart& turn = history.turn;
  if (!turn_had_input(turn) && editor.entry_mode != EntryMode::kDraw) return Comparison::kNone;
  bool marked = world_change_count != turn.change_marks;
  bool drawing = turn.mode == EntryMode::kDraw || editor.entry_mode == EntryMode::kDraw;
  if (kind != StepKind::kSingle && !drawing) {
    if (history.waiting_run != StepKind::kSingle) return Comparison::kAtTheRunsEnd;
    if (!marked) return Comparison::kNone;
    if (grows_open_step(kind)) return Comparison::kAtTheRunsEnd;
  }
  if (!marked && store_as_seen()) return Comparison::kNone;
  return Comparison::kNow;
}

// True when the turn just read, `next`, ends the run whose comparison waits.
bool run_ends_at_read(const TurnStart& next) {
  if (history.waiting_run == StepKind::kSingle) return false;
  if (!turn_had_input(next)) return history.quiet_turns >= 2;
  return kind_of_turn(next) != history.waiting_run;
}

// Compares the run whose comparison waits, as its last turn would have, and
// lets the turn under way start from the world as it now stands.
void end_waiting_run() {
  if (history.waiting_run == StepKind::kSingle) return;
  compare_and_record(history.waiting_run);
  take_turn_start(history.turn);
}

}  // namespace

void history_reset() {
  history.steps.clear();
  history.applied = 0;
  history.bytes = 0;
  history.saved = world_changed ? -1 : 0;
  history.stroke_open = false;
  history.waiting_run = StepKind::kSingle;
  history.quiet_turns = 0;
  history.started = true;
  // A board read from a block of a form of its own keeps that block, so
  // that undoing every step gives back the bytes it was loaded with.
  if (!open_board_as_stored()) store_open_board();
  see_world();
  // A world loaded or made anew in the middle of a turn is the start of the
  // turn's comparison, not a change of it.
  history.turn.change_marks = history.marks_at_turn = world_change_count;
  rule_check_take_start();
}

void history_begin_turn() {
  if (!history.started) history_reset();
  TurnStart& turn = history.turn;
  turn.mode = editor.entry_mode;
  // A turn that goes on with a run not yet compared counts its marks from
  // where the waiting began; it starts no step of its own, so what it began
  // from is taken only if it turns out to end the run.
  if (history.waiting_run == StepKind::kSingle) take_turn_start(turn);
  turn.key = 0;
  turn.moved = turn.fire = false;
  turn.pointer = PointerAction::kNone;
  history.command_name.clear();
  history.marks_at_turn = world_change_count;
  rule_check_take_start();
}

void history_note_turn_read() {
  TurnStart next = history.turn;
  note_input(next);
  history.quiet_turns = turn_had_input(next) ? 0 : history.quiet_turns + 1;
  // The run ends here, before this turn changes anything.
  if (run_ends_at_read(next)) end_waiting_run();
}

void history_note_turn_input() {
  TurnStart& turn = history.turn;
  note_input(turn);
  // A press of the mouse has put the cursor on the square the turn acts on
  // (a right click opens the parameters of what is there): the step is
  // made there, not where the keyboard left the cursor.
  if (turn.pointer == PointerAction::kPress && history.waiting_run == StepKind::kSingle) {
    turn.col = editor.cursor_col;
    turn.row = editor.cursor_row;
  }
}

void history_end_turn() {
  KeyCode key = history.turn.key;
  rule_check_end_turn(key, world_change_count != history.marks_at_turn);
  if (!turn_had_input(history.turn) && editor.entry_mode != EntryMode::kDraw) return;
  StepKind kind = kind_of_turn(history.turn);
  // Another command, or a new press of the mouse, ends a stroke; idle turns
  // and the release of the button do not.
  bool ends_stroke = key != 0 || history.turn.pointer == PointerAction::kPress;
  if (kind == StepKind::kSingle && ends_stroke) history.stroke_open = false;
  switch (comparison_at_end(kind)) {
    case Comparison::kNone:
      note_saved_world();
      return;
    case Comparison::kAtTheRunsEnd:
      history.waiting_run = kind;
      // The run's step is named as it grows, so the history reads right
      // while its comparison waits.
      history.steps.back().name = grown_name(kind);
      return;
    case Comparison::kNow:
      compare_and_record(kind);
      return;
  }
}

void history_name_step(const std::string& name) { history.command_name = name; }

bool history_undo() {
  end_waiting_run();
  if (history.applied == 0) return false;
  --history.applied;
  apply(history.steps[history.applied], StepSide::kBefore);
  update_world_changed();
  return true;
}

bool history_redo() {
  end_waiting_run();
  if (history.applied >= history.steps.size()) return false;
  apply(history.steps[history.applied], StepSide::kAfter);
  ++history.applied;
  update_world_changed();
  return true;
}

int history_move_to(size_t steps_applied) {
  end_waiting_run();
  int moved = 0;
  while (history.applied > steps_applied && history_undo()) ++moved;
  while (history.applied < steps_applied && history_redo()) ++moved;
  return moved;
}

std::vector<std::string> history_step_names() {
  std::vector<std::string> names;
  for (const Step& step : history.steps) names.push_back(step.name);
  return names;
}

std::vector<HistoryEntry> history_entries() {
  std::vector<HistoryEntry> entries;
  for (const Step& step : history.steps) entries.push_back({step.name, step.board, step.board_before, step.board_title});
  return entries;
}

long history_saved_at() { return history.saved; }

size_t history_steps_applied() {
  return history.applied;
}

size_t history_bytes() {
  return history.bytes;
}
const std::string& history_last_moved_name() { return history.last_moved; }
