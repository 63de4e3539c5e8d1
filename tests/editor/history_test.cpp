// The undo history as an author meets it: keystrokes in the real editor,
// then Ctrl-Z, Ctrl-Y and the history window, with the world compared as
// stored, byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board_world_fixture.h"
#include "editor/history.h"
#include "editor_fixture.h"
#include "platform/input.h"
#include "support/temp_directory.h"
#include "world/consistency.h"
#include "world/world.h"

namespace {

// Drives the editor with queued key scripts and compares the world's bytes, the step names and the
// screen at chosen moments. Callbacks placed between keys read the shared globals the editor works
// on (board, board_store, world_header, editor). Nothing runs until run(), test.run() or
// run_editor() plays the script, so what the callbacks capture must outlive that call. The
// HistoryTest fixture serves tests that follow one session, while table tests make a session per
// case. The last group plays the same keys one at a time and all at once through run_keys() and
// demands equal outcomes.
constexpr KeyCode kUndo = ctrl_key('Z');
constexpr KeyCode kRedo = ctrl_key('Y');
constexpr KeyCode kCopy = ctrl_key('C');
constexpr KeyCode kPaste = ctrl_key('V');

// Every board as stored, the open one packed as it stands.
std::vector<std::vector<uint8_t>> world_as_stored() {
  std::vector<std::vector<uint8_t>> boards;
  // The open board lives unpacked in memory and its stored block may lag behind, so it is packed
  // afresh while the others are read from the store. store_as_it_stands() differs in reading the
  // store for the open one too.
  int16_t open = world_header.current_board;
  for (int n = 0; n <= board_store.last_board; ++n) boards.push_back(n == open ? open_board_packed() : stored_board(n));
  return boards;
}

// Null stands for no problem found; the conditional keeps a null pointer out of the message
// stream, where a char pointer is read as text.
void expect_consistent() {
  const char* problem = world_consistency_problem();
  EXPECT_EQ(problem, nullptr) << (problem ? problem : "");
}

bool asks_save_first() { return screen_text(63, 5, 12) == "Save first? "; }

// GoogleTest builds a new fixture object for each test, so folder and session are not shared. The
// members are destroyed in reverse order, which lets the folder outlast the session that saves
// into it.
struct HistoryTest : ::testing::Test {
  TempDirectory folder;  // the worlds the tests save
  ScreenTest test;
  Script& script = test.script;
  // Runs the editor on the world `setup` makes (a blank world when none).
  RunEnd run(std::function<void()> setup = nullptr) {
    // Playing starts here: setup builds the world first, then the editor opens on it. An empty
    // setup is skipped because calling an empty std::function throws.
    return test.run([setup] {
      if (setup) setup();
      run_world_editor();
    });
  }
  // Queues the whole sequence again for each repetition, so keys({A, B}, 2) gives A B A B and not
  // A A B B.
  void keys(std::initializer_list<KeyCode> codes, int times = 1) {
    for (int i = 0; i < times; ++i) {
      for (KeyCode code : codes) script.key(code);
    }
  }
};

TEST_F(HistoryTest, FourChangesUndoneAndRedoneGiveTheBoardsBackByteForByte) {
  title_first_board(script);
  std::vector<uint8_t> start, end;
  script.then([&] { start = open_board_packed(); });
  keys({KEY_RIGHT, ' '});                                    // plot at (31, 12)
  keys({kCopy, KEY_ENTER});                                  // copy the plotted square
  keys({KEY_RIGHT, KEY_RIGHT, kPaste, KEY_ENTER});           // and paste it at (33, 12)
  keys({KEY_DOWN, KEY_DOWN, KEY_DOWN, 'X'});                 // fill the empty board from (33, 15)
  // Plain Z asks to clear the board and Y agrees; undo is the separate Ctrl-Z code.
  keys({'Z', 'Y'});
  script.then([&] {
    end = open_board_packed();
    // The list runs oldest first, the reverse of the history window.
    EXPECT_EQ(history_step_names(), (std::vector<std::string>{"Plot", "Paste 1 x 1", "Fill", "Clear board"}));
  });
  keys({kUndo}, 4);
  script.then([&] {
    EXPECT_EQ(open_board_packed(), start);
    EXPECT_FALSE(world_changed) << "back where the session began";
    expect_consistent();
  });
  keys({kUndo});
  script.then([] { EXPECT_EQ(screen_text(63, 4, 15), "Nothing to undo"); });
  keys({kRedo}, 4);
  script.then([&] {
    EXPECT_EQ(open_board_packed(), end);
    EXPECT_TRUE(world_changed);
    expect_consistent();
    EXPECT_EQ(screen_text(63, 4, 7), "Redone:");
    EXPECT_EQ(screen_text(63, 5, 11), "Clear board");
  });
  EXPECT_EQ(run(), RunEnd::kScriptEnded) << screen_dump();
}

TEST_F(HistoryTest, EachUndoShowsWhatItTookBackAndPutsTheCursorThere) {
  title_first_board(script);
  // Plots at (33, 12) and walks on to (33, 14), so the cursor can be found in row 12 only if undo
  // moved it.
  keys({KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, ' ', KEY_DOWN, KEY_DOWN, kUndo});
  script.then([] {
    EXPECT_EQ(cell_at(33, 12).element, kEmpty);
    EXPECT_EQ(editor.cursor_col, 33);
    EXPECT_EQ(editor.cursor_row, 12);
    EXPECT_EQ(screen_text(63, 4, 7), "Undone:") << screen_dump();
    EXPECT_EQ(screen_text(63, 5, 5), "Plot ");
  });
  EXPECT_EQ(run(), RunEnd::kScriptEnded);
}

TEST_F(HistoryTest, AStrokeIsOneStepAndCountsItsSquares) {
  title_first_board(script);
  script.key(KEY_DOWN);
  // A shifted arrow plots the square it leaves and then moves: from (30, 13) five presses fill
  // columns 30 to 34 and leave the cursor at 35.
  for (int i = 0; i < 5; ++i) script.shift(KEY_RIGHT);
  script.key(KEY_DOWN);  // an unshifted key ends the stroke
  for (int i = 0; i < 2; ++i) script.shift(KEY_RIGHT);
  script.then([] {
    EXPECT_EQ(history_step_names(), (std::vector<std::string>{"Plot 5 squares", "Plot 2 squares"}));
  });
  keys({kUndo, kUndo});
  script.then([] {
    for (int col = 30; col <= 37; ++col) EXPECT_EQ(cell_at(col, 13).element, kEmpty) << col;
  });
  EXPECT_EQ(run(), RunEnd::kScriptEnded);
}

TEST_F(HistoryTest, AChangeAfterUndoingDropsTheUndoneSteps) {
  title_first_board(script);
  // Plots at (31, 12) and (32, 12), takes the second back, then plots at (32, 13). The new step
  // replaces the undone one, which is why two names are expected and not three.
  keys({KEY_RIGHT, ' ', KEY_RIGHT, ' ', kUndo, KEY_DOWN, ' '});
  script.then([] {
    EXPECT_EQ(history_step_names().size(), 2u);
    EXPECT_EQ(cell_at(32, 12).element, kEmpty) << "the undone plot stays undone";
    EXPECT_EQ(cell_at(32, 13).element, kSolid);
  });
  keys({kRedo});
  script.then([] { EXPECT_EQ(screen_text(63, 4, 15), "Nothing to redo"); });
  EXPECT_EQ(run(), RunEnd::kScriptEnded);
}

TEST_F(HistoryTest, UndoingBackToTheSavedWorldNeedsNoSaving) {
  title_first_board(script);
  keys({KEY_RIGHT, ' '});
  script.type("s").type("forest").key(KEY_ENTER);
  // The save came with one step applied. The next plot makes two, and undoing it returns to one,
  // so the world matches the file although the history is not at its start.
  keys({KEY_RIGHT, ' ', kUndo});
  script.then([] { EXPECT_FALSE(world_changed); });
  script.key('q');
  EXPECT_EQ(run(), RunEnd::kReturned) << "Q asks nothing: " << screen_dump();
}

TEST_F(HistoryTest, UndoingPastTheSaveNeedsSavingAgain) {
  title_first_board(script);
  keys({KEY_RIGHT, ' '});
  script.type("s").type("forest").key(KEY_ENTER);
  // The saved world contains the plot, so going back to zero steps leaves the file and the world
  // different: being at the session's start is not enough.
  keys({kUndo});
  script.then([] { EXPECT_TRUE(world_changed); });
  script.key('q');
  EXPECT_EQ(run(), RunEnd::kScriptEnded);
  EXPECT_TRUE(asks_save_first()) << screen_dump();
}

TEST_F(HistoryTest, UndoOnAnotherBoardOpensTheBoardOfTheChange) {
  keys({KEY_RIGHT, ' ', KEY_PAGE_DOWN});
  script.then([] { ASSERT_EQ(world_header.current_board, 2); });
  keys({kUndo});
  script.then([] {
    EXPECT_EQ(world_header.current_board, 1);
    EXPECT_EQ(board.name.str(), "B1");
    EXPECT_EQ(cell_at(31, 12).element, kEmpty);
    EXPECT_NE(screen_text(0, 0, 60).find(" B1 "), std::string::npos) << screen_dump();
    expect_consistent();
  });
  // Redo opens board 1 again; leaving it and coming back has it packed and unpacked, so the redone
  // plot must reach the store as well as the live board.
  keys({kRedo, KEY_PAGE_DOWN, KEY_PAGE_UP});
  script.then([] { EXPECT_EQ(cell_at(31, 12).element, kSolid); });
  EXPECT_EQ(run([] { make_numbered_world(2, 1); }), RunEnd::kScriptEnded) << screen_dump();
}

// Boards 0..3, each with exits and passages to the others.
void make_linked_world() {
  make_numbered_world(3, 0);
  // One row per board, one column per exit direction. Boards 0, 1 and 3 have exits to board 2, and
  // boards 0, 1 and 2 have exits to board 3, so deleting board 2 disturbs links to the removed
  // board and links to the one that is renumbered after it.
  const int exits[4][4] = {{1, 2, 3, 0}, {0, 0, 2, 3}, {3, 1, 0, 0}, {2, 2, 1, 0}};
  for (int n = 0; n <= 3; ++n) {
    // Stores the board built in the previous round, so each round's exits and passage end up on
    // their own board.
    change_board(static_cast<int16_t>(n));
    for (int d = 0; d < 4; ++d) board.settings.exit(d) = static_cast<uint8_t>(exits[n][d]);
    place_passage(5, 5, static_cast<uint8_t>((n + 2) % 4));
  }
  change_board(1);
}

TEST_F(HistoryTest, UndoOfABoardDeletionRestoresEveryBoardsExitsAndPassages) {
  std::vector<std::vector<uint8_t>> before;
  script.then([&] { before = world_as_stored(); });
  // World information, Delete board, the list starts on board 1: up to... board 2.
  keys({'W', KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER});
  script.then([] {
    ASSERT_EQ(board_store.last_board, 2) << screen_dump();
    EXPECT_EQ(history_step_names(), (std::vector<std::string>{"Delete board 2"}));
  });
  keys({kUndo});
  script.then([&] {
    EXPECT_EQ(board_store.last_board, 3);
    EXPECT_EQ(world_as_stored(), before);
    expect_consistent();
  });
  EXPECT_EQ(run(make_linked_world), RunEnd::kScriptEnded) << screen_dump();
}

// A board's stored bytes with its cell runs written as runs of up to 256
// (count 0), as some stored boards have them where runs of 255 would fit.
std::vector<uint8_t> with_long_runs(const std::vector<uint8_t>& packed) {
  std::vector<uint8_t> out(packed.begin(), packed.begin() + kPackedNameSize);
  size_t pos = kPackedNameSize;
  int cells = 0, count = 0;
  uint8_t element = 0, colour = 0;
  // Writes the pending run as count, element and colour. A count of 256 masks to 0, the form this
  // function exists to make. An empty run writes nothing, so a flush right after another is
  // harmless.
  auto flush = [&] {
    if (count == 0) return;
    out.insert(out.end(), {static_cast<uint8_t>(count & 0xFF), element, colour});
    count = 0;
  };
  // No end mark is looked for: adding up cells until the board is covered is what finds where the
  // runs stop.
  while (cells < kBoardWidth * kBoardHeight) {
    // Input that already holds a 0 count is read as 256, matching the way it is written.
    int run = packed[pos] == 0 ? 256 : packed[pos];
    uint8_t e = packed[pos + 1], c = packed[pos + 2];
    pos += kPackedRunSize;
    cells += run;
    if (count > 0 && (e != element || c != colour)) flush();
    element = e;
    colour = c;
    while (run > 0) {
      // Two equal neighbours of 255 and 100 cells show the merging: the second gives 1 cell to
      // complete 256, which is flushed, and its other 99 begin a new run. Since a full run is
      // flushed at once, 256 - count is at least 1 and the loop ends.
      int taken = std::min(run, 256 - count);
      count += taken;
      run -= taken;
      if (count == 256) flush();
    }
  }
  flush();
  // pos now stands just past the last run, so whatever follows the cells is carried over byte for
  // byte.
  out.insert(out.end(), packed.begin() + static_cast<ptrdiff_t>(pos), packed.end());
  return out;
}

// Boards 1 and 2 (and a third), empty but for the player, stored with runs
// of 256; board 1 open, taken as loaded; and every board's bytes then.
std::vector<std::vector<uint8_t>> long_run_world_as_loaded;
// Fills the global above, which the test compares with after undoing. The ASSERT macros return
// from the function when they fail and so need it to be void.
void make_long_run_world() {
  make_numbered_world(2, 1);
  for (int16_t n = 1; n <= 2; ++n) {
    change_board(n);
    // Uniform empty squares in one colour give runs longer than 255 cells, without which the
    // conversion would have nothing to change. The loops start at 1, so cells at index 0 are left
    // as they are.
    for (int x = 1; x <= kBoardWidth; ++x)
      for (int y = 1; y <= kBoardHeight; ++y) board.cells[x][y] = Cell{kEmpty, 0};
    // The clearing wiped the player's square too; actor 0 still stands there, so the element has
    // to go back.
    board.cells[board.actors[0].x][board.actors[0].y] = Cell{kPlayer, 0x1F};
  }
  // Board 2 is still open and edited in memory; packing it puts its cleared form into the store
  // before stored_board(2) is read.
  pack_board();
  for (int16_t n = 1; n <= 2; ++n) {
    std::vector<uint8_t> bytes = with_long_runs(stored_board(n));
    ASSERT_NE(bytes, stored_board(n)) << "the fixture stores another form";
    MemBlock block;
    ASSERT_TRUE(block_alloc(block, static_cast<uint16_t>(bytes.size())));
    block_store(block, bytes.data(), static_cast<uint16_t>(bytes.size()));
    board_store.blocks[n] = block;
    board_store.sizes[n] = static_cast<uint16_t>(bytes.size());
  }
  // Reads board 1 straight from the store. change_board() stores the board it leaves, which would
  // pack board 2 again and lose the long runs just written.
  unpack_board(1);
  long_run_world_as_loaded.clear();
  for (int n = 0; n <= board_store.last_board; ++n) long_run_world_as_loaded.push_back(stored_board(n));
  take_world_as_loaded();
}

// Every board's bytes as the store holds them now.
std::vector<std::vector<uint8_t>> store_as_it_stands() {
  // Reads the open board's block as well instead of packing it, since packing writes the runs in
  // another form and would hide whether the original bytes came back.
  std::vector<std::vector<uint8_t>> boards;
  for (int n = 0; n <= board_store.last_board; ++n) boards.push_back(stored_board(n));
  return boards;
}

TEST_F(HistoryTest, UndoingEveryStepGivesBackBoardsStoredWithRunsOf256ByteForByte) {
  title_first_board(script);
  script.then(make_long_run_world);
  // Both boards are looked at, packed again as they are left, and changed.
  keys({KEY_PAGE_DOWN, KEY_PAGE_UP, KEY_RIGHT, ' ', KEY_PAGE_DOWN, KEY_DOWN, ' ', KEY_PAGE_UP});
  script.then([&] { ASSERT_EQ(history_step_names().size(), 2u); });
  keys({kUndo, kUndo});
  script.then([&] {
    EXPECT_EQ(history_steps_applied(), 0u);
    EXPECT_EQ(store_as_it_stands(), long_run_world_as_loaded);
    EXPECT_FALSE(world_changed);
  });
  keys({kRedo, kRedo, KEY_PAGE_DOWN, kUndo, kUndo});
  script.then([&] { EXPECT_EQ(store_as_it_stands(), long_run_world_as_loaded); });
  EXPECT_EQ(run(), RunEnd::kScriptEnded) << screen_dump();
}

// Drawing a star turns its colour, so a board only looked at is stored in
// other bytes: that is no step, and the history sees the board as it now
// stands instead of holding its old block beside the new one (a tour of a
// large world would hold every board twice).
TEST_F(HistoryTest, ABoardChangedByBeingDrawnIsNoStepAndItsOldBlockIsLetGo) {
  // A weak pointer watches the block without keeping it alive, so expired() tells whether the
  // store and the history have both dropped it.
  std::weak_ptr<uint8_t[]> as_loaded;
  title_first_board(script);
  script.then([&] {
    make_numbered_world(2, 1);
    change_board(2);
    board.cells[5][5] = Cell{kStar, 0x09};
    change_board(1);
    // Taken after change_board(1) has stored board 2, as storing may replace the block; a pointer
    // taken earlier could expire for the wrong reason.
    as_loaded = board_store.blocks[2].data;
    take_world_as_loaded();
  });
  keys({KEY_PAGE_DOWN, KEY_PAGE_UP});
  script.then([&] {
    EXPECT_NE(stored_board(2), std::vector<uint8_t>()) << "board 2 is stored";
    EXPECT_TRUE(history_step_names().empty());
    EXPECT_FALSE(world_changed);
    EXPECT_TRUE(as_loaded.expired());
  });
  EXPECT_EQ(run(), RunEnd::kScriptEnded) << screen_dump();
}

TEST_F(HistoryTest, UndoingABoardDeletionOpensTheBoardThatWasOpen) {
  // World information, Delete board, board 2, from board 3.
  keys({'W', KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER});
  script.then([] { ASSERT_EQ(board_store.last_board, 2) << screen_dump(); });
  keys({kUndo});
  script.then([] {
    // With board 2 gone the highest number was 2, so no board was numbered 3; undo has to restore
    // the open board's number along with the boards.
    EXPECT_EQ(world_header.current_board, 3);
    EXPECT_EQ(board.name.str(), "B3");
    EXPECT_NE(screen_text(0, 0, 60).find(" B3 "), std::string::npos) << screen_dump();
  });
  EXPECT_EQ(run([] { make_numbered_world(3, 3); }), RunEnd::kScriptEnded) << screen_dump();
}

std::string program_text(const Actor& actor) {
  // Takes program_length bytes, not the vector's whole size, and gives an empty string for an
  // actor with no program.
  return actor.program ? std::string(actor.program->begin(), actor.program->begin() + actor.program_length) : "";
}

// Two objects bound to one program, at (31, 12) and (33, 12).
void make_shared_program() {
  make_numbered_world(1, 1);
  Actor object;
  object.program = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{'@', 'o', 'n', 'e', 13});
  object.program_length = 5;
  for (int col : {31, 33}) {
    add_actor(static_cast<int16_t>(col), 12, kObject, 0x0F, 1, object);
    board.cells[col][12] = Cell{kObject, 0x0F};
  }
  // Points both actors at one vector whatever add_actor did with the pointer, because the test is
  // about sharing and later compares the pointers themselves.
  board.actors[2].program = board.actors[1].program;
}

