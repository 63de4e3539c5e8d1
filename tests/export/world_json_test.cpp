// The world's text form: export then import gives the bytes a save writes
// after loading the original (what `myrtool copy` writes), for worlds the
// editor makes and for stored boards it would not pack that way; a change to
// one square or one parameter is one changed line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "export/byte_text.h"
#include "export/world_json.h"
#include "support/harness.h"
#include "support/temp_directory.h"
#include "world/board_store.h"
#include "world/byte_order.h"
#include "world/records.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What loading the world file and saving it again writes.
Bytes copy_of(const Bytes& file) {
  write_bytes("IN.MYR", file);
  EXPECT_TRUE(load_world("IN", ".MYR"));
  EXPECT_TRUE(save_world("COPY", ".MYR"));
  return read_bytes("COPY.MYR");
}

// What exporting the loaded world file, importing the text and saving writes.
Bytes round_trip_of(const Bytes& file) {
  write_bytes("IN.MYR", file);
  EXPECT_TRUE(load_world("IN", ".MYR"));
  std::string text = world_json();
  new_world();
  JsonImport imported = import_world_json(text);
  EXPECT_TRUE(imported.ok) << imported.line << ":" << imported.column << ": " << imported.what;
  EXPECT_TRUE(save_world("BACK", ".MYR"));
  return read_bytes("BACK.MYR");
}

Bytes saved_world() {
  EXPECT_TRUE(save_world("MADE", ".MYR"));
  return read_bytes("MADE.MYR");
}

// A world with something in every corner of the records: header numbers,
// keys, a flag slot left empty between two, bytes left behind in text
// fields by a shorter name, reserved bytes, three actors sharing one
// program, a program of every byte value, and the second board open.
void make_full_world() {
  WorldHeader& h = world_header;
  h.world_name.assign("A LONGER NAME");
  h.world_name.assign("HARBOR");
  h.health = 55;
  h.ammo = -3;
  h.torches = 2;
  h.keys = {1, 0, 1, 0, 0, 0, 255};
  set_flag("DOOR");
  set_flag("KEY");
  set_flag("GATE");
  clear_flag("KEY");
  h.reserved_tail[13] = 0x5A;
  h.saved_game = 1;
  board_store.last_board = 2;
  change_board(1);
  board.name.assign("The long way round");
  board.name.assign("Dock");
  board.settings.message.assign("Welcome \"home\" \\ friend");
  board.settings.exit_east = 2;
  board.settings.is_dark = 1;
  board.settings.time_limit = 300;
  board.settings.reserved[0] = 9;
  board.cells[5][5] = Cell{kPlayer + 1, 0x1F};
  ProgramText shared = make_program({'@', 'g', 'u', 'a', 'r', 'd', '\r', '#', 'e', 'n', 'd', '\r'});
  Bytes every(256);
  for (int i = 0; i < 256; ++i) every[i] = static_cast<uint8_t>(i);
  for (int i = 1; i <= 4; ++i) {
    Actor& actor = board.actors[i];
    actor = kDefaultActor;
    actor.x = static_cast<uint8_t>(10 + i);
    actor.y = 7;
    actor.param1 = static_cast<uint8_t>(i);
    actor.link_a = static_cast<int16_t>(i == 2 ? 1 : -1);
    actor.reserved[7] = static_cast<uint8_t>(i);
    actor.program = i < 4 ? shared : make_program(every);
    actor.program_length = static_cast<int16_t>(actor.program->size());
  }
  board.actor_count = 4;
}

TEST(WorldJson, RoundTripOfAFullWorldGivesTheBytesASaveWrites) {
  TempDirectory directory;
  ScreenTest test;
  make_full_world();
  Bytes original = saved_world();
  Bytes copied = copy_of(original);
  EXPECT_EQ(round_trip_of(original), copied);
}

TEST(WorldJson, RoundTripOfTheTestSuitesWorldFiles) {
  TempDirectory directory;
  ScreenTest test;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(MYR_SOURCE_DIR) +
                                                               "/tests/fuzz/corpus/world_load")) {
    SCOPED_TRACE(entry.path().filename().string());
    Bytes original = read_bytes(entry.path());
    Bytes copied = copy_of(original);
    EXPECT_EQ(round_trip_of(original), copied);
  }
}

// ---- stored boards the editor would pack differently ------------------------------------

struct CellRun {
  uint8_t count, element, colour;
};

