// Hand edits of the text form as an author makes them: an actor's x and y
// changed, an actor deleted or added, a square written. Each imports as the
// world the author meant or is refused with the place; `myrtool check`
// names an actor's element that has no actor.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "elements/catalog.h"
#include "support/run_tool.h"
#include "support/temp_directory.h"
#include "tools/text_form_support.h"
#include "world/actors.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

using Json = nlohmann::ordered_json;

// Writes the cell (x, y) of a row string as four hex digits.
void put_cell(Json& rows, int x, int y, const char* cell) {
  // Cells count from 1 and the rows array from 0. A row string holds four digits and one separator
  // per cell, so cell 20 starts at offset 19 * 5 = 95 and replacing exactly four characters keeps
  // every later cell in place.
  std::string row = rows[y - 1].get<std::string>();
  row.replace(static_cast<size_t>(x - 1) * 5, 4, cell);
  rows[y - 1] = row;
}

// Saves a small world and exports it once per test. The cases then edit copies of the parsed text
// and hand them to the tool, which runs as its own process and so sees only what was written to
// files.
class HandEditTool : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kToolPath)) GTEST_SKIP() << "myrtool is not built";
    // Board 1: a lion at (20, 5) and an object at (30, 8).
    board_store.last_board = 1;
    change_board(1);
    board.name.assign("Den");
    // The lion becomes actor 1 and the object actor 2, after the actor 0 the board already has;
    // the cases index "actors" by these numbers.
    add_actor(20, 5, kLion, 0x0C, 2, Actor{});
    add_actor(30, 8, kObject, 0x0F, 3, Actor{});
    save_world("DEN", ".MYR");
    ASSERT_EQ(run_tool("export DEN.MYR -o DEN.json").status, 0);
    // The ordered JSON type keeps the keys in the export's order when a case dumps the form again.
    form = Json::parse(text_of(read_bytes("DEN.json")));
  }
  Json& board1() { return form["boards"][1]; }
  Json& actors() { return board1()["actors"]; }
  // Declared before the screen test, so the temporary directory is current before the program
  // state is set up and until after it is gone.
  TempDirectory directory;
  ScreenTest test;
  Json form;
};