TEST_F(HistoryTest, AProgramEditSharedByTwoObjectsIsUndoneAndRedoneForBoth) {
  // Enter on the object: its character, then the program, typed in front.
  keys({KEY_RIGHT, KEY_ENTER, KEY_ENTER});
  script.type("Hi").key(KEY_ESCAPE);
  std::vector<std::string> edited;
  script.then([&] {
    ASSERT_EQ(board.actor_count, 2) << screen_dump();
    edited = {program_text(board.actors[1]), program_text(board.actors[2])};
    EXPECT_EQ(edited[0].substr(0, 2), "Hi");
    EXPECT_EQ(history_step_names(), (std::vector<std::string>{"Program of object"}));
  });
  keys({kUndo});
  script.then([] {
    EXPECT_EQ(program_text(board.actors[1]), "@one\r");
    EXPECT_EQ(program_text(board.actors[2]), "@one\r");
    // Compares pointers, not text: two equal copies would read the same but no longer be one
    // program.
    EXPECT_EQ(board.actors[1].program, board.actors[2].program) << "still one shared text";
    expect_consistent();
  });
  keys({kRedo});
  script.then([&] {
    EXPECT_EQ(program_text(board.actors[1]), edited[0]);
    EXPECT_EQ(program_text(board.actors[2]), edited[1]);
  });
  EXPECT_EQ(run(make_shared_program), RunEnd::kScriptEnded) << screen_dump();
}