// A stored board put together byte by byte: runs, default settings, then
// the actors (each with `program` bytes when its length is above 0).
Bytes board_bytes(const std::vector<CellRun>& runs, const std::vector<Actor>& actors,
                  const std::vector<Bytes>& programs, const Bytes& trailing = {}) {
  Bytes out(kPackedNameSize, 0);
  out[0] = 4;
  std::copy_n("Cave", 4, out.begin() + 1);
  for (const CellRun& run : runs) out.insert(out.end(), {run.count, run.element, run.colour});
  uint8_t settings[BoardSettings::kStoredSize];
  BoardSettings{}.encode(settings);
  out.insert(out.end(), settings, settings + sizeof settings);
  uint8_t count[2];
  put_i16(count, static_cast<int16_t>(actors.size() - 1));
  out.insert(out.end(), count, count + 2);
  for (size_t i = 0; i < actors.size(); ++i) {
    uint8_t record[Actor::kStoredSize];
    actors[i].encode(record);
    out.insert(out.end(), record, record + sizeof record);
    out.insert(out.end(), programs[i].begin(), programs[i].end());
  }
  out.insert(out.end(), trailing.begin(), trailing.end());
  return out;
}

// A world file of a saved blank title board followed by the given boards.
Bytes world_with_boards(const std::vector<Bytes>& boards) {
  Bytes file = saved_world();
  file[2] = static_cast<uint8_t>(boards.size());
  for (const Bytes& stored : boards) {
    file.push_back(static_cast<uint8_t>(stored.size() & 0xFF));
    file.push_back(static_cast<uint8_t>(stored.size() >> 8));
    file.insert(file.end(), stored.begin(), stored.end());
  }
  return file;
}

Actor actor_at(int x, int y, int16_t program_length) {
  Actor actor = kDefaultActor;
  actor.x = static_cast<uint8_t>(x);
  actor.y = static_cast<uint8_t>(y);
  actor.program_length = program_length;
  return actor;
}

