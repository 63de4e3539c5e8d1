#include "panels/text_editor_outside.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "panels/text_editor.h"
#include "platform/code_page.h"
#include "platform/input.h"
#include "support/harness.h"
#include "support/temp_directory.h"
#include "view/text_panel.h"

namespace {

using Lines = std::vector<std::string>;

TEST(CodePageText, EveryByteButTheBlanksComesBackAsItself) {
  for (int byte = 1; byte <= 255; ++byte) {
    std::string bytes(1, static_cast<char>(byte)), back;
    char32_t bad = 0;
    ASSERT_TRUE(code_page_of_utf8(utf8_of_code_page(bytes), back, bad)) << "byte " << byte << " bad " << static_cast<unsigned>(bad);
    EXPECT_EQ(back, bytes) << "byte " << byte;
  }
  EXPECT_EQ(utf8_of_code_page("\xC9\xCD\xBB"), "╔═╗");
  EXPECT_EQ(utf8_of_code_page("\x02\xFF"), "☻\u00A0");
}

TEST(OutsideText, ComesBackInTheCodePageOrIsRefusedSayingWhy) {
  struct OutsideCase {
    const char* what;
    std::string file;
    OutsideFault fault;
    Lines lines;  // kNone: the text
    int line;     // the line at fault
  };
  const std::string long_line(59, 'x');
  std::string many_lines;
  for (int n = 0; n < 1025; ++n) many_lines += "x\n";
  std::string most_lines;
  for (int n = 0; n < 1024; ++n) most_lines += "x\n";
  const OutsideCase cases[] = {
      {"lines and a box", "@guard\n#say ╔═╗\n", OutsideFault::kNone, {"@guard", "#say \xC9\xCD\xBB"}, 0},
      {"carriage returns and no last line end", "a\r\nb", OutsideFault::kNone, {"a", "b"}, 0},
      {"an empty line kept", "a\n\n", OutsideFault::kNone, {"a", ""}, 0},
      {"nothing", "", OutsideFault::kNone, {}, 0},
      {"58 characters", std::string(58, 'x'), OutsideFault::kNone, {std::string(58, 'x')}, 0},
      {"1024 lines", most_lines, OutsideFault::kNone, Lines(1024, "x"), 0},
      {"59 characters", "ok\n" + long_line + "\n", OutsideFault::kLineTooLong, {}, 2},
      {"1025 lines", many_lines, OutsideFault::kTooManyLines, {}, 0},
      {"a character not in the code page", "a\nb\n#say 中\n", OutsideFault::kNotInCodePage, {}, 3},
      {"a tab", "\tx\n", OutsideFault::kNotInCodePage, {}, 1},
      {"bytes that are not UTF-8", "\xE9t\xE9\n", OutsideFault::kNotInCodePage, {}, 1},
  };
  for (const OutsideCase& c : cases) {
    SCOPED_TRACE(c.what);
    OutsideText text = lines_of_outside_file(c.file, kNoLengthLimit);
    EXPECT_EQ(text.fault, c.fault);
    if (c.fault == OutsideFault::kNone) {
      EXPECT_EQ(text.lines, c.lines);
    }
    if (c.line != 0) {
      EXPECT_EQ(text.line, c.line);
    }
  }
  OutsideText chinese = lines_of_outside_file("中", kNoLengthLimit);
  EXPECT_EQ(static_cast<unsigned>(chinese.character), 0x4E2Du);
  EXPECT_EQ(lines_of_outside_file(many_lines, kNoLengthLimit).count, 1025);
  // Characters and line ends within the limit: "abc" and "de" are 7.
  EXPECT_EQ(lines_of_outside_file("abc\nde\n", 7).fault, OutsideFault::kNone);
  EXPECT_EQ(lines_of_outside_file("abc\nde\n", 6).fault, OutsideFault::kTooLong);
  EXPECT_EQ(outside_file_of_lines({"#say \xC9\xCD\xBB", ""}), "#say ╔═╗\n\n");
}

// The file name the editor was given: the last quoted word of its command.
std::string file_in(const std::string& command) {
  size_t end = command.rfind('\'');
  size_t start = command.rfind('\'', end - 1);
  return command.substr(start + 1, end - start - 1);
}

// Ctrl-E in the program editor with the author's editor played by the
// test: what it leaves replaces the program when it ends with status 0 and
// the text fits; otherwise the program stays, and the sidebar says why.
TEST(OwnEditor, TheTextComesBackOrStaysWithANotice) {
  struct EditorCase {
    const char* what;
    const char* visual;    // nullptr: unset
    const char* editor;    // nullptr: unset
    std::string written;   // what the editor leaves in the file
    ProgramEnd end;
    std::string program;   // the program afterwards
    const char* first;     // the notice, nullptr for none
    const char* second;
  };
  const std::string kept = "@guard\r#end\r";
  const EditorCase cases[] = {
      {"a line added, with a box", nullptr, "ed", "@guard\n#say ╔═╗\n#end\n", {ProgramEndKind::kExited, 0},
       "@guard\r#say \xC9\xCD\xBB\r#end\r", nullptr, nullptr},
      {"VISUAL before EDITOR", "vis", "ed", "@other\n", {ProgramEndKind::kExited, 0}, "@other\r", nullptr, nullptr},
      {"status 1", nullptr, "ed", "@lost\n", {ProgramEndKind::kExited, 1}, kept, "Editor ended", "with status 1"},
      {"status 255", nullptr, "ed", "@lost\n", {ProgramEndKind::kExited, 255}, kept, "Editor ended", "with status 255"},
      {"killed", nullptr, "ed", "@lost\n", {ProgramEndKind::kKilled, 15}, kept, "Editor killed", "by signal 15"},
      {"not found", nullptr, "nosuch", "", {ProgramEndKind::kExited, 127}, kept, "Editor not found", "See EDITOR"},
      {"a line of 70", nullptr, "ed", "@guard\n" + std::string(70, 'x') + "\n", {ProgramEndKind::kExited, 0}, kept,
       "Line 2 has", "over 58 chars"},
      {"a character not in the code page", nullptr, "ed", "#say 中\n", {ProgramEndKind::kExited, 0}, kept,
       "Line 1: U+4E2D", "not in code page"},
      {"one far down, above U+FFFF", nullptr, "ed", std::string(1000, '\n') + "\xF0\x9F\x98\x80\n",
       {ProgramEndKind::kExited, 0}, kept, "U+1F600", "not in code page"},
      {"too many lines", nullptr, "ed", std::string(1100, '\n'), {ProgramEndKind::kExited, 0}, kept,
       "Over 1024 lines:", "text kept"},
      {"no editor set", nullptr, nullptr, "", {}, kept, "No editor set", "See EDITOR"},
  };
  for (const EditorCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.visual != nullptr ? setenv("VISUAL", c.visual, 1) : unsetenv("VISUAL");
    c.editor != nullptr ? setenv("EDITOR", c.editor, 1) : unsetenv("EDITOR");
    EditorUnit unit;
    board.actor_count = 1;
    board.actors[1] = kDefaultActor;
    board.actors[1].program = make_program({kept.begin(), kept.end()});
    board.actors[1].program_length = static_cast<int16_t>(kept.size());
    std::string given, command;
    unit.test.headless.program_runner = [&](const std::string& run) {
      command = run;
      std::vector<uint8_t> out = read_bytes(file_in(run));
      given.assign(out.begin(), out.end());
      std::vector<uint8_t> bytes(c.written.begin(), c.written.end());
      write_bytes(file_in(run), bytes);
      return c.end;
    };
    std::string notice;
    unit.test.headless.on_alert = [&notice] { notice = screen_text(63, 4, 17) + "|" + screen_text(63, 5, 16); };
    unit.test.script.key(ctrl_key('E')).key(KEY_ESCAPE);
    ASSERT_EQ(unit.test.run([] { edit_actor_program(1, "Edit Program"); }), RunEnd::kReturned);
    const Actor& actor = board.actors[1];
    EXPECT_EQ(std::string(actor.program->begin(), actor.program->begin() + actor.program_length), c.program);
    if (c.editor != nullptr && c.end.number != 127) {
      EXPECT_EQ(given, "@guard\n#end\n") << "the program went out as UTF-8 lines";
      EXPECT_EQ(command.substr(0, command.find(' ')), c.visual != nullptr ? c.visual : c.editor);
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file_in(command)).parent_path())) << "removed";
    }
    if (c.first == nullptr) {
      EXPECT_EQ(notice, "");
    } else {
      auto padded = [](std::string text, size_t width) { return text.append(width - text.size(), ' '); };
      EXPECT_EQ(notice, padded(c.first, 17) + "|" + padded(c.second, 16));
    }
  }
  unsetenv("VISUAL");
  unsetenv("EDITOR");
}