TEST_F(HistoryTest, TheHistoryWindowListsTheStepsNewestFirstAndGoesBackToOne) {
  title_first_board(script);
  keys({KEY_RIGHT, ' ', KEY_RIGHT, ' ', KEY_DOWN, 'X'});
  script.key('U').then([] {
    EXPECT_NE(screen_text(5, 4, 50).find(" History "), std::string::npos) << screen_dump();
    // The present, marked, on the middle row; older steps below it.
    EXPECT_EQ(screen_text(9, 13, 6), "\x10 Fill");
    EXPECT_EQ(screen_text(9, 14, 6), "  Plot");
    EXPECT_EQ(screen_text(9, 15, 6), "  Plot");
    EXPECT_EQ(screen_text(9, 16, 22), "  Start of the history");
  });
  keys({KEY_DOWN, KEY_DOWN, KEY_ENTER});
  script.then([] {
    EXPECT_EQ(history_steps_applied(), 1u);
    EXPECT_EQ(cell_at(31, 12).element, kSolid);
    EXPECT_EQ(cell_at(32, 12).element, kEmpty);
    EXPECT_EQ(cell_at(40, 20).element, kEmpty) << "the fill is undone";
    EXPECT_EQ(screen_text(63, 4, 7), "Undone:");
  });
  // Escape in the window changes nothing.
  keys({'U', KEY_UP, KEY_ESCAPE});
  script.then([] { EXPECT_EQ(history_steps_applied(), 1u); });
  EXPECT_EQ(run(), RunEnd::kScriptEnded) << screen_dump();
}

