// myrtool export and import: the round trip gives what `myrtool copy`
// writes, and a bad text form gets one line naming where and what, a
// non-zero exit and no world file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/harness.h"
#include "support/run_tool.h"
#include "support/temp_directory.h"
#include "tools/text_form_support.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

using Json = nlohmann::ordered_json;
using Outcome = ToolOutcome;
// A reference rather than a second string, so the tests run the very path that run_tool and the
// render tests use.
const std::string& kTool = kToolPath;

// Gives each test a saved world, HARBOR.MYR, the tool's own copy of it, COPY.MYR, its text form
// HARBOR.json and that text parsed as `form`. The tests change a copy of `form` or of the text,
// write it out, import it and compare the result with COPY.MYR or with an expected message.
class TextFormTool : public ::testing::Test {
 protected:
  // A skip or a failed ASSERT in here keeps the test's body from running, so the bodies may rely
  // on all three files and on `form` being there.
  void SetUp() override {
    if (!std::filesystem::exists(kTool)) GTEST_SKIP() << "myrtool is not built";
    // Two boards: the title screen and a dock with two objects sharing a program.
    world_header.world_name.assign("HARBOR");
    set_flag("DOOR");
    // The number of the last board, not a count: 1 means boards 0 and 1. Board 0 is left as the
    // title screen.
    board_store.last_board = 1;
    change_board(1);
    board.name.assign("Dock");
    // Eleven bytes, two lines each ended by a carriage return. Both actors get the same
    // ProgramText, which is what makes the export write a "shares" field for the second one.
    ProgramText program = make_program({'@', 'g', 'u', 'l', 'l', '\r', '#', 'e', 'n', 'd', '\r'});
    for (int i = 1; i <= 2; ++i) {
      board.actors[i] = kDefaultActor;
      // Actor 1 stands at x 11 and actor 2 at x 12. Later tests find actor 2 in the text by its
      // "x": 12 and expect the diff to say (11, 3), so these numbers can't change alone.
      board.actors[i].x = static_cast<uint8_t>(10 + i);
      board.actors[i].y = 3;
      board.actors[i].program = program;
      board.actors[i].program_length = static_cast<int16_t>(program->size());
    }
    // Counts the objects only. The exported list has one more entry in front, actor 0, so
    // actors[2] in the text is the actor the messages call 2.
    board.actor_count = 2;
    // Saved while the dock is the current board, which gives the text a "current_board" of 1; the
    // diff test depends on it.
    save_world("HARBOR", ".MYR");
    // The round trip is measured against what the tool itself writes for this world, not against
    // HARBOR.MYR, so a difference points to the text form and not to the tool's loading and
    // saving.
    ASSERT_EQ(run_tool("copy HARBOR.MYR COPY.MYR").status, 0);
    Outcome exported = run_tool("export HARBOR.MYR -o HARBOR.json");
    ASSERT_EQ(exported.status, 0) << exported.output;
    // Json is the ordered kind, so a later dump keeps the fields in the exporter's order instead
    // of sorting them by name.
    form = Json::parse(text_of(read_bytes("HARBOR.json")));
  }
  TempDirectory directory;
  ScreenTest test;
  // The exported text, parsed. Tests take a copy before changing it.
  Json form;
};

TEST_F(TextFormTool, ExportThenImportGivesWhatCopyWrites) {
  Outcome imported = run_tool("import HARBOR.json -o BACK.MYR");
  EXPECT_EQ(imported.status, 0) << imported.output;
  // run_tool's output holds error messages too, as the refusal tests show, so an empty one also
  // rules out a warning about a good text.
  EXPECT_EQ(imported.output, "");
  EXPECT_EQ(read_bytes("BACK.MYR"), read_bytes("COPY.MYR"));
  Outcome printed = run_tool("export HARBOR.MYR");
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.output, text_of(read_bytes("HARBOR.json"))) << "standard output and -o write the same text";
}