TEST(WorldJson, RoundTripKeepsStoredBoardsTheEditorWouldPackDifferently) {
  TempDirectory directory;
  ScreenTest test;
  std::vector<CellRun> plain = {{255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {225, 0, 0}};
  // Runs of 256 (count 0), as the editor never writes them.
  std::vector<CellRun> wide = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {220, 0, 0}};
  // A run reaching past the last square.
  std::vector<CellRun> over = {{255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {250, 0, 0}};
  std::vector<Actor> one = {actor_at(30, 12, 0)};
  Bytes text = {'#', 'e', 'n', 'd'};
  // Actors 2 and 3 both name actor 1's text; the editor names the nearest.
  std::vector<Actor> sharing = {actor_at(30, 12, 0), actor_at(2, 2, 4), actor_at(3, 2, -1), actor_at(4, 2, -1)};
  std::vector<Bytes> sharing_programs = {{}, text, {}, {}};
  Bytes whole = board_bytes(plain, one, {{}});
  Bytes cut(whole.begin(), whole.begin() + 100);
  std::vector<Bytes> boards = {
      board_bytes(wide, one, {{}}),
      board_bytes(over, one, {{}}),
      board_bytes(plain, one, {{}}, {1, 2, 3}),
      board_bytes(plain, sharing, sharing_programs),
      cut,
      whole,
  };
  Bytes original = world_with_boards(boards);
  Bytes copied = copy_of(original);
  EXPECT_EQ(round_trip_of(original), copied);
}

TEST(WorldJson, AnEditedBoardThatCarriedItsStoredBytesIsPackedAfresh) {
  TempDirectory directory;
  ScreenTest test;
  std::vector<CellRun> plain = {{255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {225, 0, 0}};
  Bytes original = world_with_boards({board_bytes(plain, {actor_at(30, 12, 0)}, {{}}, {7, 7})});
  write_bytes("IN.MYR", original);
  ASSERT_TRUE(load_world("IN", ".MYR"));
  TextForm form = world_form();
  ASSERT_TRUE(form["boards"][1].contains("stored"));
  form["boards"][1]["rows"][0] = "1B0F" + form["boards"][1]["rows"][0].get<std::string>().substr(4);
  new_world();
  ASSERT_TRUE(import_world_json(form.dump()).ok);
  change_board(1);
  EXPECT_EQ(board.cells[1][1], (Cell{0x1B, 0x0F}));
  pack_board();
  EXPECT_EQ(board_store.sizes[1], board_bytes(plain, {actor_at(30, 12, 0)}, {{}}).size() + 3)
      << "the trailing bytes went with the edit, and the new run (1 + 254 + ...) costs one triple";
}

// A title still holding the letters of a longer one, renamed by hand:
// the stale letters keep their places at the field's end, a longer name
// covering the first of them, a shorter one leaving zeros before them.
TEST(WorldJson, ARenamedTitleKeepsItsStaleLettersWhereTheyStood) {
  ScreenTest test;
  board_store.last_board = 1;
  change_board(1);
  board.name.assign("Lighthouse keeper's cottage");
  board.name.assign("Actors");
  change_board(0);
  TextForm form = world_form();
  ASSERT_TRUE(form["boards"][1]["title"].is_object()) << form["boards"][1]["title"].dump();
  struct Case {
    const char* name;
    std::string stored;  // the 50 bytes of the field after the import
  } cases[] = {
      {"Actors", "Actorsouse keeper's cottage"},
      {"Actors of the harbour", std::string("Actors of the harbour") + "ottage"},
      {"Act", std::string("Act") + std::string(3, '\0') + "ouse keeper's cottage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextForm edited = form;
    edited["boards"][1]["title"]["text"] = c.name;
    new_world();
    JsonImport imported = import_world_json(edited.dump());
    ASSERT_TRUE(imported.ok) << imported.what;
    change_board(1);
    std::string field(reinterpret_cast<const char*>(board.name.chars.data()), 50);
    EXPECT_EQ(field, c.stored + std::string(50 - c.stored.size(), '\0'));
    EXPECT_EQ(board.name.str(), c.name);
  }
}

// ---- line diffs -----------------------------------------------------------------------

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int changed_lines(const std::string& a, const std::string& b) {
  std::vector<std::string> x = lines_of(a), y = lines_of(b);
  if (x.size() != y.size()) return -1;
  int changed = 0;
  for (size_t i = 0; i < x.size(); ++i) changed += x[i] != y[i];
  return changed;
}

TEST(WorldJson, OneChangeIsOneChangedLine) {
  TempDirectory directory;
  ScreenTest test;
  // A new world keeps what the open board's title leaves behind, as the
  // editor does: start every case from the same such world.
  auto fresh = [] {
    new_world();
    make_full_world();
  };
  fresh();
  fresh();
  std::string before = world_json();
  struct Case {
    const char* label;
    void (*change)();
  };
  Case cases[] = {
      {"one square", [] { board.cells[40][20] = Cell{kPlayer + 2, 0x0C}; }},
      {"one parameter", [] { board.actors[2].param2 = 77; }},
      {"one program line", [] { board.actors[4].program->at(65) = 'X'; }},
      {"the board's time limit", [] { board.settings.time_limit = 30; }},
      {"the health", [] { world_header.health = 200; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fresh();
    c.change();
    EXPECT_EQ(changed_lines(before, world_json()), 1);
  }
}

// ---- the text of bytes ----------------------------------------------------------------

TEST(ByteText, TextsReadAsTheGameShowsThemAndControlBytesAreEscaped) {
  struct Case {
    std::string raw;
    std::string quoted;
  };
  Case cases[] = {
      {"Dock 7", "\"Dock 7\""},
      {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
      {"Caf\x82", "\"Caf\u00e9\""},                                   // é
      {"\xDB\xB0\xC9\xCD\xBB", "\"\u2588\u2591\u2554\u2550\u2557\""},  // █░╔═╗
      {std::string("\x00\x0D\x1F\x7F", 4), "\"\\u0000\\u000D\\u001F\\u007F\""},
      {"\xFF", "\"\u00a0\""},  // shown as a blank, but not byte 32
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quoted);
    std::string expected = TextForm::parse(c.quoted).get<std::string>();
    std::string written = quoted_bytes(c.raw);
    EXPECT_EQ(TextForm::parse(written).get<std::string>(), expected);
    EXPECT_EQ(written.find_first_of(std::string("\x00\x0D\x1F\x7F", 4)), std::string::npos) << "control bytes raw";
    std::string back;
    size_t bad = 0;
    ASSERT_TRUE(raw_bytes_of_utf8(expected, back, TextCoding::kCodePage, bad));
    EXPECT_EQ(back, c.raw);
  }
  for (int byte = 0; byte <= 255; ++byte) {
    std::string raw(1, static_cast<char>(byte)), back;
    size_t bad = 0;
    ASSERT_TRUE(raw_bytes_of_utf8(TextForm::parse(quoted_bytes(raw)).get<std::string>(), back, TextCoding::kCodePage,
                                  bad));
    EXPECT_EQ(back, raw) << "byte " << byte;
  }
}

TEST(ByteText, ReadingTakesTheControlGlyphsAndVersionOneBytesAndRefusesTheRest) {
  struct Case {
    const char* utf8;
    TextCoding coding;
    bool ok;
    std::string raw;  // when ok; else the index of the refused character
    size_t bad;
  };
  Case cases[] = {
      {"\u263A\u2302", TextCoding::kCodePage, true, "\x01\x7F", 0},  // ☺⌂ typed for the bytes they show
      {"\u00DB\u00FF", TextCoding::kByteNumbers, true, "\xDB\xFF", 0},
      {"ok \u20AC", TextCoding::kCodePage, false, "", 3},  // €
      {"\u00e9\U0001F600", TextCoding::kCodePage, false, "", 2},
      {"\u2588", TextCoding::kByteNumbers, false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::string raw;
    size_t bad = 99;
    EXPECT_EQ(raw_bytes_of_utf8(c.utf8, raw, c.coding, bad), c.ok);
    if (c.ok) {
      EXPECT_EQ(raw, c.raw);
    } else {
      EXPECT_EQ(bad, c.bad);
    }
  }
}

}  // namespace