TEST_F(HistoryTest, TheHistoryWindowNamesTheBoardOfAStepElsewhereMarksTheSavedStateAndGoesHomeAndEnd) {
  keys({KEY_RIGHT, ' '});
  script.type("s").type("forest").key(KEY_ENTER);
  keys({KEY_PAGE_DOWN, KEY_RIGHT, ' ', KEY_RIGHT, ' '});
  script.key('U').then([] {
    // Rows 13 to 15 show when a step names its board. The middle one does, being made on board 2
    // after a step on board 1; the newest does not, as it follows one on the same board; the
    // oldest has no step before it.
    EXPECT_EQ(screen_text(9, 13, 8), "\x10 Plot  ") << screen_dump();
    EXPECT_EQ(screen_text(9, 14, 14), "  Plot on B2  ") << screen_dump();
    EXPECT_EQ(screen_text(9, 15, 8), "  Plot  ");
    EXPECT_EQ(screen_text(9, 15, 15), "  Plot  (saved)");
    EXPECT_EQ(screen_text(9, 16, 24), "  Start of the history  ");
  });
  // The chosen line stays on row 13 and the list moves past it, so End brings the start of the
  // history to that row.
  script.key(KEY_END).then([] { EXPECT_EQ(screen_text(9, 13, 22), "  Start of the history") << screen_dump(); });
  script.key(KEY_HOME).then([] { EXPECT_EQ(screen_text(9, 13, 6), "\x10 Plot") << screen_dump(); });
  keys({KEY_END, KEY_ENTER});
  script.then([] {
    EXPECT_EQ(history_steps_applied(), 0u);
    EXPECT_EQ(world_header.current_board, 1);
  });
  EXPECT_EQ(run([] { make_numbered_world(2, 1); }), RunEnd::kScriptEnded) << screen_dump();
}