TEST_F(HandEditTool, EditsThatSayWhatTheyMeanImportAsMeant) {
  struct Case {
    const char* label;
    std::function<void(Json&)> edit;
    std::function<void()> expect;  // on board 1 of the imported world
  };
  Case cases[] = {
      {"the lion moved by its x",
       [](Json& b) { b["actors"][1]["x"] = 25; },
       [] {
         // Only the actor's x was edited and the rows still show the lion at cell 20, so the
         // import itself has to carry element and colour to the new square.
         EXPECT_EQ(board.cells[20][5].element, kEmpty) << "the square it left holds what it stood on";
         EXPECT_EQ(board.cells[25][5].element, kLion);
         EXPECT_EQ(board.cells[25][5].colour, 0x0C);
         EXPECT_EQ(find_actor_at(25, 5), 1);
       }},
      {"the lion deleted with its square",
       [](Json& b) {
         // Erasing entry 1 moves the object down from 2 to 1, which the expectation on (30, 8)
         // relies on.
         b["actors"].erase(1);
         put_cell(b["rows"], 20, 5, "0000");
       },
       [] {
         // The count leaves out actor 0: it was 2 with the lion and the object, and is 1 now.
         EXPECT_EQ(board.actor_count, 1);
         EXPECT_EQ(board.cells[20][5].element, kEmpty);
         EXPECT_EQ(find_actor_at(30, 8), 1);
       }},
      {"a lion added with its square",
       [](Json& b) {
         Json lion = b["actors"][1];
         lion["x"] = 40;
         lion["y"] = 10;
         b["actors"].push_back(lion);
         // Element first, then colour: 29 is the lion in hexadecimal and 0C the colour it was
         // given in the set-up.
         put_cell(b["rows"], 40, 10, "290C");
       },
       [] {
         EXPECT_EQ(board.actor_count, 3);
         EXPECT_EQ(find_actor_at(40, 10), 3);
         EXPECT_EQ(board.cells[40][10].element, kLion);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case edits its own copy, so no edit carries over into the next.
    Json changed = form;
    c.edit(changed["boards"][1]);
    write_text("EDIT.json", changed.dump(2));
    ToolOutcome out = run_tool("import EDIT.json -o EDIT.MYR");
    ASSERT_EQ(out.status, 0) << out.output;
    // The whole output is compared, so a warning about a square would fail the case too.
    EXPECT_EQ(run_tool("check EDIT.MYR").output, "EDIT.MYR: ok\n");
    ASSERT_TRUE(load_world("EDIT", ".MYR"));
    // The expectations read the open board, so board 1 has to be opened after the load.
    change_board(1);
    c.expect();
  }
}

TEST_F(HandEditTool, EditsThatPartAnActorFromItsElementAreRefusedWithThePlace) {
  struct Case {
    const char* label;
    std::function<void(Json&)> edit;
    std::string needle;  // where the fault is: the text found, then `skip` as place_of takes it
    // For a cell this is 1 for the opening quote plus 5 for each cell before it: cell 20 gives 1 +
    // 19 * 5 = 96.
    int skip;
    std::string what;
  };
  const std::string row5 = form["boards"][1]["rows"][4].get<std::string>();
  // Row 12 is prepared with the lion already in it, because the needle must match the text after
  // the edit; row 5 is taken as exported, since deleting the actor leaves the rows alone.
  Json lion_row = form["boards"][1]["rows"];
  put_cell(lion_row, 45, 12, "290C");
  const std::string row12 = lion_row[11].get<std::string>();
  Case cases[] = {
      {"the lion deleted, its square left", [](Json& b) { b["actors"].erase(1); }, "\"" + row5, 1 + 19 * 5,
       "BOARD 1: row 5: cell 20: a Lion with no actor on it (write the square as it should be, or add its actor)"},
      {"a lion written with no actor", [](Json& b) { put_cell(b["rows"], 45, 12, "290C"); }, "\"" + row12, 1 + 44 * 5,
       "BOARD 1: row 12: cell 45: a Lion with no actor on it (write the square as it should be, or add its actor)"},
      {"an actor added on an empty square",
       [](Json& b) {
         Json lion = b["actors"][1];
         // The copy keeps y 5 and the first lion keeps its square, so no square is left without an
         // actor for the new one to have come from.
         lion["x"] = 40;
         b["actors"].push_back(lion);
       },
       "\"x\": 40", -1,
       "BOARD 1: actor 3: stands at (40, 5) on Empty, which has no actor (write the actor's element on its square "
       "in \"rows\")"},
      {"two actors moved at once",
       [](Json& b) {
         // One moved actor leaves one square without its actor, which tells where it came from.
         // Two leave both (20, 5) and (30, 8), so the import refuses to choose.
         b["actors"][1]["x"] = 21;
         b["actors"][2]["x"] = 31;
       },
       "\"x\": 21", -1,
       "BOARD 1: actor 1: stands at (21, 5) on Empty, and 2 squares hold an actor's element with no actor: move one "
       "actor at a time, or write the squares in \"rows\""},
      {"an actor moved onto the border", [](Json& b) { b["actors"][1]["x"] = 0; }, "\"x\": 0", -1,
       "BOARD 1: actor 1: stands at (0, 5) on element 1: an actor moves only onto the board"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Json changed = form;
    c.edit(changed["boards"][1]);
    // The same string is written to the file and searched for the needle, so the expected place
    // fits the text the tool reads.
    std::string text = changed.dump(2);
    write_text("EDIT.json", text);
    ToolOutcome out = run_tool("import EDIT.json -o EDIT.MYR");
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.output, "myrtool: EDIT.json:" + place_of(text, c.needle, c.skip) + ": " + c.what + "\n");
    // No case here may leave an output file, so one written by an earlier case would show up as
    // well.
    EXPECT_FALSE(std::filesystem::exists("EDIT.MYR"));
  }
}

// A world stored with an actor's element that has no actor (another program
// wrote it so): check names the square, and the text form keeps it, listed.
TEST_F(HandEditTool, CheckNamesAnElementWithoutItsActorAndTheTextKeepsIt) {
  change_board(1);
  // Written straight into the cell, without add_actor, so the lion has no actor behind it.
  board.cells[45][12] = Cell{kLion, 0x0C};
  save_world("BARE", ".MYR");
  // With the error stream dropped, the comparison shows that the warning goes to standard output,
  // and the status stays 0 despite it.
  ToolOutcome checked = run_tool("check BARE.MYR", "2>/dev/null");
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.output, "BARE.MYR: warning: board 1: (45, 12) holds a Lion with no actor on it\nBARE.MYR: ok\n");
  ASSERT_EQ(run_tool("export BARE.MYR -o BARE.json").status, 0);
  Json bare = Json::parse(text_of(read_bytes("BARE.json")));
  // The listing is what sets this lion apart from the one at the same square that the import
  // refuses above: there the text has no entry for it in "bare".
  EXPECT_EQ(bare["boards"][1]["bare"], Json::parse("[[45, 12]]"));
  ASSERT_EQ(run_tool("import BARE.json -o BACK.MYR").status, 0);
  EXPECT_EQ(read_bytes("BACK.MYR"), read_bytes("BARE.MYR"));
}

}  // namespace
