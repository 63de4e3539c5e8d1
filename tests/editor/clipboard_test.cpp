/*
 * Exercises area select, cut, copy and paste in two ways: scripted keys and pointer reports played
 * into the running editor, and direct calls to clipboard_take and clipboard_paste on an
 * EditorUnit. A scripted test queues its session first and nothing happens until run_editor; the
 * lambdas handed to then run between the keys, so they see the globals `editor` and `board` and
 * the screen mid-session, while checks after run_editor see the end state. Highlights are judged
 * by saving the screen attributes before the command key and comparing them later through
 * only_inverted.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/clipboard.h"
#include "editor_fixture.h"
#include "platform/input.h"
#include "platform/video.h"
#include "support/temp_directory.h"
#include "view/board_view.h"
#include "world/actors.h"
#include "world/board_store.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

constexpr KeyCode kCut = ctrl_key('X');
constexpr KeyCode kCopy = ctrl_key('C');
constexpr KeyCode kPaste = ctrl_key('V');
// Board squares count from 1 and screen cells from 0, so the player's square (30, 12) is drawn at
// screen cell (29, 11).
constexpr int kPlayerCol = 30;
constexpr int kPlayerRow = 12;
// Values for editor.pattern_index: the cut tests expect index 5 to plot kEmpty and index 1 to plot
// kSolid.
constexpr int kEmptyPattern = 5;
constexpr int kSolidPattern = 1;

// Writes the cursor straight into the editor's state and draws nothing, so a setup using it relies
// on the redraw that start_editor does afterwards.
void put_cursor(int col, int row) {
  editor.cursor_col = static_cast<int16_t>(col);
  editor.cursor_row = static_cast<int16_t>(row);
}

// An object standing on (col, row) with its own program text.
int16_t place_object(int col, int row, std::string_view text) {
  Actor templ = kDefaultActor;
  templ.param1 = 'G';
  // The length is kept apart from the bytes and has to match them. It is 16 bits wide and signed,
  // so a text may have at most 32767 bytes; the longest used here has 20000.
  templ.program_length = static_cast<int16_t>(text.size());
  templ.program = make_program(std::vector<uint8_t>(text.begin(), text.end()));
  add_actor(static_cast<int16_t>(col), static_cast<int16_t>(row), kObject, 0x0F, 3, templ);
  // The player is actor 0 and is left out of the count, so after an append the count is also the
  // new actor's index: the first object placed on a blank board is actor 1.
  return board.actor_count;
}

// An actor without a program holds a null pointer; it reads as empty text, so callers can compare
// without testing the pointer.
std::string program_of(const Actor& actor) {
  return actor.program ? std::string(actor.program->begin(), actor.program->end()) : std::string();
}

// Gives an index into board.actors, or -1 for a square without an actor. Since 0 is the player,
// tests looking for an object ask for a result above 0.
int16_t actor_on(int col, int row) { return find_actor_at(static_cast<int16_t>(col), static_cast<int16_t>(row)); }

// Lists the board column by column, so square (col, row) is at (col - 1) * kBoardHeight + row - 1.
// The clipboard's squares run row by row instead, and the two lists cannot be compared index by
// index.
std::vector<Cell> all_cells() {
  std::vector<Cell> cells;
  for (int col = 1; col <= kBoardWidth; ++col) {
    for (int row = 1; row <= kBoardHeight; ++row) cells.push_back(board.cells[col][row]);
  }
  return cells;
}

// The attributes of the top 25 rows, to compare a highlight against.
std::vector<uint8_t> shown_attributes() {
  std::vector<uint8_t> attributes;
  // Row by row, kScreenWidth entries to a row; only_inverted indexes the result as row *
  // kScreenWidth + col and depends on this order.
  for (int row = 0; row < kBoardHeight; ++row) {
    for (int col = 0; col < kScreenWidth; ++col) attributes.push_back(screen_attr(col, row));
  }
  return attributes;
}

// The attributes as the next key will leave them: any key shows the cursor's
// square itself instead of the blinking cursor glyph.
std::vector<uint8_t> board_as_shown() {
  // Without this, a snapshot taken while the cursor glyph is up would hold the glyph's attribute,
  // and only_inverted would find a difference at that one square after the next key.
  draw_cell(editor.cursor_col, editor.cursor_row);
  return shown_attributes();
}

// True when exactly the board squares of columns col0..col1 and rows
// row0..row1 show their attribute inverted against `before`, and every other
// cell of the top 25 rows (the sidebar included) shows it unchanged. The
// sidebar's message rows, which say what the selection does and what it
// took, are left to the tests of those words.
bool only_inverted(const std::vector<uint8_t>& before, int col0, int row0, int col1, int row1) {
  std::vector<uint8_t> now = shown_attributes();
  for (int row = 0; row < kBoardHeight; ++row) {
    for (int col = 0; col < kScreenWidth; ++col) {
      if (col >= 60 && row >= 3 && row <= 5) continue;
      // Adding 1 turns screen cells into board squares. Calling with 0, 0, -1, -1 gives a
      // rectangle that no cell falls in, which is how the tests state that no highlight is left at
      // all.
      bool inside = col + 1 >= col0 && col + 1 <= col1 && row + 1 >= row0 && row + 1 <= row1;
      // Flipping the low seven bits swaps the look of text and background and leaves the top bit
      // alone: 0x0E becomes 0x71, and 0x9F becomes 0xE0. Flipping twice restores the original
      // value.
      uint8_t expected = inside ? before[row * kScreenWidth + col] ^ 0x7F : before[row * kScreenWidth + col];
      if (now[row * kScreenWidth + col] != expected) return false;
    }
  }
  return true;
}

// Starts the editor on its first board and runs setup before the first key,
// then shows the board as set up.
void start_editor(ScreenTest& test, std::function<void()> setup) {
  // The title has to come first, because the blank world asks for it before the first turn and
  // would take other keys as part of the name.
  title_first_board(test.script);
  // The setup is captured by copy, since the parameter is gone by the time the script runs. What
  // the setup itself captures by reference must still live then, so callers run the editor within
  // the same scope.
  test.script.then([setup] {
    setup();
    // Comes after the setup so that its direct writes count neither as a change to the world nor
    // as an undo step. The redraw follows because those writes do not reach the screen by
    // themselves.
    take_world_as_loaded();
    redraw_board();
  });
}

// A distinct cell for each square of the block at (40..42, 5..6).
Cell block_cell(int col, int row) { return Cell{kSolid, static_cast<uint8_t>(0x01 + (col - 40) + 3 * (row - 5))}; }

// The six squares get colours 0x01 to 0x06 in reading order: (40, 5) has 0x01 and (42, 6) has 0x01
// + 2 + 3 = 0x06. With no two alike, a swapped or shifted square shows up in a comparison.
void fill_block() {
  for (int row = 5; row <= 6; ++row) {
    for (int col = 40; col <= 42; ++col) board.cells[col][row] = block_cell(col, row);
  }
}

TEST(AreaSelect, EnterWithoutMovingTakesTheCursorSquare) {
  ScreenTest test;
  std::vector<uint8_t> before;
  start_editor(test, [] {
    board.cells[31][12] = Cell{kWater, 0x9F};
    put_cursor(31, 12);
  });
  // The snapshot is queued ahead of Ctrl-C, because the command key already marks the cursor's
  // square.
  test.script.then([&] { before = board_as_shown(); }).key(kCopy).key(KEY_ENTER);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  const AreaClipboard& clipboard = editor.clipboard;
  EXPECT_EQ(clipboard.width, 1);
  EXPECT_EQ(clipboard.height, 1);
  // The inner parentheses stop the preprocessor from splitting the macro's arguments at the comma
  // between the braces.
  EXPECT_EQ(clipboard.squares, std::vector<Cell>{(Cell{kWater, 0x9F})});
  EXPECT_EQ(clipboard.copy_count, 0);
  EXPECT_EQ(cell_at(31, 12), (Cell{kWater, 0x9F})) << "a copy leaves the board alone";
  EXPECT_EQ(editor.cursor_col, 31);
  EXPECT_EQ(editor.cursor_row, 12);
  EXPECT_FALSE(world_changed) << "copying changes nothing";
  EXPECT_TRUE(only_inverted(before, 0, 0, -1, -1)) << "the highlight is gone";
}

TEST(AreaSelect, EitherDirectionGivesTheSameClipboardAndTheTopLeftCursor) {
  struct SelectCase {
    const char* what;
    int start_col;
    int start_row;
    std::vector<KeyCode> keys;
  };
  // The start square stays as one corner while the arrows move the other. The third case reaches
  // column 43 and returns to 42, so a rectangle that could only grow would end 4 wide instead of
  // 3.
  const SelectCase cases[] = {
      {"top-left to bottom-right", 40, 5, {KEY_RIGHT, KEY_RIGHT, KEY_DOWN}},
      {"bottom-right to top-left", 42, 6, {KEY_LEFT, KEY_LEFT, KEY_UP}},
      {"grown past and shrunk back", 40, 5, {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_LEFT}},
  };
  for (const SelectCase& c : cases) {
    ScreenTest test;
    std::vector<uint8_t> before;
    start_editor(test, [&] {
      fill_block();
      // Placed after fill_block, since the block would otherwise overwrite the object's square and
      // leave its actor without one. Square (41, 6) is therefore expected as an object and not as
      // block_cell(41, 6).
      place_object(41, 6, "@Guard\r");
      put_cursor(c.start_col, c.start_row);
    });
    test.script.then([&] { before = board_as_shown(); }).key(kCopy);
    for (KeyCode key : c.keys) test.script.key(key);
    // Looks at the rectangle between the last arrow and Enter, the only moment when it is fully
    // marked and not yet taken.
    test.script.then([&] { EXPECT_TRUE(only_inverted(before, 40, 5, 42, 6)) << c.what << "\n" << screen_dump(); });
    test.script.key(KEY_ENTER);
    ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded) << c.what;
    const AreaClipboard& clipboard = editor.clipboard;
    ASSERT_EQ(clipboard.width, 3) << c.what;
    ASSERT_EQ(clipboard.height, 2) << c.what;
    std::vector<Cell> expected;
    for (int row = 5; row <= 6; ++row) {
      for (int col = 40; col <= 42; ++col) expected.push_back(col == 41 && row == 6 ? Cell{kObject, 0x0F} : block_cell(col, row));
    }
    EXPECT_EQ(clipboard.squares, expected) << c.what;
    ASSERT_EQ(clipboard.copy_count, 1) << c.what;
    // Copied actors are placed relative to the rectangle's top left, counting from 1: 41 - 40 + 1
    // = 2 across and 6 - 5 + 1 = 2 down.
    EXPECT_EQ(clipboard.actor_copies[0].x, 2) << "relative column";
    EXPECT_EQ(clipboard.actor_copies[0].y, 2) << "relative row";
    EXPECT_EQ(program_of(clipboard.actor_copies[0]), "@Guard\r");
    // Compares the pointers, not the text. Separate storage means that a later edit of the object
    // on the board cannot reach the copy.
    EXPECT_NE(clipboard.actor_copies[0].program, board.actors[1].program) << "the copy owns its program";
    EXPECT_EQ(editor.cursor_col, 40) << c.what;
    EXPECT_EQ(editor.cursor_row, 5) << c.what;
    EXPECT_TRUE(only_inverted(before, 0, 0, -1, -1)) << c.what << ": the highlight is gone";
  }
}

TEST(AreaSelect, EscapeLeavesBoardAndClipboardAsTheyWere) {
  ScreenTest test;
  std::vector<uint8_t> before;
  std::vector<Cell> cells;
  start_editor(test, [] {
    board.cells[10][10] = Cell{kWater, 0x9F};
    fill_block();
    // Gives the clipboard a 1 x 1 content beforehand, so that a selection wrongly taken on Escape
    // would show as a changed width.
    clipboard_take(BoardSquare{10, 10}, BoardSquare{10, 10}, AreaTake::kCopy);
    editor.pattern_index = kSolidPattern;
    put_cursor(40, 5);
  });
  test.script.then([&] {
    before = board_as_shown();
    cells = all_cells();
  });
  // A cut is used because a copy would leave the board alone even if Escape let it go through.
  test.script.key(kCut).key(KEY_RIGHT).key(KEY_DOWN).then([&] { EXPECT_TRUE(only_inverted(before, 40, 5, 41, 6)); });
  test.script.key(KEY_ESCAPE);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_EQ(all_cells(), cells);
  EXPECT_EQ(editor.clipboard.width, 1);
  EXPECT_EQ(editor.clipboard.squares, std::vector<Cell>{(Cell{kWater, 0x9F})});
  EXPECT_FALSE(world_changed);
  EXPECT_FALSE(editor.leave_requested) << "the Escape belonged to the selection";
  EXPECT_TRUE(only_inverted(before, 0, 0, -1, -1)) << screen_dump();
}

TEST(AreaSelect, ALeftDragMarksTheRectangleAndTheSidebarSaysWhatEnterDoes) {
  struct DragCase {
    KeyCode command;
    const char* enter_text;
    const char* taken_text;
  };
  for (const DragCase& c : {DragCase{kCopy, "Enter: copy", "Copied 6 x 4"}, DragCase{kCut, "Enter: cut", "Cut 6 x 4"}}) {
    ScreenTest test;
    std::vector<uint8_t> before;
    start_editor(test, [] { fill_block(); });
    test.script.then([&] { before = board_as_shown(); }).key(c.command).then([&] {
      // The expected text is padded to 16 characters so that remains of the legend beneath it fail
      // the check: "Enter: copy" has 11 characters and gets 5 blanks.
      EXPECT_EQ(screen_text(63, 4, 16), std::string(c.enter_text) + std::string(16 - std::string(c.enter_text).size(), ' '));
      EXPECT_EQ(screen_text(63, 5, 11), "Esc: cancel");
    });
    // The press starts the rectangle where it is, whatever the cursor; the
    // drag's squares stretch it, the last report counting.
    test.script.pointer(PointerAction::kPress, PointerButton::kLeft, 39, 4)
        .pointer(PointerAction::kDrag, PointerButton::kLeft, 47, 9)
        .pointer(PointerAction::kDrag, PointerButton::kLeft, 44, 7)
        .then([&] { EXPECT_TRUE(only_inverted(before, 40, 5, 45, 8)) << screen_dump(); });
    // Pointer reports use screen cells from 0, so the press at (39, 4) is square (40, 5) and the
    // last drag at (44, 7) is (45, 8). That makes 45 - 40 + 1 = 6 columns by 8 - 5 + 1 = 4 rows;
    // the farther drag to (47, 9) leaves no trace.
    test.script.pointer(PointerAction::kRelease, PointerButton::kLeft, 44, 7).then([&] {
      EXPECT_TRUE(only_inverted(before, 40, 5, 45, 8)) << "the release leaves it marked";
    });
    test.script.key(KEY_ENTER).then([&] {
      EXPECT_EQ(editor.clipboard.width, 6);
      EXPECT_EQ(editor.clipboard.height, 4);
      EXPECT_EQ(editor.clipboard.squares[0], block_cell(40, 5));
      EXPECT_EQ(editor.cursor_col, 40);
      EXPECT_EQ(editor.cursor_row, 5);
      std::string taken = c.taken_text;
      EXPECT_EQ(screen_text(63, 4, static_cast<int>(taken.size())), taken) << screen_dump();
    });
    // The next key brings the legend back.
    test.script.key(KEY_RIGHT).then([] { EXPECT_EQ(screen_text(64, 4, 5), " Load"); });
    ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  }
}

// A terminal sending only presses and releases in the old form (the Linux
// console) never reports the drag, and its release names no button: the
// release alone stretches the rectangle to where the button was let go.
TEST(AreaSelect, AReleaseNamingNoButtonEndsTheRectangleWhereItIs) {
  ScreenTest test;
  std::vector<uint8_t> before;
  start_editor(test, [] { fill_block(); });
  test.script.then([&] { before = board_as_shown(); }).key(kCopy);
  // The same two corners as in the dragged rectangle, so 6 x 4 is expected again although no drag
  // lies between them.
  test.script.pointer(PointerAction::kPress, PointerButton::kLeft, 39, 4)
      .pointer(PointerAction::kRelease, PointerButton::kNone, 44, 7)
      .then([&] { EXPECT_TRUE(only_inverted(before, 40, 5, 45, 8)) << screen_dump(); });
  test.script.key(KEY_ENTER).then([] {
    EXPECT_EQ(editor.clipboard.width, 6);
    EXPECT_EQ(editor.clipboard.height, 4);
    EXPECT_EQ(screen_text(63, 4, 12), "Copied 6 x 4") << screen_dump();
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

TEST(AreaCut, PlotsThePatternOverAllButThePlayer) {
  struct CutCase {
    int pattern;
    uint8_t element;
  };
  const CutCase cases[] = {{kEmptyPattern, kEmpty}, {kSolidPattern, kSolid}};
  for (const CutCase& c : cases) {
    ScreenTest test;
    start_editor(test, [&] {
      for (int row = 11; row <= 13; ++row) {
        for (int col = 29; col <= 31; ++col) {
          // Leaves the player's cell alone. Writing over it would separate actor 0 from its
          // square, and the test could no longer tell whether the cut spared it.
          if (col != kPlayerCol || row != kPlayerRow) board.cells[col][row] = Cell{kBreakable, 0x0A};
        }
      }
      place_object(29, 11, "@Keep\r");
      editor.pattern_index = static_cast<int16_t>(c.pattern);
      put_cursor(29, 11);
    });
    // Two steps right and two down stretch the rectangle from (29, 11) to (31, 13), with the
    // player in its centre.
    test.script.key(kCut).key(KEY_RIGHT).key(KEY_RIGHT).key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER);
    ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
    for (int row = 11; row <= 13; ++row) {
      for (int col = 29; col <= 31; ++col) {
        uint8_t expected = col == kPlayerCol && row == kPlayerRow ? static_cast<uint8_t>(kPlayer) : c.element;
        EXPECT_EQ(cell_at(col, row).element, expected) << "pattern " << c.pattern << " at " << col << "," << row;
      }
    }
    EXPECT_EQ(board.actor_count, 0) << "the object went with the cut";
    EXPECT_EQ(board.actors[0].x, kPlayerCol);
    EXPECT_EQ(board.actors[0].y, kPlayerRow);
    EXPECT_TRUE(world_changed);
    ASSERT_EQ(editor.clipboard.copy_count, 1);
    EXPECT_EQ(program_of(editor.clipboard.actor_copies[0]), "@Keep\r") << "the clipboard outlives the cut actor";
    // The squares run row by row, so the centre of a 3 x 3 area is index (12 - 11) * 3 + (30 - 29)
    // = 4. It is stored as an empty square of colour 15.
    EXPECT_EQ(editor.clipboard.squares[4], (Cell{kEmpty, 15})) << "the player's square";
  }
}

// On a board a few bytes short of what may be stored, the squares a cut's
// pattern would split into new runs are left as they were once the room is
// gone; the sidebar gives the cut's size and how many were left out.
TEST(AreaCut, AtTheByteLimitTheSquaresLeftOutAreCounted) {
  ScreenTest test;
  int placed = 0;
  start_editor(test, [] {
    // fill_programs_to_limit hands its filler text to actors 1 and 2, so both must exist before it
    // is called.
    place_object(50, 20, "");
    place_object(51, 20, "");
    fill_programs_to_limit(20);
    ASSERT_EQ(packed_board_size(), static_cast<uint32_t>(kMaxPackedBoardSize - 20));
    editor.pattern_index = kSolidPattern;
    put_cursor(10, 3);
  });
  // A column of solid walls splits each row's run of empty squares in three.
  test.script.key(kCut);
  // Ten steps down from row 3 reach row 13, which makes the selection 1 wide and 11 high.
  for (int i = 0; i < 10; ++i) test.script.key(KEY_DOWN);
  test.script.key(KEY_ENTER).then([&] {
    EXPECT_LE(packed_board_size(), static_cast<uint32_t>(kMaxPackedBoardSize));
    for (int row = 3; row <= 13; ++row) placed += cell_at(10, row).element == kSolid;
    // How many walls fit depends on the packing, so the test only asks that some fit and some do
    // not, and derives the message from the count: 3 placed would read "8 left out".
    EXPECT_GT(placed, 0);
    EXPECT_LT(placed, 11);
    EXPECT_EQ(screen_text(63, 4, 10), "Cut 1 x 11") << screen_dump();
    std::string left_out = std::to_string(11 - placed) + " left out";
    EXPECT_EQ(screen_text(63, 5, static_cast<int>(left_out.size())), left_out) << screen_dump();
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

TEST(AreaClipboardOps, ThePlayerIsNeverTakenNorOverwritten) {
  // Constructed before anything else, because it resets `editor`, clipboard included, and gives
  // the blank board with its player.
  EditorUnit unit;
  for (int row = 5; row <= 7; ++row) {
    for (int col = 10; col <= 12; ++col) board.cells[col][row] = Cell{kSolid, 0x0C};
  }
  // The corners are passed bottom right first; the take has to put them in order itself.
  clipboard_take(BoardSquare{31, 13}, BoardSquare{29, 11}, AreaTake::kCopy);
  EXPECT_EQ(editor.clipboard.squares[4], (Cell{kEmpty, 15}));
  EXPECT_EQ(editor.clipboard.copy_count, 0) << "the player is not copied";

  clipboard_paste(10, 15);
  EXPECT_EQ(cell_at(11, 16), (Cell{kEmpty, 15}));
  EXPECT_EQ(board.actor_count, 0);
  EXPECT_EQ(board.actors[0].x, kPlayerCol);
  EXPECT_EQ(board.actors[0].y, kPlayerRow);

  clipboard_take(BoardSquare{10, 5}, BoardSquare{12, 7}, AreaTake::kCopy);
  // Pasting at (29, 11) brings the clipboard's centre onto (30, 12). That square must stay the
  // player's while the corners around it are written.
  clipboard_paste(29, 11);
  EXPECT_EQ(cell_at(kPlayerCol, kPlayerRow).element, kPlayer);
  EXPECT_EQ(cell_at(29, 11), (Cell{kSolid, 0x0C}));
  EXPECT_EQ(cell_at(31, 13), (Cell{kSolid, 0x0C}));
  EXPECT_EQ(board.actors[0].x, kPlayerCol);
  EXPECT_EQ(board.actors[0].y, kPlayerRow);
}

TEST(AreaPaste, AnObjectPastedTwiceGetsTwoIndependentPrograms) {
  ScreenTest test;
  title_first_board(test.script);
  // The object is placed from the creature menu and given its program.
  test.script.key(KEY_RIGHT).key(KEY_F2).key('O').key(KEY_ENTER).type("@Guard").key(KEY_ENTER).key(KEY_ESCAPE);
  // The object stands on (31, 12). Two steps right put the first paste on (33, 12), and two more
  // put the second on (35, 12); the Enter after Ctrl-V confirms the preview.
  test.script.key(kCopy).key(KEY_ENTER).key(KEY_RIGHT).key(KEY_RIGHT).key(kPaste).key(KEY_ENTER);
  test.script.key(KEY_RIGHT).key(KEY_RIGHT).key(kPaste).key(KEY_ENTER);
  std::string original;
  test.script.then([&] {
    ASSERT_EQ(board.actor_count, 3);
    // Read before the edit that follows, as it is what the three unedited programs are compared
    // with later.
    original = program_of(board.actors[1]);
    EXPECT_EQ(original.substr(0, 6), "@Guard");
    EXPECT_TRUE(world_changed) << "a paste changes the world";
  });
  // Back on the first copy, Enter opens its parameters: the character, then
  // the program, where the author types in front of the first line.
  test.script.key(KEY_LEFT).key(KEY_LEFT).key(KEY_ENTER).key(KEY_ENTER).type("Hi").key(KEY_ESCAPE);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  ASSERT_EQ(board.actor_count, 3);
  int16_t first = actor_on(33, 12);
  int16_t second = actor_on(35, 12);
  // A square without an actor gives -1, which must not be used as an index below, hence the
  // assertions here.
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(cell_at(33, 12).element, kObject);
  EXPECT_EQ(cell_at(35, 12).element, kObject);
  EXPECT_EQ(board.actors[second].param1, board.actors[1].param1) << "the character comes along";
  EXPECT_EQ(board.actors[second].cycle, board.actors[1].cycle);
  EXPECT_EQ(program_of(board.actors[first]), "Hi" + original) << "the edit was stored";
  EXPECT_EQ(program_of(board.actors[second]), original) << "the other paste has its own text";
  EXPECT_EQ(program_of(board.actors[1]), original) << "so has the object copied";
  EXPECT_EQ(program_of(editor.clipboard.actor_copies[0]), original) << "so has the clipboard";
}

TEST(AreaPaste, WhatFallsOffTheBoardIsDropped) {
  struct EdgeCase {
    const char* what;
    int col;
    int row;
    std::vector<BoardSquare> written;  // board square of each clipboard cell, {0, 0} = dropped
    BoardSquare object_at;             // where the copy of the object from (11, 5) lands
  };
  // The clipboard is the 3 x 2 block from (10, 5); objects stand on its
  // (2, 1) and (3, 2).
  const EdgeCase cases[] = {
      {"right edge", 59, 8, {{59, 8}, {60, 8}, {0, 0}, {59, 9}, {60, 9}, {0, 0}}, {60, 8}},
      {"bottom edge", 20, 25, {{20, 25}, {21, 25}, {22, 25}, {0, 0}, {0, 0}, {0, 0}}, {21, 25}},
  };
  for (const EdgeCase& c : cases) {
    EditorUnit unit;
    std::vector<Cell> taken;
    for (int row = 5; row <= 6; ++row) {
      // Colours differ from square to square: (10, 5) gets 10 * 16 + 5 = 165 and (12, 6) gets 12 *
      // 16 + 6 = 198.
      for (int col = 10; col <= 12; ++col) board.cells[col][row] = Cell{kSolid, static_cast<uint8_t>(col * 16 + row)};
    }
    place_object(11, 5, "@A\r");
    place_object(12, 6, "@B\r");
    for (int row = 5; row <= 6; ++row) {
      // Collected after the objects are placed, so their squares are included, and row by row, so
      // that taken[i] belongs with written[i].
      for (int col = 10; col <= 12; ++col) taken.push_back(board.cells[col][row]);
    }
    clipboard_take(BoardSquare{10, 5}, BoardSquare{12, 6}, AreaTake::kCopy);
    std::vector<Cell> before = all_cells();
    clipboard_paste(c.col, c.row);
    for (size_t i = 0; i < c.written.size(); ++i) {
      if (c.written[i].col == 0) continue;
      EXPECT_EQ(cell_at(c.written[i].col, c.written[i].row), taken[i]) << c.what << " cell " << i;
    }
    // Two objects were there and one is added. At the right edge the second would land on column
    // 59 + 2 = 61, at the bottom edge on row 25 + 1 = 26, both off the board.
    EXPECT_EQ(board.actor_count, 3) << c.what << ": only the object that fits is added";
    int16_t placed = actor_on(c.object_at.col, c.object_at.row);
    ASSERT_EQ(placed, 3) << c.what;
    EXPECT_EQ(program_of(board.actors[placed]), "@A\r");
    // Nothing wraps round to the next row or the left side.
    EXPECT_EQ(cell_at(1, 9), before[(1 - 1) * kBoardHeight + 9 - 1]) << c.what;
    // These two squares of column 1 are where columns running past 60 on rows 8 and 9 would end up
    // if they spilled into the next row.
    EXPECT_EQ(cell_at(1, 10), before[(1 - 1) * kBoardHeight + 10 - 1]) << c.what;
  }
}

TEST(AreaPaste, ThePreviewMarksTheFittingSquaresAndCannotBeMoved) {
  ScreenTest test;
  std::vector<uint8_t> before;
  start_editor(test, [] {
    fill_block();
    clipboard_take(BoardSquare{40, 5}, BoardSquare{42, 6}, AreaTake::kCopy);
    put_cursor(59, 8);
  });
  test.script.then([&] { before = board_as_shown(); }).key(kPaste).key(KEY_RIGHT).key(KEY_DOWN).key(KEY_LEFT);
  test.script.then([&] {
    EXPECT_TRUE(only_inverted(before, 59, 8, 60, 9)) << "cut off at the right edge, the sidebar untouched\n"
                                                    << screen_dump();
  });
  test.script.key(KEY_ENTER);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_EQ(editor.cursor_col, 59);
  EXPECT_EQ(editor.cursor_row, 8);
  EXPECT_EQ(cell_at(59, 8), block_cell(40, 5)) << "pasted where Ctrl-V was pressed";
  // Tells a moved paste from a still one: had the arrows shifted it down to (59, 9), this square
  // would hold the colour of (41, 5), not that of (41, 6).
  EXPECT_EQ(cell_at(60, 9), block_cell(41, 6));
  EXPECT_EQ(cell_at(58, 9).element, kEmpty);
}

TEST(AreaPaste, EscapeInThePreviewPastesNothing) {
  ScreenTest test;
  std::vector<uint8_t> before;
  std::vector<Cell> cells;
  start_editor(test, [] {
    fill_block();
    clipboard_take(BoardSquare{40, 5}, BoardSquare{42, 6}, AreaTake::kCopy);
    put_cursor(20, 20);
  });
  test.script.then([&] {
    before = board_as_shown();
    cells = all_cells();
  });
  test.script.key(kPaste).then([&] { EXPECT_TRUE(only_inverted(before, 20, 20, 22, 21)); }).key(KEY_ESCAPE);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_EQ(all_cells(), cells);
  EXPECT_FALSE(world_changed);
  EXPECT_TRUE(only_inverted(before, 0, 0, -1, -1));
}

TEST(AreaPaste, AnEmptyClipboardPastesNothing) {
  ScreenTest test;
  std::vector<uint8_t> before;
  std::vector<Cell> cells;
  start_editor(test, [] { put_cursor(20, 20); });
  test.script.then([&] {
    before = board_as_shown();
    cells = all_cells();
  });
  // With nothing held no rectangle may be marked, and the Enter that would confirm a preview must
  // leave the cells as they are.
  test.script.key(kPaste).then([&] { EXPECT_TRUE(only_inverted(before, 0, 0, -1, -1)); }).key(KEY_ENTER);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  EXPECT_EQ(all_cells(), cells);
  EXPECT_FALSE(world_changed);
}

TEST(AreaPaste, AtTheActorLimitPastedActorsAreDroppedAndTheirSquaresEmptied) {
  struct LimitCase {
    int actors_before;
    bool first_placed;
  };
  // The limit is 150 actors besides the player. Starting from 149 the first pasted object takes
  // the last place and the second finds none; starting from 150 neither fits.
  const LimitCase cases[] = {{149, true}, {150, false}};
  for (const LimitCase& c : cases) {
    EditorUnit unit;
    board.cells[10][5] = Cell{kWater, 0x9F};
    place_object(11, 5, "@One\r");
    place_object(12, 5, "@Two\r");
    clipboard_take(BoardSquare{10, 5}, BoardSquare{12, 5}, AreaTake::kCopy);
    for (int index = 0; board.actor_count < c.actors_before; ++index) {
      // Fillers go 58 to a row on columns 2 to 59 from row 14 down. At most 148 are needed, ending
      // on row 16, clear of the source on row 5, the target on row 3 and the player on row 12.
      place_object(2 + index % 58, 14 + index / 58, "");
    }
    ASSERT_EQ(board.actor_count, c.actors_before);
    clipboard_paste(40, 3);
    EXPECT_EQ(board.actor_count, c.first_placed ? 150 : c.actors_before);
    EXPECT_EQ(cell_at(40, 3), (Cell{kWater, 0x9F})) << "squares are written all the same";
    if (c.first_placed) {
      ASSERT_EQ(actor_on(41, 3), 150);
      EXPECT_EQ(program_of(board.actors[150]), "@One\r");
      EXPECT_EQ(cell_at(41, 3).element, kObject);
    } else {
      EXPECT_EQ(actor_on(41, 3), -1);
      EXPECT_EQ(cell_at(41, 3).element, kEmpty);
    }
    EXPECT_EQ(actor_on(42, 3), -1) << c.actors_before;
    EXPECT_EQ(cell_at(42, 3).element, kEmpty) << "no object shown without its actor";
  }
}

TEST(AreaPaste, ActorsUnderThePasteGiveWay) {
  EditorUnit unit;
  board.cells[10][5] = Cell{kWater, 0x9F};
  clipboard_take(BoardSquare{10, 5}, BoardSquare{10, 5}, AreaTake::kCopy);
  // Placed after the take, so the clipboard holds just the water square and the object stands only
  // where the paste will go.
  place_object(40, 3, "@Old\r");
  ASSERT_EQ(board.actor_count, 1);
  clipboard_paste(40, 3);
  EXPECT_EQ(board.actor_count, 0);
  EXPECT_EQ(cell_at(40, 3), (Cell{kWater, 0x9F}));
}

TEST(AreaPaste, APasteThatWouldMakeTheBoardTooLargeToStoreIsTakenBack) {
  EditorUnit unit;
  // The original and two pastes hold 3 * 20000 = 60000 bytes of program; one more would make
  // 80000, which is past the limit.
  place_object(10, 5, std::string(20000, 'x'));
  clipboard_take(BoardSquare{10, 5}, BoardSquare{10, 5}, AreaTake::kCopy);
  clipboard_paste(20, 5);
  clipboard_paste(21, 5);
  ASSERT_EQ(board.actor_count, 3) << "two copies still fit";
  place_object(22, 5, "@Old\r");
  // The two pastes that fitted have already set the flag, so it is cleared to show whether the
  // refused one sets it again.
  world_changed = false;
  std::vector<Cell> cells = all_cells();

  clipboard_paste(22, 5);
  EXPECT_LE(packed_board_size(), static_cast<uint32_t>(kMaxPackedBoardSize));
  EXPECT_EQ(all_cells(), cells);
  ASSERT_EQ(board.actor_count, 4);
  // Looked up by its square, so the index the restored actor comes back at does not matter.
  int16_t old = actor_on(22, 5);
  ASSERT_GT(old, 0) << "the actor the paste removed is back";
  EXPECT_EQ(program_of(board.actors[old]), "@Old\r");
  EXPECT_FALSE(world_changed);
  EXPECT_EQ(screen_text(63, 4, 16), "Board too large!");
  EXPECT_EQ(screen_text(63, 5, 14), "Nothing pasted");
}

TEST(AreaClipboardOps, SurvivesBoardChangesAndWorldLoadsAndIsReleasedOnExit) {
  TempDirectory directory;
  ScreenTest test;
  // A weak pointer watches the clipboard's program without keeping it alive, which an ordinary
  // shared one would do.
  std::weak_ptr<std::vector<uint8_t>> held;
  start_editor(test, [] {
    place_object(31, 12, "@Guard\r");
    put_cursor(31, 12);
  });
  test.script.key(kCopy).key(KEY_ENTER).then([] {
    // Saving and loading back replaces the board's actors, so a clipboard that merely pointed at
    // them would lose the object.
    ASSERT_TRUE(save_world("CLIP", ".MYR"));
    ASSERT_TRUE(load_world("CLIP", ".MYR"));
    take_world_as_loaded();
  });
  test.script.key(KEY_PAGE_UP).then([] { ASSERT_EQ(world_header.current_board, 0); });
  test.script.key(kPaste).key(KEY_ENTER).then([&] {
    ASSERT_EQ(editor.clipboard.copy_count, 1);
    held = editor.clipboard.actor_copies[0].program;
  });
  test.script.key('Q').key('N');
  ASSERT_EQ(run_editor(test), RunEnd::kReturned);
  EXPECT_EQ(world_header.current_board, 0);
  int16_t pasted = actor_on(31, 12);
  ASSERT_GT(pasted, 0) << "pasted onto the title board";
  EXPECT_EQ(program_of(board.actors[pasted]), "@Guard\r");
  EXPECT_EQ(editor.clipboard.width, 0);
  EXPECT_TRUE(editor.clipboard.actor_copies.empty());
  // Expiry needs the last owner gone, and the pasted actor still has its text above. The paste
  // therefore holds a program of its own and does not share the clipboard's.
  EXPECT_TRUE(held.expired()) << "the clipboard's program copy is released with it";
}

TEST(AreaClipboardOps, RefreshAreaReachesOneSquareBeforeAndTwoAfterButStaysOnTheBoard) {
  EditorUnit unit;
  for (int row = 20; row <= 25; ++row) {
    for (int col = 54; col <= 60; ++col) board.cells[col][row] = Cell{kSolid, 0x0E};
  }
  // The walls are in the board but the screen is blank, so a wall glyph appears only where
  // refresh_area draws. From (57, 23) that is columns 56 to 59 and rows 22 to 25.
  screen_clear(0x07);
  refresh_area(57, 23, 1, 1);
  const char solid = static_cast<char>(219);
  for (int row = 22; row <= 25; ++row) {
    EXPECT_EQ(screen_text(56 - 1, row - 1, 4), std::string(4, solid)) << "columns 56..59 of row " << row;
    EXPECT_EQ(screen_text(55 - 1, row - 1, 1), " ") << "column 55 lies outside, row " << row;
    EXPECT_EQ(screen_text(60 - 1, row - 1, 1), " ") << "column 60 lies outside, row " << row;
  }
  EXPECT_EQ(screen_text(56 - 1, 21 - 1, 4), "    ") << "row 21 lies outside";

  screen_clear(0x07);
  refresh_area(59, 24, 5, 5);
  // Columns 58 to 60 are screen cells 57 to 59. The sidebar begins at cell 60, so one column too
  // many would show there.
  EXPECT_EQ(screen_text(58 - 1, 25 - 1, 3), std::string(3, solid)) << "clipped at column 60 and row 25";
  EXPECT_EQ(screen_text(60, 24, 20), std::string(20, ' ')) << "the sidebar is not drawn over";
}

}  // namespace