// The window shows 42 characters of a line, from column 9 to the marker
// at column 51: a line is made to fit them, board and "(saved)" mark too.
TEST(HistoryWindowTest, ALineNamingItsBoardAndTheSaveFitsTheWindow) {
  // Worked widths: the marker and "Plot 1 square on " take 19 characters, and the 28 of "The dark
  // tunnel under a hill" make 47, over 42, so the board's number is used. With 12 squares and the
  // 9 characters of "  (saved)", "Tunnel" gives 21 + 6 + 9 = 36 and stays, while "Tunnel under
  // hill" gives 47 and falls back to "board 2".
  struct Case {
    const char* title;               // of board 2, where the newest step is made
    bool saved;                      // saved after the newest step
    std::vector<KeyCode> step_keys;  // on board 2, shifted
    const char* line;                // the newest step's line, as shown
  } cases[] = {
      {"The long dark tunnel under the hill", false, {KEY_RIGHT}, "\x10 Plot 1 square on board 2"},
      {"The dark tunnel under a hill", false, {KEY_RIGHT}, "\x10 Plot 1 square on board 2"},
      {"Tunnel under hill", true, std::vector<KeyCode>(12, KEY_RIGHT), "\x10 Plot 12 squares on board 2  (saved)"},
      {"Tunnel", true, std::vector<KeyCode>(12, KEY_RIGHT), "\x10 Plot 12 squares on Tunnel  (saved)"},
  };
  for (const Case& c : cases) {
    TempDirectory folder;
    ScreenTest test;
    // The plot on board 1 comes first so that the step on board 2 follows one made elsewhere and
    // its line names the board.
    test.script.key(KEY_RIGHT).key(' ').key(KEY_PAGE_DOWN).key(KEY_DOWN);
    for (KeyCode key : c.step_keys) test.script.shift(key);
    test.script.key(KEY_DOWN);
    if (c.saved) test.script.type("s").type("tunnel").key(KEY_ENTER);
    test.script.key('U').then([&] {
      std::string line = c.line;
      // Padding to the full 42 characters also demands that the rest of the line is blank.
      line.resize(42, ' ');
      EXPECT_EQ(screen_text(9, 13, 42), line) << c.title << "\n" << screen_dump();
    });
    EXPECT_EQ(test.run([&] {
      make_numbered_world(2, 2);
      // Board 2 is open at this point, so the title goes on it, and change_board(1) then stores
      // it.
      board.name.assign(c.title);
      change_board(1);
      take_world_as_loaded();
      run_world_editor();
    }), RunEnd::kScriptEnded) << c.title;
  }
}

// A deletion renumbers the boards after it: a step is named with the title
// its board had when it was made, not that of the board now at its number.
TEST(HistoryWindowTest, AStepOnABoardSinceDeletedKeepsItsBoardsTitle) {
  ScreenTest test;
  test.script.key(KEY_RIGHT).key(' ').key(KEY_PAGE_DOWN).key(KEY_RIGHT).key(' ').key(KEY_PAGE_UP);
  test.script.key('W').key(KEY_DOWN).key(KEY_DOWN).key(KEY_ENTER).key(KEY_DOWN).key(KEY_ENTER).key('y');
  test.script.then([] { ASSERT_EQ(board_store.last_board, 2) << screen_dump(); });
  test.script.key('U').then([] {
    // The board now numbered 2 was B3 before the deletion; looking the title up by number would
    // give the wrong name on the second row.
    EXPECT_EQ(screen_text(9, 13, 23), "\x10 Delete board 2 on B1 ") << screen_dump();
    EXPECT_EQ(screen_text(9, 14, 14), "  Plot on B2  ") << screen_dump();
    EXPECT_EQ(screen_text(9, 15, 8), "  Plot  ");
  });
  EXPECT_EQ(test.run([] {
    make_numbered_world(3, 1);
    take_world_as_loaded();
    run_world_editor();
  }), RunEnd::kScriptEnded);
}

TEST_F(HistoryTest, AStepsNameIsShortenedToFitTheSidebarRatherThanCut) {
  title_first_board(script);
  keys({KEY_DOWN, KEY_F4});
  script.type("abcdefghijk");
  keys({kUndo});
  script.then([] {
    // The recorded name stays whole at 18 characters; the sidebar line, read here as 17 wide,
    // shows it with "characters" shortened.
    EXPECT_EQ(history_step_names(), (std::vector<std::string>{"Type 11 characters"}));
    EXPECT_EQ(screen_text(63, 5, 17), "Type 11 chars    ") << screen_dump();
  });
  EXPECT_EQ(run(), RunEnd::kScriptEnded) << screen_dump();
}

TEST_F(HistoryTest, DebugCommandsThatChangeTheWorldAreSteps) {
  title_first_board(script);
  script.key('?').type("health 20").key(KEY_ENTER);
  script.then([] {
    EXPECT_EQ(world_header.health, 120);
    EXPECT_EQ(history_step_names(), (std::vector<std::string>{"Debug: HEALTH 20"}));
  });
  keys({kUndo});
  script.then([] { EXPECT_EQ(world_header.health, 100); });
  EXPECT_EQ(run(), RunEnd::kScriptEnded) << screen_dump();
}