// An editor that saves UTF-8 with a byte order mark first: the text reads
// as without it, from a file and from a pipe, and a fault in it is named
// where that editor shows it.
TEST_F(TextFormTool, ATextSavedWithAByteOrderMarkReadsAsWithout) {
  std::string text = text_of(read_bytes("HARBOR.json"));
  write_text("MARKED.json", "\xEF\xBB\xBF" + text);
  Outcome imported = run_tool("import MARKED.json -o MARKED.MYR");
  EXPECT_EQ(imported.status, 0) << imported.output;
  EXPECT_EQ(read_bytes("MARKED.MYR"), read_bytes("COPY.MYR"));
  // A pipe can't be rewound or asked for its size, so this takes the reader through a different
  // case than a file on disk. The pipeline's exit status is that of its last command, the tool.
  Outcome piped = run_command("cat MARKED.json | " + kTool + " import /dev/stdin -o PIPED.MYR 2>&1");
  EXPECT_EQ(piped.status, 0) << piped.output;
  EXPECT_EQ(read_bytes("PIPED.MYR"), read_bytes("COPY.MYR"));
  std::string bad = text;
  // The 13 characters are the whole of "health": 100 with its quotes, colon and space. 1e400 is
  // beyond the largest double, about 1.8e308.
  bad.replace(bad.find("\"health\": 100"), 13, "\"health\": 1e400");
  write_text("MARKED.json", "\xEF\xBB\xBF" + bad);
  Outcome refused = run_tool("import MARKED.json -o REFUSED.MYR");
  // The place is worked out on the text without the mark, so the mark's three bytes must not shift
  // what the message says.
  EXPECT_EQ(refused.output,
            "myrtool: MARKED.json:" + place_of(bad, "1e400") + ": \"health\": 1e400 is too large a number\n");
}

// A text whose fields a script wrote in another order, the boards before
// the version that says how to read their texts, imports all the same.
TEST_F(TextFormTool, FieldsInAnotherOrderImportAlike) {
  // An ordered object keeps its keys as they were inserted, so adding the boards first puts them
  // ahead of "version" in the dump.
  Json reordered = Json::object();
  reordered["boards"] = form["boards"];
  for (const auto& item : form.items()) {
    if (item.key() != "boards") reordered[item.key()] = item.value();
  }
  write_text("ORDER.json", reordered.dump(2));
  ToolOutcome imported = run_tool("import ORDER.json -o ORDER.MYR");
  EXPECT_EQ(imported.status, 0) << imported.output;
  EXPECT_EQ(read_bytes("ORDER.MYR"), read_bytes("COPY.MYR"));
}