// A notice tells of the last run of the author's editor only: one that
// ends well after one that failed leaves no word of the failure.
TEST(OwnEditor, ARunThatEndsWellClearsTheLastRunsNotice) {
  setenv("EDITOR", "ed", 1);
  EditorUnit unit;
  board.actor_count = 1;
  board.actors[1] = kDefaultActor;
  int runs = 0;
  unit.test.headless.program_runner = [&runs](const std::string& run) {
    write_bytes(file_in(run), {'@', 'n', 'e', 'w', '\n'});
    return ProgramEnd{ProgramEndKind::kExited, ++runs == 1 ? 1 : 0};
  };
  unit.test.script.key(ctrl_key('E')).then([] { EXPECT_EQ(screen_text(63, 5, 13), "with status 1"); });
  unit.test.script.key(ctrl_key('E')).then([] {
    EXPECT_EQ(screen_text(63, 4, 17), std::string(17, ' ')) << screen_dump();
    EXPECT_EQ(screen_text(63, 5, 17), std::string(17, ' '));
  });
  unit.test.script.key(KEY_ESCAPE);
  ASSERT_EQ(unit.test.run([] { edit_actor_program(1, "Edit Program"); }), RunEnd::kReturned);
  EXPECT_EQ(runs, 2);
  unsetenv("EDITOR");
}

}  // namespace