TEST_F(HistoryTest, TheOldestStepGoesPastTheLimit) {
  title_first_board(script);
  // Plot and erase one square, again and again: one step each.
  script.key(KEY_RIGHT);
  // Two more than the limit, so the oldest plot and erase drop out and the earliest state still
  // reachable again has an empty square.
  for (size_t i = 0; i < kHistoryMaxSteps + 2; ++i) script.key(' ');
  script.then([] {
    EXPECT_EQ(history_step_names().size(), kHistoryMaxSteps);
    EXPECT_LT(history_bytes(), size_t{8} << 20) << "a thousand one-square steps";
  });
  for (size_t i = 0; i < kHistoryMaxSteps; ++i) script.key(kUndo);
  script.then([] {
    EXPECT_EQ(history_steps_applied(), 0u);
    EXPECT_EQ(cell_at(31, 12).element, kEmpty) << "two plots were dropped: plot, erase";
    EXPECT_TRUE(world_changed) << "the saved state is gone from the history";
  });
  EXPECT_EQ(run(), RunEnd::kScriptEnded);
}

TEST_F(HistoryTest, ARunOfTypingIsOneStepUndoneInTextMode) {
  title_first_board(script);
  keys({KEY_DOWN, KEY_F4});
  script.type("Gate");
  keys({kUndo});
  script.then([] {
    EXPECT_EQ(history_steps_applied(), 0u);
    for (int col = 30; col <= 33; ++col) EXPECT_EQ(cell_at(col, 13).element, kEmpty) << col;
    EXPECT_EQ(editor.entry_mode, EntryMode::kText) << "still typing";
  });
  keys({kRedo});
  script.then([] {
    EXPECT_EQ(history_step_names(), (std::vector<std::string>{"Type 4 characters"}));
    EXPECT_NE(cell_at(33, 13).element, kEmpty);
  });
  EXPECT_EQ(run(), RunEnd::kScriptEnded) << screen_dump();
}

TEST_F(HistoryTest, CursorMovesAndColourChoicesAreNoSteps) {
  title_first_board(script);
  keys({KEY_RIGHT, KEY_DOWN, 'c', 'C', 'P', '3', kCopy, KEY_ENTER});
  script.then([] { EXPECT_TRUE(history_step_names().empty()); });
  EXPECT_EQ(run(), RunEnd::kScriptEnded);
}

TEST_F(HistoryTest, UndoAndRedoInDrawModePlotNothingUntilTheCursorMoves) {
  title_first_board(script);
  keys({KEY_DOWN, KEY_TAB});
  // Draw mode plots the starting square and each one reached: columns 30 to 34, five squares for
  // four moves.
  keys({KEY_RIGHT}, 4);
  script.wait(2);  // the author's pause, in which draw mode plots under the cursor
  // The turn after the undo still begins in draw mode; the empty squares checked below show that
  // it did not plot again.
  keys({kUndo, KEY_TAB});
  script.then([] {
    EXPECT_EQ(history_step_names(), (std::vector<std::string>{"Plot 5 squares"}));
    EXPECT_EQ(history_steps_applied(), 0u);
    for (int col = 30; col <= 34; ++col) EXPECT_EQ(cell_at(col, 13).element, kEmpty) << col;
  });
  keys({kRedo});
  script.then([] {
    EXPECT_EQ(screen_text(63, 4, 7), "Redone:") << screen_dump();
    for (int col = 30; col <= 34; ++col) EXPECT_EQ(cell_at(col, 13).element, kSolid) << col;
  });
  // Still in draw mode: the undone square stays empty, and plotting goes on
  // once the cursor moves.
  keys({KEY_TAB, kUndo, KEY_RIGHT});
  script.wait(2).then([] {
    EXPECT_EQ(editor.entry_mode, EntryMode::kDraw);
    EXPECT_EQ(cell_at(30, 13).element, kEmpty);
    EXPECT_EQ(cell_at(31, 13).element, kSolid);
    EXPECT_EQ(history_step_names(), (std::vector<std::string>{"Plot 1 square"}));
  });
  EXPECT_EQ(run(), RunEnd::kScriptEnded) << screen_dump();
}

TEST_F(HistoryTest, AfterUndoAndRedoTheSidebarStillShowsTheMode) {
  struct ModeCase {
    const char* what;
    std::vector<KeyCode> keys;  // from (30, 13), into the mode and making one step
    const char* word;
  } cases[] = {
      {"draw mode", {KEY_TAB, KEY_RIGHT, KEY_RIGHT}, "Draw"},
      {"text mode", {KEY_F4, 'a', 'b'}, "Text"},
  };
  for (const ModeCase& c : cases) {
    ScreenTest session;
    title_first_board(session.script);
    session.script.key(KEY_DOWN);
    for (KeyCode key : c.keys) session.script.key(key);
    for (KeyCode move : {kUndo, kRedo}) {
      session.script.key(move).then([&] {
        // The six characters of "Mode: " from column 69 put the word at column 75, the column
        // whose attribute is checked next.
        EXPECT_EQ(screen_text(69, 16, 10), std::string("Mode: ") + c.word) << c.what << "\n" << screen_dump();
        EXPECT_EQ(screen_attr(75, 16), 0x9E) << c.what;
      });
    }
    EXPECT_EQ(run_editor(session), RunEnd::kScriptEnded) << c.what;
  }
}

// An object at (40, 5), its character 'B', on a world taken as loaded.
void place_object_to_edit() {
  Actor object;
  add_actor(40, 5, kObject, 0x0F, 1, object);
  // Actor 0 is the player and is not counted, so actors[actor_count] is the one just added.
  board.actors[board.actor_count].param1 = 'B';
  board.cells[40][5] = Cell{kObject, 0x0F};
  take_world_as_loaded();
}

TEST_F(HistoryTest, ARightClickParameterEditIsRecordedOnTheActorsSquare) {
  title_first_board(script);
  script.then(place_object_to_edit);
  // Right-click the object, far from the cursor: its character one on, then
  // out of its program unchanged.
  script.click(39, 4, PointerButton::kRight).key(KEY_RIGHT).key(KEY_ENTER).key(KEY_ESCAPE);
  // Walks away from the object first, so that undo has to bring the cursor to (40, 5) itself.
  keys({KEY_LEFT, KEY_LEFT, KEY_DOWN});
  script.then([] {
    EXPECT_EQ(board.actors[board.actor_count].param1, 'C');
    EXPECT_EQ(history_step_names(), (std::vector<std::string>{"Object parameters"}));
  });
  keys({kUndo});
  script.then([] {
    EXPECT_EQ(board.actors[board.actor_count].param1, 'B');
    EXPECT_EQ(editor.cursor_col, 40);
    EXPECT_EQ(editor.cursor_row, 5);
  });
  EXPECT_EQ(run(), RunEnd::kScriptEnded) << screen_dump();
}