TEST_F(TextFormTool, RoundTripOfTheTestSuitesWorldFiles) {
  for (const auto& entry : std::filesystem::directory_iterator(std::string(MYR_SOURCE_DIR) +
                                                               "/tests/fuzz/corpus/world_load")) {
    SCOPED_TRACE(entry.path().filename().string());
    // Each file takes the same name in turn; without overwrite_existing the second copy would fail
    // because SUITE.MYR is already there.
    std::filesystem::copy_file(entry.path(), "SUITE.MYR", std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(run_tool("copy SUITE.MYR SCOPY.MYR").status, 0);
    ASSERT_EQ(run_tool("export SUITE.MYR -o SUITE.json").status, 0);
    Outcome imported = run_tool("import SUITE.json -o SBACK.MYR");
    EXPECT_EQ(imported.status, 0) << imported.output;
    EXPECT_EQ(read_bytes("SBACK.MYR"), read_bytes("SCOPY.MYR"));
  }
}

// Each case is a copy of the good form with one fault, or a text cut short, paired with the
// message it must get. All of them try to write OUT.MYR, and none may leave it behind.
TEST_F(TextFormTool, BadTextFormsSayWhereAndWhatAndWriteNoWorld) {
  struct Case {
    const char* label;
    std::string text;
    std::string message;  // after "myrtool: BAD.json:"
  };
  std::vector<Case> cases;
  // Looks up the expected line and column in the same dump that is later written to BAD.json, so
  // the cases hold no fixed positions and survive a change in the fixture's world.
  auto add = [&](const char* label, const Json& changed, const std::string& needle, int skip,
                 const std::string& what) {
    std::string text = changed.dump(2);
    cases.push_back({label, text, place_of(text, needle, skip) + ": " + what});
  };
  Json missing = form;
  missing["boards"][1]["actors"][2].erase("cycle");
  // A field that isn't there has no place of its own, so the message names its object: the
  // negative skip goes back from actor 2's "x" to the brace that opens the actor.
  add("missing field", missing, "\"x\": 12", -1, "BOARD 1: actor 2: \"cycle\" is missing");
  Json range = form;
  // Gives 99, past the limit of 61. The same digits are the needle, so they must not occur earlier
  // in the text.
  range["boards"][1]["actors"][2]["x"] = 61 + 38;
  add("value out of range", range, "99", 0, "BOARD 1: actor 2: \"x\" must be 0..61");
  Json type = form;
  type["health"] = "full";
  add("wrong type", type, "\"full\"", 0, "\"health\" must be a whole number -32768..32767");
  // Repeats the title board until there are 257, one more than the limit.
  Json many = form;
  while (many["boards"].size() < 257) many["boards"].push_back(form["boards"][0]);
  // Ten characters on from the opening quote of "boards" is the list's bracket, the place the
  // message gives.
  add("257 boards", many, "\"boards\": [", 10, "\"boards\" must be a list of 1..256 boards");
  Json cell = form;
  // A cell takes five characters, four digits and a space, so offset 10 is the start of the third
  // cell: "XY" spoils cell 3. Index 3 in the list is row 4 in the message, which counts from 1.
  std::string row = cell["boards"][0]["rows"][3].get<std::string>();
  cell["boards"][0]["rows"][3] = row.substr(0, 10) + "XY" + row.substr(12);
  add("bad cell", cell, "XY", 0, "BOARD 0: row 4: cell 3: must be 60 cells of four hex digits, one space apart");
  Json unknown = form;
  unknown["boards"][1]["colour"] = 3;
  add("unknown field", unknown, "\"colour\": 3", 10, "BOARD 1: unknown field \"colour\"");
  Json sharer = form;
  // Only an earlier actor can be named, so actor 2 naming itself is the nearest number that must
  // be refused.
  sharer["boards"][1]["actors"][2]["shares"] = 2;
  add("share of itself", sharer, "\"shares\": 2", 10,
      "BOARD 1: actor 2: \"shares\" must name an earlier actor that has a program");
  // Each of 151 objects with a program of its own: more than a board holds.
  Json large = form;
  Json& actors = large["boards"][1]["actors"];
  while (actors.size() < 152) actors.push_back(actors[1]);
  // Starts at 1 to leave actor 0 as it is. Actor 2 must lose its "shares" before it gets a program
  // of its own; erasing a key that isn't there does nothing. The number at the end makes each
  // program different, so none can pass as shared: 151 programs of over 450 bytes come to more
  // than 67,950, above the 65,500 allowed.
  for (size_t i = 1; i < actors.size(); ++i) {
    actors[i].erase("shares");
    actors[i]["program"] = Json::array({std::string(450, 'A') + std::to_string(i)});
  }
  std::string large_text = large.dump(2);
  // No full message is given here: the loop checks the parts around the packed size, so the test
  // doesn't depend on the exact number of bytes.
  cases.push_back({"packs above 65500", large_text, ""});
  std::string whole = form.dump(2);
  // Ends the text just after "@gu", inside a string of actor 1's program.
  std::string cut = whole.substr(0, whole.find("@gull") + 3);
  cases.push_back({"truncated", cut, ""});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_text("BAD.json", c.text);
    Outcome out = run_tool("import BAD.json -o OUT.MYR");
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(std::count(out.output.begin(), out.output.end(), '\n'), 1) << out.output;
    EXPECT_FALSE(std::filesystem::exists("OUT.MYR"));
    if (!c.message.empty()) {
      EXPECT_EQ(out.output, "myrtool: BAD.json:" + c.message + "\n");
    }
    if (c.text == large_text) {
      EXPECT_NE(out.output.find(": BOARD 1: packs to "), std::string::npos) << out.output;
      EXPECT_NE(out.output.find(" bytes, above the 65500 a board may hold\n"), std::string::npos) << out.output;
    }
    if (c.text == cut) {
      EXPECT_NE(out.output.find("BOARD 1: actor 1: program line 1: the text ends early"), std::string::npos)
          << out.output;
    }
  }
}

