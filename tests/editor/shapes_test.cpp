// Shapes: the squares each shape covers, and the R command as an author
// uses it, by keys and by a mouse drag, on the headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board_world_fixture.h"
#include "editor/history.h"
#include "editor/plotting.h"
#include "editor/shapes.h"
#include "editor_fixture.h"
#include "platform/input.h"
#include "platform/terminal/presenter.h"
#include "platform/video.h"
#include "world/actors.h"
#include "world/board_store.h"
#include "world/world.h"

namespace {

using PA = PointerAction;
using PB = PointerButton;

// The squares as a picture of their bounding rectangle, '#' for a square
// of the shape, one text per row.
std::vector<std::string> picture(const std::vector<BoardSquare>& squares) {
  // Without this return an empty list would leave left at 99 and right at 0, and the width right -
  // left + 1 would be -98, which turns into a huge size_t in the cast below.
  if (squares.empty()) return {};
  // The smallest values start above the coordinates of the squares drawn here and the largest
  // start at 0, so the first square replaces all four.
  int left = 99, top = 99, right = 0, bottom = 0;
  for (BoardSquare s : squares) {
    left = std::min(left, s.col);
    right = std::max(right, s.col);
    top = std::min(top, s.row);
    bottom = std::max(bottom, s.row);
  }
  // The picture is as large as the bounding rectangle, both ends included: columns 3 to 6 and rows
  // 4 to 6 give three texts of four dots.
  std::vector<std::string> rows(static_cast<size_t>(bottom - top + 1), std::string(static_cast<size_t>(right - left + 1), '.'));
  // Subtracting the top left corner makes the picture independent of position. With the corner at
  // {3,4}, square {6,6} marks rows[2][3]. Where the shape stands on the board has to be checked
  // separately.
  for (BoardSquare s : squares) rows[static_cast<size_t>(s.row - top)][static_cast<size_t>(s.col - left)] = '#';
  return rows;
}

// A set holds a repeated square once, so a set smaller than the list it came from reveals a square
// given twice. The ellipse test also uses it to look up mirror images.
std::set<std::pair<int, int>> as_set(const std::vector<BoardSquare>& squares) {
  std::set<std::pair<int, int>> set;
  for (BoardSquare s : squares) set.insert({s.col, s.row});
  return set;
}

// One shape with its two defining corners and the picture() expected of it. The picture starts at
// the shape's own top left square, so it doesn't depend on where a and b lie.
struct ShapeCase {
  const char* what;
  ShapeKind kind;
  BoardSquare a, b;
  std::vector<std::string> expected;
};

// Worked out by hand: the midpoint circle of radius 2 is the 5 x 5 ring
// without its corners; of radius 1, the four squares beside the centre.
const std::vector<ShapeCase> kShapeCases = {
    {"box", ShapeKind::kBox, {3, 4}, {6, 6}, {"####", "#..#", "####"}},
    {"filled box", ShapeKind::kFilledBox, {3, 4}, {6, 6}, {"####", "####", "####"}},
    {"circle 5", ShapeKind::kEllipse, {10, 10}, {14, 14}, {".###.", "#...#", "#...#", "#...#", ".###."}},
    {"filled circle 5", ShapeKind::kFilledEllipse, {10, 10}, {14, 14}, {".###.", "#####", "#####", "#####", ".###."}},
    {"circle 3", ShapeKind::kEllipse, {10, 10}, {12, 12}, {".#.", "#.#", ".#."}},
    {"one square box", ShapeKind::kBox, {7, 7}, {7, 7}, {"#"}},
    {"one square ellipse", ShapeKind::kEllipse, {7, 7}, {7, 7}, {"#"}},
    {"one row box", ShapeKind::kBox, {3, 5}, {8, 5}, {"######"}},
    {"one row ellipse", ShapeKind::kEllipse, {3, 5}, {8, 5}, {"######"}},
    {"one row filled ellipse", ShapeKind::kFilledEllipse, {3, 5}, {8, 5}, {"######"}},
    {"one column ellipse", ShapeKind::kEllipse, {4, 2}, {4, 6}, {"#", "#", "#", "#", "#"}},
    {"two rows ellipse", ShapeKind::kEllipse, {3, 5}, {8, 6}, {"######", "######"}},
    {"shallow line", ShapeKind::kLine, {1, 1}, {7, 3}, {"##.....", "..###..", ".....##"}},
    {"diagonal line", ShapeKind::kLine, {2, 2}, {5, 5}, {"#...", ".#..", "..#.", "...#"}},
    {"one row line", ShapeKind::kLine, {3, 5}, {8, 5}, {"######"}},
};

// A box or ellipse must look the same whichever two opposite corners define it. Corners {3,4} and
// {6,6} are also tried as {6,6} and {3,4}, as {3,6} and {6,4}, and as {6,4} and {3,6}. picture()
// would hide a repeated square, so the set comparison checks for that on its own.
TEST(ShapeSquares, EachShapeCoversTheSquaresWorkedOutByHandFromEveryCorner) {
  for (const ShapeCase& c : kShapeCases) {
    // The same rectangle given from each of its four corners, swapped too.
    BoardSquare other_a{c.a.col, c.b.row}, other_b{c.b.col, c.a.row};
    std::vector<std::pair<BoardSquare, BoardSquare>> corners = {{c.a, c.b}, {c.b, c.a}, {other_a, other_b}, {other_b, other_a}};
    for (auto [a, b] : corners) {
      std::vector<BoardSquare> squares = shape_squares(c.kind, a, b);
      EXPECT_EQ(picture(squares), c.expected) << c.what << " from " << a.col << "," << a.row;
      EXPECT_EQ(as_set(squares).size(), squares.size()) << c.what << ": a square given twice";
      // The size test keeps front() and back() from being called on an empty list, which is
      // undefined. An empty list has already failed the picture check by then.
      if (c.kind == ShapeKind::kLine && squares.size() > 0) {
        // A line runs from the first corner to the second, whichever they are.
        EXPECT_EQ(squares.front().col, a.col) << c.what;
        EXPECT_EQ(squares.back().row, b.row) << c.what;
      }
      if (c.kind == ShapeKind::kLine) break;  // a line's other diagonal is another line
    }
  }
}

TEST(ShapeSquares, ABoxCoversExactlyTheColumnsAndRowsBetweenItsCorners) {
  std::vector<BoardSquare> squares = shape_squares(ShapeKind::kBox, {3, 4}, {14, 8});
  // The top and bottom rows give 12 squares each, and the three rows between them give their two
  // sides: 24 + 6 = 30. The corners are counted with the rows, not again with the sides.
  EXPECT_EQ(squares.size(), 12u * 2 + 3 * 2);
  // The first condition keeps a square inside the rectangle and the second puts it on one of the
  // four sides. The border has just 30 squares, so 30 different squares that pass both are the
  // whole border.
  for (BoardSquare s : squares) {
    EXPECT_TRUE(s.col >= 3 && s.col <= 14 && s.row >= 4 && s.row <= 8) << s.col << "," << s.row;
    EXPECT_TRUE(s.col == 3 || s.col == 14 || s.row == 4 || s.row == 8) << s.col << "," << s.row;
  }
  // The label counts both end squares, so columns 3 to 14 make 12 and rows 4 to 8 make 5. The
  // corners are given in reverse here to show that the size doesn't turn negative, and one square
  // counts as 1 x 1.
  EXPECT_EQ(shape_label(ShapeKind::kBox, {14, 8}, {3, 4}), "Box 12 x 5");
  EXPECT_EQ(shape_label(ShapeKind::kFilledEllipse, {3, 4}, {3, 4}), "Filled ellipse 1 x 1");
}

// Neighbours differ by at most one in both column and row, so {3,3} touches {4,4} but not {5,3}. A
// square also touches itself, which does no harm because connected() skips squares already
// reached.
bool touching(BoardSquare a, BoardSquare b) { return std::abs(a.col - b.col) <= 1 && std::abs(a.row - b.row) <= 1; }

// Every square of the outline reaches every other through neighbours
// (diagonals count), so the ring has no gap.
bool connected(const std::vector<BoardSquare>& squares) {
  // Flood fill from the first square, with pending holding indexes whose neighbours have yet to be
  // looked for. The list must not be empty, since index 0 is marked without a check.
  std::vector<bool> reached(squares.size(), false);
  std::vector<size_t> pending = {0};
  reached[0] = true;
  while (!pending.empty()) {
    size_t at = pending.back();
    pending.pop_back();
    for (size_t i = 0; i < squares.size(); ++i) {
      if (!reached[i] && touching(squares[at], squares[i])) {
        // Marking a square as it is queued, not as it is taken out, puts each index in pending at
        // most once, so the loop ends.
        reached[i] = true;
        pending.push_back(i);
      }
    }
  }
  return std::all_of(reached.begin(), reached.end(), [](bool r) { return r; });
}

// All sizes from 1 x 1 to the whole board are tried, which covers odd and even widths and the flat
// shapes that are hard to derive from a circle. ASSERT is used throughout, so the first bad size
// ends the test with its name instead of repeating the failure for hundreds of others.
TEST(ShapeSquares, EveryEllipseOnTheBoardFillsItsRectangleSymmetricallyWithoutGaps) {
  for (int width = 1; width <= kBoardWidth; ++width) {
    for (int height = 1; height <= kBoardHeight; ++height) {
      BoardSquare a{1, 1}, b{width, height};
      std::vector<BoardSquare> outline = shape_squares(ShapeKind::kEllipse, a, b);
      std::set<std::pair<int, int>> set = as_set(outline);
      std::string size = std::to_string(width) + " x " + std::to_string(height);
      ASSERT_EQ(set.size(), outline.size()) << size;
      ASSERT_TRUE(connected(outline)) << size;
      std::vector<std::string> rows = picture(outline);
      // picture() measures the squares it is given, so matching both sizes proves that the outline
      // touches all four sides of its rectangle. The checks also come before rows is indexed
      // below.
      ASSERT_EQ(rows.size(), static_cast<size_t>(height)) << size;
      ASSERT_EQ(rows[0].size(), static_cast<size_t>(width)) << size;
      for (BoardSquare s : outline) {
        // The rectangle starts at 1, so column c mirrors to width + 1 - c. At width 5, column 2
        // pairs with 4 and column 3 with itself; at width 4, column 2 pairs with 3. Rows work the
        // same way with the height.
        ASSERT_TRUE(set.count({width + 1 - s.col, s.row}) && set.count({s.col, height + 1 - s.row}))
            << size << ": not mirrored at " << s.col << "," << s.row;
      }
      // The filled ellipse is the outline with each row's inside filled.
      std::vector<std::string> filled = picture(shape_squares(ShapeKind::kFilledEllipse, a, b));
      for (size_t r = 0; r < rows.size(); ++r) {
        // Both searches find something: the outline is connected and reaches the top and bottom
        // rows, so no row between them can be without a square.
        size_t first = rows[r].find('#'), last = rows[r].rfind('#');
        std::string expected = rows[r];
        // The end given to std::fill is exclusive, hence last + 1. A row "#...#" becomes "#####",
        // while ".###." stays as it is because the dots outside the outline are not touched.
        std::fill(expected.begin() + static_cast<long>(first), expected.begin() + static_cast<long>(last) + 1, '#');
        ASSERT_EQ(filled[r], expected) << size << " row " << r;
      }
    }
  }
}

// ---- the command --------------------------------------------------------------

// Board square (col, row) is screen cell (col - 1, row - 1).
Script& click_square(Script& script, int col, int row) { return script.click(col - 1, row - 1); }

// Moves the cursor by (dx, dy) with Shift-steps of 5 and single steps.
void move_by(Script& script, int dx, int dy) {
  // Queues the key presses for one axis. The sign of d picks the key and its size the number of
  // steps, and a distance of 0 queues nothing.
  auto along = [&](int d, KeyCode less, KeyCode more) {
    KeyCode key = d < 0 ? less : more;
    // Steps of 5 are used up first and single steps do the rest: a distance of 11 becomes two
    // Shift-steps and one plain step, and 4 becomes four plain steps.
    for (int n = std::abs(d); n > 0;) {
      if (n >= 5) {
        script.shift(key);
        n -= 5;
      } else {
        script.key(key);
        --n;
      }
    }
  };
  // Columns are moved before rows, so the cursor passes through the corner of an L on its way.
  // While a shape is being drawn, the preview goes through those sizes too, and only the last
  // position counts.
  along(dx, KEY_LEFT, KEY_RIGHT);
  along(dy, KEY_UP, KEY_DOWN);
}

// What the board holds over the rectangle of a and b, as a picture: '#' for
// a solid wall in the paint colour, '.' for an empty square, '?' otherwise.
std::vector<std::string> board_picture(BoardSquare a, BoardSquare b) {
  std::vector<std::string> rows;
  // The corners may come in any order, since min and max sort them. The rows are listed from top
  // to bottom, as picture() does, so expected pictures read the same in both kinds of test.
  for (int row = std::min(a.row, b.row); row <= std::max(a.row, b.row); ++row) {
    std::string line;
    for (int col = std::min(a.col, b.col); col <= std::max(a.col, b.col); ++col) {
      Cell cell = cell_at(col, row);
      // The whole cell is compared, so a solid wall in another colour shows as '?' and not as '#'.
      // A wrong colour therefore fails a picture check just as a wrong element does.
      line += cell == Cell{kSolid, 0x0E} ? '#' : (cell.element == kEmpty ? '.' : '?');
    }
    rows.push_back(line);
  }
  return rows;
}

// One shape drawn through the editor. The order of a and b matters: a is clicked to place the
// first corner, and b is where the keys take the cursor and where it must still be after plotting.
// The label serves both as the sidebar text and as the name of the history step.
struct KeyedShape {
  char key;
  BoardSquare a, b;
  std::vector<std::string> expected;
  const char* label;
};

// The calls on test.script only queue input and checks, and run_editor plays them in order at the
// end of each round. A fresh ScreenTest for each case keeps the history to a single step. The
// cases go down and right, up and left, and along mixed diagonals, so the moving corner is not
// always the larger one.
TEST(ShapeCommand, EachShapeDrawnByKeysInEachDirectionPlotsItsSquaresAsOneStep) {
  const std::vector<KeyedShape> cases = {
      {'B', {3, 4}, {14, 8}, {"############", "#..........#", "#..........#", "#..........#", "############"}, "Box 12 x 5"},
      {'b', {14, 8}, {3, 4}, {"############", "#..........#", "#..........#", "#..........#", "############"}, "Box 12 x 5"},
      {'F', {40, 20}, {36, 22}, {"#####", "#####", "#####"}, "Filled box 5 x 3"},
      {'E', {10, 14}, {14, 10}, {".###.", "#...#", "#...#", "#...#", ".###."}, "Ellipse 5 x 5"},
      {'O', {14, 10}, {10, 14}, {".###.", "#####", "#####", "#####", ".###."}, "Filled ellipse 5 x 5"},
      {'L', {17, 13}, {11, 11}, {"##.....", "..###..", ".....##"}, "Line 7 x 3"},
      {'L', {20, 5}, {20, 5}, {"#"}, "Line 1 x 1"},
      {'E', {3, 18}, {8, 18}, {"######"}, "Ellipse 6 x 1"},
  };
  for (const KeyedShape& c : cases) {
    ScreenTest test;
    title_first_board(test.script);
    click_square(test.script, c.a.col, c.a.row);
    // R opens the choice of shapes and the next key picks one. The first corner is the square the
    // cursor is on at that time, which is why the click comes before.
    test.script.key('R').key(static_cast<uint8_t>(c.key));
    move_by(test.script, c.b.col - c.a.col, c.b.row - c.a.row);
    test.script.then([&] {
      // While it is shown, the sidebar names the shape and its size, and
      // nothing is on the board yet.
      std::string label = c.label;
      // Splits the label at the space before its first digit. In "Box 12 x 5" the digit is at 4,
      // so name_end is 3, the name is "Box" and the size starts at name_end + 1.
      size_t name_end = label.find_first_of("0123456789") - 1;
      EXPECT_EQ(screen_text(63, 3, static_cast<int>(name_end)), label.substr(0, name_end)) << screen_dump();
      // Three sidebar rows are joined before searching, because the size stands beside a short
      // name but on the next row after a long one. Seventeen columns from 63 reach the last
      // column, 79.
      std::string rows = screen_text(63, 3, 17) + screen_text(63, 4, 17) + screen_text(63, 5, 17);
      EXPECT_NE(rows.find(label.substr(name_end + 1)), std::string::npos) << "the size";
      EXPECT_NE(rows.find("Enter: plot"), std::string::npos);
      EXPECT_EQ(cell_at(c.b.col, c.b.row).element, kEmpty);
    });
    test.script.key(KEY_ENTER).then([&] {
      EXPECT_EQ(board_picture(c.a, c.b), c.expected) << c.label;
      // Nothing outside the rectangle changed: the ring around it is empty.
      int left = std::min(c.a.col, c.b.col) - 1, right = std::max(c.a.col, c.b.col) + 1;
      int top = std::min(c.a.row, c.b.row) - 1, bottom = std::max(c.a.row, c.b.row) + 1;
      for (int col = left; col <= right; ++col) {
        for (int row = top; row <= bottom; ++row) {
          bool ring = col == left || col == right || row == top || row == bottom;
          // Squares inside the ring were compared above. Squares on or past the board's outermost
          // columns and rows are left out as well, so a case may lie near the edge without the
          // check reading outside the board.
          if (!ring || col <= 1 || col >= 60 || row <= 1 || row >= 25) continue;
          EXPECT_EQ(cell_at(col, row).element, kEmpty) << c.label << " " << col << "," << row;
        }
      }
      // The list must equal a single name, so a shape recorded square by square would fail here
      // even though the board looked right.
      EXPECT_EQ(history_step_names(), std::vector<std::string>{c.label});
      EXPECT_EQ(editor.cursor_col, c.b.col);
      EXPECT_EQ(editor.cursor_row, c.b.row);
    });
    // The script is expected to run out with the editor still open. Any other ending means a key
    // was taken differently, and the checks queued after it may not have run.
    ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded) << c.label;
  }
}