TEST_F(HistoryTest, WhatChangesNothingLeavesTheWorldAsSaved) {
  struct NothingCase {
    const char* what;
    std::function<void()> setup;  // the world as loaded
    std::vector<KeyCode> keys;
    const char* typed;            // typed after the keys, then Enter; none when null
  } cases[] = {
      {"the parameter screen left with Enter", place_object_to_edit,
       {KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT,
        KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_ENTER, KEY_ENTER, KEY_ESCAPE},
       nullptr},
      {"?zap with nothing to zap", nullptr, {'?'}, "zap"},
      {"?dark on a dark board", [] { board.settings.is_dark = 1; take_world_as_loaded(); }, {'?'}, "dark"},
      // With the empty pattern in black, which is what the empty squares hold.
      {"a cut of nothing", nullptr, {'c', 'c', 'p', 'p', 'p', 'p', KEY_RIGHT, KEY_RIGHT, ctrl_key('X'), KEY_RIGHT, KEY_ENTER},
       nullptr},
  };
  for (const NothingCase& c : cases) {
    ScreenTest session;
    title_first_board(session.script);
    if (c.setup) session.script.then(c.setup);
    for (KeyCode key : c.keys) session.script.key(key);
    if (c.typed) session.script.type(c.typed).key(KEY_ENTER);
    session.script.then([&] { EXPECT_FALSE(world_changed) << c.what; });
    session.script.key('Q');
    EXPECT_EQ(run_editor(session), RunEnd::kReturned) << c.what << ": Q asks nothing\n" << screen_dump();
  }
}

// ---- keys typed ahead -----------------------------------------------------------

struct Keystroke {
  KeyCode code;
  bool shift = false;
};

// The history after a run of keys, and the world around it: before the
// keys, as they left it, with every step undone, and with them all redone.
struct Outcome {
  std::vector<std::string> names;
  size_t applied = 0;
  bool changed = false;
  std::vector<std::vector<uint8_t>> start, world, undone, redone;
  int16_t undone_col = 0, undone_row = 0;
};

enum class Arrival {
  kOneAtATime,  // each key in its own update, the history read after each
  kAtOnce,      // all keys typed ahead, arriving together
};

// Runs the keys on a fresh editor and reads what they made.
Outcome run_keys(const std::vector<Keystroke>& keys, Arrival arrival) {
  TempDirectory folder;  // some cases save
  ScreenTest test;
  title_first_board(test.script);
  Outcome out;
  test.script.wait(1).then([&] { out.start = world_as_stored(); });
  for (const Keystroke& k : keys) {
    if (arrival == Arrival::kAtOnce) {
      test.script.ahead(k.code, k.shift);
    } else {
      k.shift ? test.script.shift(k.code) : test.script.key(k.code);
      // The names are thrown away; the read itself matters, as it looks at the history between two
      // keys, which the other way of arriving does not do.
      test.script.then([] { history_step_names(); });
    }
  }
  test.script.wait(1).then([&] {
    // The names, count, flag and world are read before the history is moved, because
    // history_move_to() changes the applied count and the world.
    out.names = history_step_names();
    out.applied = history_steps_applied();
    out.changed = world_changed;
    out.world = world_as_stored();
    history_move_to(0);
    out.undone = world_as_stored();
    out.undone_col = editor.cursor_col;
    out.undone_row = editor.cursor_row;
    // Back to the count the keys left, not to the end of the list: keys ending in an undo leave a
    // step that stays undone.
    history_move_to(out.applied);
    out.redone = world_as_stored();
  });
  EXPECT_EQ(test.run([] { run_world_editor(); }), RunEnd::kScriptEnded);
  return out;
}

std::vector<Keystroke> typed(const std::string& text) {
  std::vector<Keystroke> keys;
  for (char c : text) keys.push_back({static_cast<KeyCode>(c)});
  return keys;
}