// Texts no exporter writes but a hand, a script or a broken merge might:
// none may stop the tool, and however large or deep, the message is one
// short line naming the place.
TEST_F(TextFormTool, HostileTextFormsGetOneShortLineAndExitOne) {
  // These cases are mostly made by editing the dumped text, because a Json value can't hold a
  // field twice and its dump throws on bytes that aren't UTF-8.
  struct Case {
    const char* label;
    std::string text;
    std::string message;  // after "myrtool: BAD.json:", or empty to check the length only
  };
  // Edits its own copy of the text. If `from` is missing the result is "(not found)", which then
  // fails the case's message check instead of quietly testing an unchanged text.
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    return at == std::string::npos ? std::string("(not found)") : text.replace(at, from.size(), to);
  };
  // Gives the health a number that is easy to find, so the cases below can replace it by its
  // digits alone.
  Json numbered = form;
  numbered["health"] = 12345;
  const std::string base = numbered.dump(2);
  const std::string deep_open = "{\"boards\": ";
  std::vector<Case> cases;
  auto add = [&](const char* label, const std::string& text, const std::string& needle, const std::string& what) {
    cases.push_back({label, text, place_of(text, needle) + ": " + what});
  };
  std::string huge = replaced(base, "12345", "1e400");
  cases.push_back({"beyond a double", huge, place_of(huge, "1e400") + ": \"health\": 1e400 is too large a number"});
  // A number of 401 digits, of which the message may quote only the beginning, followed by dots.
  std::string digits = replaced(base, "12345", "1" + std::string(400, '0'));
  cases.push_back({"four hundred digits", digits,
                   place_of(digits, "1000") + ": \"health\": 100000000000000000000000... is too large a number"});
  // The opening {"boards": is 11 characters, so the list's bracket is at column 12, board 0 at 13
  // and its item 1 at 14. The world's object is the first level and the bracket at column 27 the
  // seventeenth, the first one beyond 16.
  cases.push_back({"200,000 deep", deep_open + std::string(200'000, '[') + std::string(200'000, ']') + "}",
                   "1:27: BOARD 0: item 1: nested more than 16 deep"});
  // The outermost value is a list, so it is refused at its first character, before its depth
  // matters.
  cases.push_back({"a million unclosed lists", std::string(1'000'000, '['),
                   "1:1: the text must be one JSON object, the world"});
  // The limit must stop the reading at the same column as above, long before the end of the text
  // shows that nothing was closed.
  cases.push_back({"a million unclosed lists in the boards", deep_open + std::string(1'000'000, '['),
                   "1:27: BOARD 0: item 1: nested more than 16 deep"});
  add("health twice", replaced(base, "\"health\": 12345,", "\"health\": 100, \"health\": 50,"), "\"health\": 50",
      "\"health\" is given twice");
  std::string twice = base;
  // Goes in before the last brace, the one that closes the world. The needle with the empty list
  // matches only this second "boards", since the first has its boards between the brackets.
  twice.insert(twice.rfind('}'), ", \"boards\": []");
  add("boards twice", twice, "\"boards\": []", "\"boards\" is given twice");
  add("a field of an actor twice", replaced(base, "\"x\": 12,", "\"x\": 12, \"x\": 13,"), "\"x\": 13",
      "BOARD 1: actor 2: \"x\" is given twice");
  // The byte 0xFF can't occur in UTF-8 at all.
  std::string raw_byte = replaced(base, "\"Dock\"", "\"Do\xFF\"");
  cases.push_back({"a byte that is not UTF-8", raw_byte,
                   place_of(raw_byte, "\xFF") + ": BOARD 1: \"title\": \"text\": syntax error: the text is not UTF-8"});
  std::string bad_escape = replaced(base, "\"Dock\"", "\"Do\\q\"");
  cases.push_back({"an escape JSON lacks", bad_escape,
                   place_of(bad_escape, "q\"") + ": BOARD 1: \"title\": \"text\": syntax error: \\q is not an escape"});
  // U+D800 is the first half of a surrogate pair. Skipping the four digits gives the closing
  // quote, where the second half should have begun.
  std::string half = replaced(base, "\"Dock\"", "\"\\uD800\"");
  cases.push_back({"half a character", half,
                   place_of(half, "D800", 4) + ": BOARD 1: \"title\": \"text\": syntax error: a \\u escape holds half a character"});
  // Puts a comma where the world's closing brace was and the brace after it; the message points to
  // the brace, one character past the comma.
  std::string trailing = base.substr(0, base.rfind('}')) + ",}";
  cases.push_back({"a comma before the end", trailing,
                   place_of(trailing, ",}", 1) +
                       ": \"boards\": syntax error: a field name in quotes was expected after ',', not '}'"});
  std::string after = base + "{}";
  cases.push_back({"more after the world", after,
                   place_of(after, "}{", 1) + ": syntax error: the text goes on after the end of the world's object"});
  // The name alone is a million bytes, so the message has to cut it to stay within the 400 allowed
  // below.
  Json unknown = numbered;
  unknown["boards"][1][std::string(1'000'000, 'k')] = 1;
  cases.push_back({"a field with a name of a million letters", unknown.dump(2), ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_text("BAD.json", c.text);
    Outcome out = run_tool("import BAD.json -o OUT.MYR");
    EXPECT_EQ(out.status, 1);
    // A failure prints only the first 500 characters, as a message that repeats the input could
    // run to a megabyte.
    EXPECT_EQ(line_count(out.output), 1) << out.output.substr(0, 500);
    EXPECT_LE(out.output.size(), 400u) << out.output.substr(0, 500);
    EXPECT_FALSE(std::filesystem::exists("OUT.MYR"));
    if (!c.message.empty()) {
      EXPECT_EQ(out.output, "myrtool: BAD.json:" + c.message + "\n");
    } else {
      // rfind with position 0 looks only at the start, so this asks whether the output begins with
      // the prefix. Only the case with the very long name leaves its message empty and comes here.
      EXPECT_EQ(out.output.rfind("myrtool: BAD.json:", 0), 0u) << out.output.substr(0, 500);
      EXPECT_NE(out.output.find("BOARD 1: unknown field \"kkkk"), std::string::npos) << out.output.substr(0, 500);
    }
  }
}

// Texts read in the JSON as the game shows them: accented letters, box
// characters, every byte; what an author types there is what the game gets.
TEST_F(TextFormTool, TextsAreWrittenAsTheGameShowsThemAndComeBackByteForByte) {
  change_board(1);
  // Cleared first, like the message below, so that no letters of the longer or earlier name stay
  // behind the new one in the saved bytes.
  board.name = {};
  board.name.assign("Caf\x82 \xC9\xCD\xBB");  // "Café ╔═╗"
  board.settings.message = {};  // no letters of an earlier test's message behind it
  board.settings.message.assign("\x01 \xDB\xB2 \x7F\xFF!");
  // One byte of each value, including zero and the carriage return that ends a program's line, so
  // a value lost or changed on the way shows in the comparison.
  std::vector<uint8_t> every(256);
  for (int byte = 0; byte < 256; ++byte) every[byte] = static_cast<uint8_t>(byte);
  board.actors[1].program = make_program(every);
  board.actors[1].program_length = 256;
  // Actor 2 gets the same program too, so the text still has a shared one to carry.
  board.actors[2].program = board.actors[1].program;
  board.actors[2].program_length = 256;
  save_world("TEXTS", ".MYR");
  // COPY.MYR was made from the fixture's world, so this changed one needs a copy of its own to be
  // compared with.
  ASSERT_EQ(run_tool("copy TEXTS.MYR TCOPY.MYR").status, 0);
  ToolOutcome exported = run_tool("export TEXTS.MYR -o TEXTS.json");
  ASSERT_EQ(exported.status, 0) << exported.output;
  std::string text = text_of(read_bytes("TEXTS.json"));
  EXPECT_NE(text.find("\"version\": 2,"), std::string::npos);
  EXPECT_NE(text.find("\"title\": \"Caf\u00e9 \u2554\u2550\u2557\","), std::string::npos);
  // Bytes 0x01 and 0x7F are written as escapes, 0xDB and 0xB2 as the block characters, and 0xFF as
  // a no-break space.
  EXPECT_NE(text.find("\"message\": \"\\u0001 \u2588\u2593 \\u007F\u00a0!\","), std::string::npos);
  ToolOutcome imported = run_tool("import TEXTS.json -o TBACK.MYR");
  EXPECT_EQ(imported.status, 0) << imported.output;
  EXPECT_EQ(read_bytes("TBACK.MYR"), read_bytes("TCOPY.MYR"));
  ToolOutcome info = run_tool("info TEXTS.MYR");
  EXPECT_NE(info.output.find("board 1: \"Caf\u00e9 \u2554\u2550\u2557\", "), std::string::npos) << info.output;

  // Typed by hand: an accent and a box character, and a character the code
  // page lacks after an escape (the column counts the text as written).
  Json typed = Json::parse(text);
  // On import U+00E7 must become byte 0x87 and U+2502 byte 0xB3, as the check after loading shows.
  typed["boards"][1]["title"] = "Gar\u00e7on \u2502";
  write_text("TYPED.json", typed.dump(2));
  ASSERT_EQ(run_tool("import TYPED.json -o TYPED.MYR").status, 0);
  ASSERT_TRUE(load_world("TYPED", ".MYR"));
  change_board(1);
  EXPECT_EQ(board.name.str(), "Gar\x87on \xB3");
  typed["boards"][1]["title"] = "\x01 costs \u20AC";
  std::string bad = typed.dump(2);
  write_text("TYPED.json", bad);
  ToolOutcome refused = run_tool("import TYPED.json -o REFUSED.MYR");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.output, "myrtool: TYPED.json:" + place_of(bad, "\u20AC") +
                                ": BOARD 1: \"title\" holds \u20AC, which the code page lacks (write a byte the game "
                                "has, or \\u00XX for a control byte)\n");
  EXPECT_FALSE(std::filesystem::exists("REFUSED.MYR"));
}