TEST(ShapeCommand, OneUndoTakesBackTheWholeShape) {
  ScreenTest test;
  title_first_board(test.script);
  // Declared outside the script's steps because one step fills it and a later one reads it. It has
  // to live until run_editor returns.
  std::vector<uint8_t> before;
  click_square(test.script, 5, 5).then([&] { before = open_board_packed(); });
  test.script.key('R').key('F');
  move_by(test.script, 20, 10);
  // From {5,5} the cursor moved by 20 and 10 to {25,15}, so {15,10} lies well inside the filled
  // box. Checking it first proves there was something for the undo to take back.
  test.script.key(KEY_ENTER).then([] { EXPECT_EQ(cell_at(15, 10).element, kSolid); });
  test.script.key(ctrl_key('Z')).then([&] {
    // The packed board is compared as a whole, so a square left behind anywhere would show, not
    // just one inside the box.
    EXPECT_EQ(open_board_packed(), before);
    EXPECT_EQ(history_last_moved_name(), "Filled box 21 x 11");
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

TEST(ShapeCommand, ThePreviewShowsThePatternOnTheScreenOnlyAndEscapeLeavesEverythingAsItWas) {
  ScreenTest test;
  title_first_board(test.script);
  std::vector<uint8_t> before;
  std::string screen_before;
  // A line wall next to the box shows whether the preview joins it.
  click_square(test.script, 5, 5).then([&] {
    // cells is indexed by column and then row, so the wall stands at column 4, row 5, directly
    // left of the box's first corner at {5,5}.
    board.cells[4][5] = Cell{kLine, 0x0E};
    // The wall is written straight into the board and not by a command. Clearing the flag and
    // taking this world as the starting state, before the snapshot, makes the later checks for no
    // change speak of the shape command alone.
    world_changed = false;
    take_world_as_loaded();
    before = open_board_packed();
  });
  // The screen is recorded after one more key has been handled, so it comes later than the wall
  // set in the step before.
  test.script.key('`').then([&] { screen_before = screen_dump(); });
  test.script.key('R').key('B');
  // The moving corner is now at {11,8}, which makes the box 7 x 4.
  move_by(test.script, 6, 3);
  test.script.then([&] {
    EXPECT_EQ(open_board_packed(), before) << "the preview is not in the board";
    EXPECT_FALSE(world_changed);
    // The box's squares show the solid wall in yellow; inside stays blank.
    EXPECT_EQ(static_cast<uint8_t>(screen_text(5, 4, 1)[0]), 219);
    EXPECT_EQ(screen_attr(5, 4), 0x0E);
    EXPECT_EQ(static_cast<uint8_t>(screen_text(9, 7, 1)[0]), 219);
    EXPECT_EQ(screen_text(6, 5, 3), "   ");
  });
  // Pressing another shape's key changes the preview over the same corners.
  test.script.key('F').then([] {
    // Cell (6,5) was blank inside the box a moment ago and must now be wall, although neither
    // corner has moved.
    EXPECT_EQ(static_cast<uint8_t>(screen_text(6, 5, 1)[0]), 219);
    EXPECT_EQ(screen_text(63, 3, 16), "Filled box 7 x 4");
  });
  test.script.key(KEY_ESCAPE).then([&] {
    EXPECT_EQ(open_board_packed(), before);
    EXPECT_FALSE(world_changed);
    EXPECT_TRUE(history_step_names().empty());
  });
  // The screen is as it was, but for the cursor's old and new squares.
  test.script.then([&] {
    std::string now = screen_dump();
    // An ASSERT, because the loop indexes both texts by the length of the new one.
    ASSERT_EQ(now.size(), screen_before.size());
    for (size_t i = 0; i < now.size(); ++i) {
      // A dumped row is 80 characters and a line break, 81 in all. The two places skipped are row
      // 4, column 4, which is square {5,5} where the cursor started, and row 7, column 10, which
      // is square {11,8} where it ended.
      if (i == 4 * 81 + 4 || i == 7 * 81 + 10) continue;
      if (now[i] != screen_before[i]) {
        ADD_FAILURE() << "screen differs at " << i << "\n" << now;
        // One failure prints the whole screen, so the loop stops there instead of printing it
        // again for each differing character.
        break;
      }
    }
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

TEST(ShapeCommand, ALabelTooLongForTheSidebarGivesTheSizeOnARowOfItsOwn) {
  ScreenTest test;
  title_first_board(test.script);
  click_square(test.script, 5, 3).key('R').key('O');
  // From {5,3} to {25,18} the size is 21 x 16. "Filled ellipse 21 x 16" is 22 characters, five
  // more than the 17 columns from 63 to 79 can hold.
  move_by(test.script, 20, 15);
  test.script.then([] {
    // The blanks after the text are part of the check: they show that nothing from the choice of
    // shapes remains in the rest of the row.
    EXPECT_EQ(screen_text(63, 3, 17), "Filled ellipse   ") << screen_dump();
    EXPECT_EQ(screen_text(63, 4, 17), "21 x 16          ");
    EXPECT_EQ(screen_text(63, 5, 17), "Enter: plot      ");
    // A 22-character text on row 3 would need five columns beyond the last one. If it ran on into
    // row 4, it would overwrite these first cells.
    EXPECT_EQ(screen_text(0, 4, 4), std::string(1, '\xB2') + "   ") << "nothing ran past the sidebar's edge";
  });
  test.script.key(KEY_ENTER).then([] {
    // The split is for the sidebar alone; the history keeps the label in one piece.
    EXPECT_EQ(history_step_names(), std::vector<std::string>{"Filled ellipse 21 x 16"});
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

TEST(ShapeCommand, TheChoiceNamesEachShapeWholeBesideItsKey) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.key('R').then([] {
    EXPECT_EQ(screen_text(65, 3, 6), "Shape:") << screen_dump();
    const char* const rows[] = {" L  Line", " B  Box", " F  Filled box", " E  Ellipse", " O  Filled ellipse"};
    for (int i = 0; i < 5; ++i) {
      // Each name is padded to the 18 columns from 61 to 78, so anything left over behind a short
      // name fails the comparison. The last text is exactly 18 long and gets no padding.
      std::string expected = std::string(rows[i]) + std::string(18 - std::strlen(rows[i]), ' ');
      std::string shown = screen_text(61, 4 + i, 18);
      // Column 78 holds a glyph in the first four rows, which is blanked before comparing. In the
      // fifth row that column belongs to the last letter of "Filled ellipse", so it is compared as
      // shown.
      if (i < 4) shown[17] = ' ';  // the glyph beside the name
      EXPECT_EQ(shown, expected) << screen_dump();
    }
  });
  test.script.key(KEY_ESCAPE);
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

TEST(ShapeCommand, EscapeAtTheChoiceDrawsNothing) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.key('R').then([] { EXPECT_EQ(screen_text(65, 5, 3), "Box") << screen_dump(); });
  test.script.key(KEY_ESCAPE).then([] {
    EXPECT_EQ(screen_text(64, 4, 5), " Load") << "the legend is back";
    // Escape must be used up by the choice. If it also reached the editor's main loop, it would
    // count as a request to leave.
    EXPECT_FALSE(editor.leave_requested);
  });
  // Right and Enter would stretch and plot a shape if one were still being drawn. An empty history
  // shows that the command really ended.
  test.script.key(KEY_RIGHT).key(KEY_ENTER).then([] { EXPECT_TRUE(history_step_names().empty()); });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

TEST(ShapeCommand, AMouseDragPreviewsAndTheReleasePlots) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.key('R').key('B');
  // Pointer positions are screen cells, so the press at (4,4) sets the corner on square {5,5} and
  // the drag to (9,7) moves the other one to {10,8}, giving 6 x 4. No click is needed first, since
  // the press itself picks the first corner.
  test.script.pointer(PA::kPress, PB::kLeft, 4, 4).pointer(PA::kDrag, PB::kLeft, 9, 7);
  test.script.then([] {
    EXPECT_EQ(cell_at(10, 8).element, kEmpty) << "a drag only shows the shape";
    EXPECT_EQ(static_cast<uint8_t>(screen_text(9, 7, 1)[0]), 197) << "the cursor is on the moving corner";
    // Cell (9,4) is the box's top right corner, which neither the press nor the drag touched, so a
    // wall there can only come from the preview.
    EXPECT_EQ(static_cast<uint8_t>(screen_text(9, 4, 1)[0]), 219);
    EXPECT_EQ(screen_text(63, 3, 9), "Box 6 x 4");
  });
  test.script.pointer(PA::kDrag, PB::kLeft, 11, 8).pointer(PA::kRelease, PB::kLeft, 11, 8).then([] {
    // The last drag ends on square {12,9}. The corner of the earlier preview, {10,8}, is now
    // inside the larger box, where a wall left behind would stand out. Two drags and one release
    // still make a single step.
    EXPECT_EQ(board_picture({5, 5}, {12, 9}),
              (std::vector<std::string>{"########", "#......#", "#......#", "#......#", "########"}));
    EXPECT_EQ(cell_at(10, 8).element, kEmpty) << "the first preview left no trace";
    EXPECT_EQ(history_step_names(), std::vector<std::string>{"Box 8 x 5"});
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

TEST(ShapeCommand, AShapeInACopySlotsObjectPlacesAnObjectWithItsOwnProgramOnEverySquare) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.then([] {
    Actor templ = kDefaultActor;
    templ.param1 = 'G';
    const std::string text = "@Guard\r#end\r";
    templ.program = make_program(std::vector<uint8_t>(text.begin(), text.end()));
    // The length is stored beside the program and has to match it: "@Guard\r#end\r" is 12 bytes.
    templ.program_length = static_cast<int16_t>(text.size());
    templ.cycle = 3;
    select_actor_slot(kObject, 0x0F, 'G', templ);
  });
  click_square(test.script, 5, 3).key('R').key('L');
  move_by(test.script, 3, 0);
  test.script.then([] {
    // The line covers squares {5,3} to {8,3}. The first three show as cells 4 to 6 of row 2, and
    // the fourth is under the cursor at cell 7.
    EXPECT_EQ(screen_text(4, 2, 3), "GGG") << "the preview shows the slot's character";
    EXPECT_EQ(static_cast<uint8_t>(screen_text(7, 2, 1)[0]), kCursorGlyph) << "the moving corner";
    // The count leaves out the player, who is at index 0. It is 0 before plotting, so the 4
    // expected below are the new objects and nothing else.
    EXPECT_EQ(board.actor_count, 0);
  });
  test.script.key(KEY_ENTER).then([] {
    ASSERT_EQ(board.actor_count, 4);
    for (int col = 5; col <= 8; ++col) {
      int16_t index = find_actor_at(static_cast<int16_t>(col), 3);
      // Index 0 is the player, so only a larger index proves that an object was placed here. The
      // ASSERT protects the lookup in board.actors that follows.
      ASSERT_GT(index, 0) << col;
      const Actor& actor = board.actors[index];
      EXPECT_EQ(cell_at(col, 3), (Cell{kObject, 0x0F}));
      EXPECT_EQ(actor.param1, 'G');
      ASSERT_TRUE(actor.program);
      EXPECT_EQ(std::string(actor.program->begin(), actor.program->end()), "@Guard\r#end\r");
      // The bytes were compared above; here the pointers themselves must differ. A program shared
      // with the slot, or between two objects as checked after the loop, would pass the comparison
      // of text.
      EXPECT_NE(actor.program, slot_record(1).actor.program) << "each object owns its program";
    }
    EXPECT_NE(board.actors[1].program, board.actors[2].program);
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

// A slot holding the player moves the one player square by square, as a
// plot there would: it ends on the shape's last square, and the preview
// shows it there alone.
TEST(ShapeCommand, AShapeInTheSlotOfThePlayerShowsAndLeavesThePlayerOnItsLastSquare) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.then([] {
    select_actor_slot(kPlayer, 0x1F, 2, kDefaultActor);
    // select_actor_slot sets the slot up for an ordinary actor. The two flags are then switched by
    // hand so that the slot stands for the player.
    slot_record(1).holds_actor = false;
    slot_record(1).holds_player = true;
  });
  click_square(test.script, 5, 3).key('R').key('F');
  move_by(test.script, 2, 1);
  test.script.then([] {
    // The rectangle is 3 x 2 from {5,3} to {7,4}. Three cells of the first row and two of the
    // second are the five squares that must look empty, and the sixth is under the cursor.
    EXPECT_EQ(screen_text(4, 2, 3) + screen_text(4, 3, 2), std::string(5, ' ')) << screen_dump();
    EXPECT_EQ(static_cast<uint8_t>(screen_text(6, 3, 1)[0]), kCursorGlyph) << "the moving corner";
  });
  test.script.key(KEY_ENTER).then([] {
    EXPECT_EQ(board.actors[0].x, 7);
    EXPECT_EQ(board.actors[0].y, 4);
    // board_picture shows the player as '?', being neither the painted wall nor empty. The dots
    // prove that no copy stayed behind on the five squares passed on the way.
    EXPECT_EQ(board_picture({5, 3}, {7, 4}), (std::vector<std::string>{"...", "..?"})) << screen_dump();
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

TEST(ShapeCommand, ADragPastTheBoardsEdgeKeepsTheCornerOnTheEdgeAndTheReleaseStillPlots) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.key('R').key('F');
  // A press over the sidebar starts nothing; the press on the board does.
  test.script.click(70, 8).pointer(PA::kPress, PB::kLeft, 54, 4).pointer(PA::kDrag, PB::kLeft, 70, 8);
  test.script.then([] { EXPECT_EQ(screen_text(63, 3, 16), "Filled box 6 x 5") << screen_dump(); });
  test.script.pointer(PA::kRelease, PB::kLeft, 72, 8).then([] {
    EXPECT_EQ(board_picture({55, 5}, {60, 9}), (std::vector<std::string>(5, "######")));
    EXPECT_EQ(history_step_names(), std::vector<std::string>{"Filled box 6 x 5"});
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

// A release away from the last drag's square plots to the release, and the
// cursor ends there (in view) as it would after the drag's last step.
TEST(ShapeCommand, TheReleaseMovesTheCornerAndTheCursorEndsOnIt) {
  ScreenTest test;
  // Works out the first visible row for a view one row shorter than the screen. It reads
  // video.focus_row when called, so it must be called from the script's step, after the release
  // has been handled.
  auto first_row = [] { return first_row_in_view(video.focus_row, kScreenHeight - 1); };
  title_first_board(test.script);
  test.script.key('R').key('B');
  test.script.pointer(PA::kPress, PB::kLeft, 19, 4).pointer(PA::kDrag, PB::kLeft, 23, 10);
  // The press set square {20,5} and the drag reached {24,11}, a box of 5 x 7. The release six rows
  // further down is square {24,17}, so 5 x 13 can only come from the release position.
  test.script.pointer(PA::kRelease, PB::kLeft, 23, 16).then([&] {
    EXPECT_EQ(history_step_names(), std::vector<std::string>{"Box 5 x 13"});
    EXPECT_EQ(editor.cursor_col, 24);
    EXPECT_EQ(editor.cursor_row, 17) << "the cursor is on the corner let go";
    EXPECT_EQ(first_row(), 1) << "and in view";
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

// Lions filling the actor table up to `count` actors besides the player.
void fill_actor_table(int count) {
  // Starts from the actors already there, so the table ends at count whatever the board held
  // before.
  for (int i = board.actor_count; i < count; ++i) {
    // Fifty lions fill columns 2 to 51 of a row before the next row starts: i = 49 is {51,20} and
    // i = 50 is {2,21}. Rows from 20 down stay clear of shapes drawn near the top, and counts up
    // to 300 stay within row 25.
    int col = 2 + i % 50, row = 20 + i / 50;
    add_actor(static_cast<int16_t>(col), static_cast<int16_t>(row), kLion, 0x0C, 2, kDefaultActor);
  }
}

// Makes a lion the thing being plotted, so that each square of a shape needs a place in the actor
// table, which a plain wall would not.
void select_lion_slot() {
  Actor lion = kDefaultActor;
  lion.cycle = 2;
  select_actor_slot(kLion, 0x0C, 234, lion);
}

TEST(ShapeCommand, AtTheActorLimitTheSquaresLeftOutAreCounted) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.then([] {
    // Leaves two places in the table. The filled box of 3 x 2 wants six, so two lions are placed
    // and four squares are left out.
    fill_actor_table(kActorLimit - 2);
    select_lion_slot();
    take_world_as_loaded();
  });
  click_square(test.script, 5, 3).key('R').key('F');
  move_by(test.script, 2, 1);
  test.script.key(KEY_ENTER).then([] {
    EXPECT_EQ(board.actor_count, kActorLimit);
    int lions = 0;
    for (int col = 5; col <= 7; ++col) {
      // Each comparison adds 0 or 1. Index 0, the player, and a negative result both count as no
      // lion.
      for (int row = 3; row <= 4; ++row) lions += find_actor_at(static_cast<int16_t>(col), static_cast<int16_t>(row)) > 0;
    }
    EXPECT_EQ(lions, 2);
    EXPECT_EQ(screen_text(63, 4, 16), "Too many actors!") << screen_dump();
    EXPECT_EQ(screen_text(63, 5, 10), "4 left out");
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

TEST(ShapeCommand, AtTheByteLimitTheBoardStaysStorableAndTheSquaresLeftOutAreCounted) {
  ScreenTest test;
  title_first_board(test.script);
  // Counted in the last step and used there to work out the message. How many squares fit depends
  // on how the board packs, so the test derives the number instead of fixing it.
  int placed = 0;
  test.script.then([] {
    // Two objects whose programs bring the board to a few bytes short of
    // the limit: a handful of new runs fit, not a line's worth.
    add_actor(50, 20, kObject, 0x0F, 3, kDefaultActor);
    add_actor(51, 20, kObject, 0x0F, 3, kDefaultActor);
    fill_programs_to_limit(20);
    // Checks the setup itself: with more room the whole line might fit, and with less perhaps none
    // of it.
    ASSERT_EQ(packed_board_size(), static_cast<uint32_t>(kMaxPackedBoardSize - 20));
    take_world_as_loaded();
  });
  // Each square of a diagonal line splits a run of empty squares in three.
  click_square(test.script, 5, 3).key('R').key('L');
  move_by(test.script, 10, 10);
  test.script.key(KEY_ENTER).then([&] {
    EXPECT_LE(packed_board_size(), static_cast<uint32_t>(kMaxPackedBoardSize));
    // The line runs from {5,3} to {15,13}, one square for each i from 0 to 10, so it has 11
    // squares in all.
    for (int i = 0; i <= 10; ++i) placed += cell_at(5 + i, 3 + i).element == kSolid;
    // Some squares must fit and some must not. Placing none would mean the whole shape was
    // refused, and placing all 11 would mean the limit was never met.
    EXPECT_GT(placed, 0);
    EXPECT_LT(placed, 11);
    EXPECT_EQ(screen_text(63, 4, 16), "Board too large!") << screen_dump();
    std::string left_out = std::to_string(11 - placed) + " left out";
    // The width follows the text, because the count may have one digit or two.
    EXPECT_EQ(screen_text(63, 5, static_cast<int>(left_out.size())), left_out);
  });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
}

}  // namespace