namespace {

// Ctrl-Z in the program editor takes back one change at a time: a paste,
// a cut, a run of typing on one line, a split line, the text from the
// author's editor; past the opened text it does nothing. Escape keeps the
// text as it stands, and in the board editor the whole edit is one step.
TEST(TextUndoInTheEditor, TakesBackEachChangeAsFarAsTheOpenedText) {
  setenv("EDITOR", "ed", 1);
  ScreenTest test;
  test.headless.program_runner = [](const std::string& run) {
    write_bytes(file_in(run), {'@', 'n', 'e', 'w', '\n'});
    return ProgramEnd{ProgramEndKind::kExited, 0};
  };
  auto program = [] {
    const Actor& actor = board.actors[board.actor_count];
    if (!actor.program) return std::string();
    return std::string(actor.program->begin(), actor.program->begin() + actor.program_length);
  };
  auto shows = [](int row, const std::string& text) {
    EXPECT_EQ(screen_text(9, row, static_cast<int>(text.size()) + 1), text + " ") << screen_dump();
  };
  title_first_board(test.script);
  test.script.key(KEY_RIGHT).key(KEY_F2).key('O').key(KEY_ENTER);
  // "@one", Enter, "two"; the paste goes in at the end of "two", and
  // Shift-Up and Ctrl-X cut the line "p2" it made.
  test.script.type("@one").key(KEY_ENTER).type("two");
  test.script.paste("p1\rp2\r");
  test.script.shift(KEY_UP).key(ctrl_key('X'));
  test.script.key(ctrl_key('E'));  // the author's editor leaves "@new"
  test.script.then([&] { shows(13, "@new"); });
  test.script.key(ctrl_key('Z')).then([&] { shows(12, "twop1"); shows(13, ""); });
  test.script.key(ctrl_key('Z')).then([&] { shows(12, "twop1"); shows(13, "p2"); });
  test.script.key(ctrl_key('Z')).then([&] { shows(12, "@one"); shows(13, "two"); });
  test.script.key(ctrl_key('Z')).then([&] { shows(12, "@one"); shows(13, ""); });
  test.script.key(ctrl_key('Z')).then([&] { shows(13, "@one"); });
  test.script.key(ctrl_key('Z')).then([&] { shows(13, ""); });
  test.script.key(ctrl_key('Z')).then([&] { shows(13, ""); });
  // Typing again, then leaving: the program is what stands; one world undo
  // takes the whole edit back.
  test.script.type("@x").key(KEY_ESCAPE).then([&] { EXPECT_EQ(program(), "@x\r"); });
  test.script.key(ctrl_key('Z')).then([&] { EXPECT_EQ(program(), ""); });
  ASSERT_EQ(run_editor(test), RunEnd::kScriptEnded);
  unsetenv("EDITOR");
}

}  // namespace