// A text written before texts were shown as the game shows them (version
// 1: each character U+0000..U+00FF a byte) still reads as it did.
TEST_F(TextFormTool, VersionOneTextsStillRead) {
  Json old = form;
  old["version"] = 1;
  // Here U+0082 stands for byte 0x82 and U+00DB for byte 0xDB. In version 2 the byte 0xDB is
  // written as U+2588 instead, so the version number decides how the same text is read.
  old["boards"][1]["title"] = "Caf\u0082 \u00DB";
  write_text("OLD.json", old.dump(2));
  ToolOutcome imported = run_tool("import OLD.json -o OLD.MYR");
  ASSERT_EQ(imported.status, 0) << imported.output;
  ASSERT_TRUE(load_world("OLD", ".MYR"));
  change_board(1);
  EXPECT_EQ(board.name.str(), "Caf\x82 \xDB");
}

TEST_F(TextFormTool, ImportRefusesWhatItCannotUse) {
  struct Case {
    const char* arguments;
    std::string says;
  };
  // An empty `says` leaves the wording open and checks only the exit status and that there is one
  // line.
  Case cases[] = {
      {"import NOWHERE.json -o OUT.MYR", "myrtool: cannot open NOWHERE.json: No such file or directory\n"},
      {"import HARBOR.json -o OUT.BRD", "myrtool: import: OUT.BRD must be a .MYR file\n"},
      {"export NOWHERE.MYR", ""},
      {"export HARBOR.MYR -o OUT.MYR",
       "myrtool: export: OUT.MYR is a world or board file name; the text goes to a .json file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Outcome out = run_tool(c.arguments);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(std::count(out.output.begin(), out.output.end(), '\n'), 1) << out.output;
    if (!c.says.empty()) {
      EXPECT_EQ(out.output, c.says);
    }
  }
  EXPECT_FALSE(std::filesystem::exists("OUT.MYR"));
  EXPECT_FALSE(std::filesystem::exists("OUT.BRD"));
}

// The exit status is 0 for equal worlds, 1 for different ones and 2 when the comparison can't be
// made, so a script can tell a difference from a failure.
TEST_F(TextFormTool, DiffExitsAsDiffDoes) {
  Json changed = form;
  changed["boards"][1]["actors"][1]["param1"] = 9;
  write_text("CHANGED.json", changed.dump(2));
  ASSERT_EQ(run_tool("import CHANGED.json -o CHANGED.MYR").status, 0);
  // The dock deleted by hand from the text, the title board its only board.
  Json deleted = form;
  // Erases by index, taking the dock out of the list. The current board must then go to 0, because
  // board 1 no longer exists.
  deleted["boards"].erase(1);
  deleted["current_board"] = 0;
  write_text("DELETED.json", deleted.dump(2));
  ASSERT_EQ(run_tool("import DELETED.json -o DELETED.MYR").status, 0);
  struct Case {
    const char* arguments;
    int status;
    std::string says;
  };
  Case cases[] = {
      {"diff HARBOR.MYR COPY.MYR", 0, ""},
      {"diff HARBOR.MYR CHANGED.MYR", 1, "board 1 \"Dock\": actor 1 at (11, 3): \"param1\" 0 -> 9\n"},
      {"diff HARBOR.MYR DELETED.MYR", 1, "board 1 \"Dock\" removed\n"},
      {"diff DELETED.MYR HARBOR.MYR", 1, "world: \"current_board\" 0 -> 1\nboard 1 \"Dock\" added\n"},
      {"diff HARBOR.MYR NOWHERE.MYR", 2, ""},
      {"diff HARBOR.MYR", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Outcome out = run_tool(c.arguments);
    EXPECT_EQ(out.status, c.status);
    if (c.status != 2) {
      EXPECT_EQ(out.output, c.says);
    } else {
      // Wording is left open for the failures; they need only keep to one line.
      EXPECT_EQ(std::count(out.output.begin(), out.output.end(), '\n'), 1) << out.output;
    }
  }
}

// The README's lines for git: the .gitattributes entry and the textconv
// setting make `git diff` of a world with one changed square one line out
// and one line in.
TEST_F(TextFormTool, GitDiffShowsAChangedSquareAsOneLine) {
  if (std::system("git --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  write_text(".gitattributes", "*.MYR diff=myr\n*.myr diff=myr\n");
  // Passes a name and address on the command line, so the commit works where git has no user set
  // up.
  std::string git = "git -c user.name=test -c user.email=test@example.org ";
  // Git runs the textconv command with a file's path added at the end, so it calls the export
  // without -o and reads the text from standard output. The && chain stops at the first step that
  // fails.
  ASSERT_EQ(std::system((git + "init -q . && " + git + "config diff.myr.textconv '" + kTool + " export' && " + git +
                         "add HARBOR.MYR .gitattributes && " + git + "commit -q -m world")
                            .c_str()),
            0);
  Json changed = form;
  std::string row = changed["boards"][1]["rows"][9].get<std::string>();
  // Offset 20 is the start of the fifth cell, at five characters a cell, and index 9 is the tenth
  // row. Only that cell's four digits change, and since a row is one string, only one line of the
  // text differs.
  changed["boards"][1]["rows"][9] = row.substr(0, 20) + "1F0E" + row.substr(24);
  write_text("CHANGED.json", changed.dump(2));
  // Writes over the committed file, so git sees the world as changed in the working folder.
  ASSERT_EQ(run_tool("import CHANGED.json -o HARBOR.MYR").status, 0);
  // Without context lines (-U0) and colour codes, the output holds little but the headers and the
  // changed lines themselves.
  FILE* pipe = popen((git + "diff --no-color -U0 HARBOR.MYR").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string diff;
  char chunk[4096];
  while (size_t got = fread(chunk, 1, sizeof chunk, pipe)) diff.append(chunk, got);
  pclose(pipe);
  std::vector<std::string> out, in;
  size_t start = 0;
  while (start < diff.size()) {
    size_t end = diff.find('\n', start);
    std::string line = diff.substr(start, end - start);
    // Lines of the text's fields are indented, so a changed one has a space after its sign. The
    // headers that begin with "---" and "+++" have none there and are left out.
    if (line.rfind("-    ", 0) == 0 || line.rfind("- ", 0) == 0) out.push_back(line);
    if (line.rfind("+    ", 0) == 0 || line.rfind("+ ", 0) == 0) in.push_back(line);
    // A last line without a newline gives npos, and the start then moves to the end of the text,
    // which stops the loop.
    start = end == std::string::npos ? diff.size() : end + 1;
  }
  ASSERT_EQ(out.size(), 1u) << diff;
  ASSERT_EQ(in.size(), 1u) << diff;
  EXPECT_NE(in[0].find("\"" + changed["boards"][1]["rows"][9].get<std::string>() + "\""), std::string::npos) << diff;
}

}  // namespace