std::vector<Keystroke> joined(std::initializer_list<std::vector<Keystroke>> parts) {
  std::vector<Keystroke> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

std::vector<Keystroke> repeated(Keystroke key, int times) { return std::vector<Keystroke>(static_cast<size_t>(times), key); }

TEST(HistoryAheadTest, KeysTypedAheadMakeTheHistoryKeysOneAtATimeMake) {
  const Keystroke down{KEY_DOWN}, right{KEY_RIGHT}, text{KEY_F4}, undo{kUndo}, redo{kRedo};
  const Keystroke plot_right{KEY_RIGHT, true}, plot_left{KEY_LEFT, true}, plot_down{KEY_DOWN, true};
  struct Case {
    const char* what;
    // The stroke held against the edge presses left 40 times from column 30, more often than there
    // are squares on that side, so the surplus presses meet a cursor that cannot move.
    std::vector<Keystroke> keys;
  } cases[] = {
      {"a stroke", joined({{down}, repeated(plot_right, 6)})},
      {"two strokes an arrow apart", joined({{down}, repeated(plot_right, 3), {down}, repeated(plot_right, 2)})},
      {"a stroke back over its own squares", joined({{down}, repeated(plot_right, 3), repeated(plot_left, 5)})},
      {"a stroke held against the edge", joined({{down}, repeated(plot_left, 40), repeated(plot_down, 3)})},
      {"a stroke, then a plot", joined({{down}, repeated(plot_right, 3), {{' '}}})},
      {"a run of typing", joined({{down, text}, typed("Gate"), {{KEY_BACKSPACE}}, typed("s")})},
      {"typing after a Backspace over nothing", joined({{down, text, {KEY_BACKSPACE}}, typed("ab"), {undo}})},
      {"typing, undone and typed again", joined({{down, text}, typed("ab"), {undo}, typed("cd"), {undo, redo}})},
      {"typing, then out of text mode and a plot", joined({{down, text}, typed("ab"), {{KEY_ENTER}, {' '}}})},
      {"typing refused on the player, then typing beside it", joined({{text}, typed("xx"), {right}, typed("yy")})},
      {"typing up to the edge", joined({{down, text}, typed(std::string(40, 'q'))})},
      {"typing, then a stroke", joined({{down, text}, typed("ab"), repeated(plot_right, 3)})},
      {"a stroke through text mode and typing", joined({{down, text}, repeated(plot_right, 2), typed("ab")})},
      {"strokes in and out of draw mode", joined({{down, {KEY_TAB}, right, right, {KEY_TAB}}, repeated(plot_right, 2)})},
      {"a stroke, saved, another, undone to the save",
       joined({{down}, repeated(plot_right, 2), typed("sforest"), {{KEY_ENTER}}, repeated(plot_down, 2), {undo}})},
      {"a box, a plot and a line", joined({typed("RB"), repeated(right, 3), {down, {KEY_ENTER}, down, down, {' '}},
                                          typed("RL"), repeated(right, 2), {{KEY_ENTER}, undo}})},
      {"a stroke, a shape cancelled, a stroke", joined({{down}, repeated(plot_right, 2), typed("RE"), {right, {KEY_ESCAPE}},
                                                       repeated(plot_down, 2)})},
      {"a plot, the world map, a plot", joined({{down, {' '}}, typed("M"), {{KEY_ESCAPE}, down, {' '}, undo}})},
      {"a plot, a find, a replace", joined({{down, {' '}}, typed("Fsolid"), {{KEY_ENTER}}, typed("PRy"), {undo, redo}})},
  };
  for (const Case& c : cases) {
    Outcome one = run_keys(c.keys, Arrival::kOneAtATime);
    Outcome ahead = run_keys(c.keys, Arrival::kAtOnce);
    EXPECT_FALSE(one.names.empty()) << c.what;
    // The slow run is first checked on its own, then serves as the standard for the other; two
    // runs that failed alike would otherwise agree.
    EXPECT_EQ(one.undone, one.start) << c.what << ": undoing every step gives the world back";
    EXPECT_EQ(one.redone, one.world) << c.what;
    EXPECT_EQ(ahead.names, one.names) << c.what;
    EXPECT_EQ(ahead.applied, one.applied) << c.what;
    EXPECT_EQ(ahead.changed, one.changed) << c.what;
    EXPECT_EQ(ahead.world, one.world) << c.what;
    EXPECT_EQ(ahead.undone, one.undone) << c.what;
    EXPECT_EQ(ahead.redone, one.redone) << c.what;
    EXPECT_EQ(ahead.undone_col, one.undone_col) << c.what;
    EXPECT_EQ(ahead.undone_row, one.undone_row) << c.what;
  }
}

TEST(HistoryAheadTest, RandomKeysTypedAheadMakeTheHistoryKeysOneAtATimeMake) {
  // Keys that neither open a dialog nor leave the editor, in and out of
  // text mode. (Draw mode plots as a turn begins, before the history is read
  // between keys, so a run left in it could not be read alike.)
  const Keystroke alphabet[] = {
      {KEY_RIGHT, true}, {KEY_LEFT, true}, {KEY_UP, true}, {KEY_DOWN, true}, {KEY_RIGHT}, {KEY_LEFT},
      {KEY_UP},          {KEY_DOWN},       {KEY_F4},       {KEY_ENTER},      {' '},       {KEY_BACKSPACE},
      {KEY_DELETE},      {'a'},            {'x'},          {'c'},            {kUndo},     {kRedo},
  };
  // A fixed seed, and plain modulo instead of a library distribution, whose results may differ
  // between implementations: a failing round number stands for the same keys on each run.
  std::mt19937 random(26);
  for (int round = 0; round < 100; ++round) {
    std::vector<Keystroke> keys;
    for (int i = 0; i < 30; ++i) keys.push_back(alphabet[random() % std::size(alphabet)]);
    Outcome one = run_keys(keys, Arrival::kOneAtATime);
    Outcome ahead = run_keys(keys, Arrival::kAtOnce);
    EXPECT_EQ(ahead.names, one.names) << "round " << round;
    EXPECT_EQ(ahead.applied, one.applied) << "round " << round;
    EXPECT_EQ(ahead.changed, one.changed) << "round " << round;
    EXPECT_EQ(ahead.world, one.world) << "round " << round;
    // An empty history is allowed here: random keys may make no step or end part-way through
    // undoing, and both relations below still have to hold.
    EXPECT_EQ(ahead.undone, ahead.start) << "round " << round;
    EXPECT_EQ(ahead.redone, ahead.world) << "round " << round;
    EXPECT_EQ(ahead.undone_col, one.undone_col) << "round " << round;
    EXPECT_EQ(ahead.undone_row, one.undone_row) << "round " << round;
  }
}

TEST(HistoryAheadTest, AStepTypedAheadAfterAStrokeIsItsOwnAndUndoesWhereItWasMade) {
  ScreenTest test;
  title_first_board(test.script);
  test.script.wait(1).ahead(KEY_DOWN);
  for (int i = 0; i < 3; ++i) test.script.ahead(KEY_RIGHT, true);
  test.script.ahead(' ').wait(1).key(kUndo);
  test.script.then([] {
    // Undone steps keep their place in the list until a new change drops them, so two names remain
    // after one undo.
    EXPECT_EQ(history_step_names(), (std::vector<std::string>{"Plot 3 squares", "Plot"}));
    EXPECT_EQ(cell_at(33, 13).element, kEmpty);
    EXPECT_NE(cell_at(32, 13).element, kEmpty) << "the stroke stays";
    EXPECT_EQ(editor.cursor_col, 33);
    EXPECT_EQ(editor.cursor_row, 13);
  });
  test.script.key(kUndo).then([] {
    EXPECT_EQ(cell_at(30, 13).element, kEmpty);
    // Undoing a stroke puts the cursor on its first square, not on the last one plotted.
    EXPECT_EQ(editor.cursor_col, 30);
    EXPECT_EQ(editor.cursor_row, 13);
  });
  EXPECT_EQ(test.run([] { run_world_editor(); }), RunEnd::kScriptEnded);
}

}  // namespace
