#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/terminal/key_decoder.h"
#include "support/harness.h"

#include <term.h>  // last: its macros must not reach the headers above

namespace {

// A decoded key as one code: an extended key is 128 + its scan code.
struct Decoded {
  int code;
  bool shift;
  bool operator==(const Decoded&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Decoded& d) {
  return out << "{" << d.code << (d.shift ? " shift" : "") << "}";
}

Decoded as_code(const TerminalKey& key) {
  if (key.pc_bytes.size() == 2 && key.pc_bytes[0] == 0) return {128 + key.pc_bytes[1], key.shift};
  EXPECT_EQ(key.pc_bytes.size(), 1u) << "a key is one character or a prefix and a scan code";
  return {key.pc_bytes.empty() ? -1 : key.pc_bytes[0], key.shift};
}

std::vector<Decoded> take_all(KeyDecoder& decoder) {
  std::vector<Decoded> keys;
  TerminalKey key;
  // A mouse report is no key (the mouse's own tests read them).
  while (decoder.next(key)) {
    if (!key.pointer) keys.push_back(as_code(key));
  }
  return keys;
}

// Feeds the bytes at once, or one byte per feed, and takes every key.
std::vector<Decoded> decode(KeyDecoder& decoder, const std::string& bytes, bool one_by_one = false) {
  if (one_by_one) {
    for (char c : bytes) {
      auto b = static_cast<uint8_t>(c);
      decoder.feed(&b, 1);
    }
  } else {
    decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  return take_all(decoder);
}

std::vector<Decoded> decode_builtin(const std::string& bytes, bool one_by_one = false) {
  KeyDecoder decoder(nullptr);
  return decode(decoder, bytes, one_by_one);
}

constexpr int kShiftTab = 128 + 15;

struct CapabilityCase {
  const char* name;
  int code;
  bool shift;
  bool built_in;  // the built-in forms know it without terminfo too
};

const CapabilityCase kCapabilities[] = {
    {"kcuu1", KEY_UP, false, true},      {"kcud1", KEY_DOWN, false, true},
    {"kcub1", KEY_LEFT, false, true},    {"kcuf1", KEY_RIGHT, false, true},
    {"kri", KEY_UP, true, true},         {"kind", KEY_DOWN, true, true},
    {"kLFT", KEY_LEFT, true, true},      {"kRIT", KEY_RIGHT, true, true},
    {"kpp", KEY_PAGE_UP, false, true},   {"knp", KEY_PAGE_DOWN, false, true},
    {"kPRV", KEY_PAGE_UP, true, true},   {"kNXT", KEY_PAGE_DOWN, true, true},
    {"kich1", KEY_INSERT, false, true},  {"kdch1", KEY_DELETE, false, true},
    {"kDC", KEY_DELETE, true, true},     {"kIC", KEY_INSERT, true, true},
    {"khome", KEY_HOME, false, true},    {"kend", KEY_END, false, true},
    {"kHOM", KEY_HOME, true, true},      {"kEND", KEY_END, true, true},
    {"kcbt", kShiftTab, true, false},
    {"kf1", KEY_F1, false, true},        {"kf2", KEY_F2, false, true},
    {"kf3", KEY_F3, false, true},        {"kf4", KEY_F4, false, true},
    {"kf5", KEY_F5, false, true},        {"kf6", KEY_F6, false, true},
    {"kf7", KEY_F7, false, true},        {"kf8", KEY_F8, false, true},
    {"kf9", KEY_F9, false, true},        {"kf10", KEY_F10, false, true},
};

struct EntryCapability {
  CapabilityCase expected;
  std::string bytes;
};

// The key strings of a terminfo entry, read through the terminfo library
// now; false when the system lacks the entry.
bool read_entry(const char* term, std::vector<EntryCapability>& out) {
  TERMINAL* saved = cur_term;
  int status = 0;
  if (setupterm(const_cast<char*>(term), STDOUT_FILENO, &status) != 0) {
    set_curterm(saved);
    return false;
  }
  for (const CapabilityCase& c : kCapabilities) {
    char* value = tigetstr(const_cast<char*>(c.name));
    if (value != nullptr && value != reinterpret_cast<char*>(-1)) out.push_back({c, value});
  }
  del_curterm(set_curterm(saved));
  return true;
}

class TerminfoEntry : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminfoEntry, EveryKeyItDescribesDecodesToItsCode) {
  std::vector<EntryCapability> entry;
  if (!read_entry(GetParam(), entry)) GTEST_SKIP() << "no terminfo entry " << GetParam();
  ASSERT_GE(entry.size(), 15u) << "an entry describes its arrows and function keys";
  for (const EntryCapability& cap : entry) {
    const std::vector<Decoded> expected = {{cap.expected.code, cap.expected.shift}};
    KeyDecoder whole(GetParam());
    EXPECT_EQ(decode(whole, cap.bytes), expected) << cap.expected.name;
    EXPECT_FALSE(whole.waiting_for_more()) << cap.expected.name;
    KeyDecoder split(GetParam());
    EXPECT_EQ(decode(split, cap.bytes, true), expected) << cap.expected.name << " fed byte by byte";
    if (cap.expected.built_in) {
      EXPECT_EQ(decode_builtin(cap.bytes), expected) << cap.expected.name << " without terminfo";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminfoEntry,
                         ::testing::Values("xterm-256color", "screen-256color", "tmux-256color", "linux", "vt220",
                                           "rxvt-unicode-256color"),
                         [](const auto& case_info) {
                           std::string name = case_info.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

struct BytesCase {
  std::string bytes;
  std::vector<Decoded> expected;
};

TEST(KeyDecoder, BuiltInFormsOfTheCommonTerminals) {
  const BytesCase cases[] = {
      {"\x1b[A", {{KEY_UP, false}}},
      {"\x1bOB", {{KEY_DOWN, false}}},
      {"\x1b[1;2A", {{KEY_UP, true}}},
      {"\x1b[1;5C", {{KEY_RIGHT, false}}},  // Ctrl alone is no Shift
      {"\x1b[1;6D", {{KEY_LEFT, true}}},    // Ctrl-Shift
      {"\x1b[1;2H", {{KEY_HOME, true}}},
      {"\x1b[5;2~", {{KEY_PAGE_UP, true}}},
      {"\x1b[6~", {{KEY_PAGE_DOWN, false}}},
      {"\x1b[6$", {{KEY_PAGE_DOWN, true}}},  // rxvt's Shift form
      {"\x1b[a", {{KEY_UP, true}}},
      {"\x1bOd", {{KEY_LEFT, false}}},       // rxvt's Ctrl-Left
      {"\x1b[3~", {{KEY_DELETE, false}}},
      {"\x1b[7~", {{KEY_HOME, false}}},
      {"\x1b[8~", {{KEY_END, false}}},
      {"\x1bOS", {{KEY_F4, false}}},
      {"\x1b[1;2P", {{KEY_F1, true}}},
      {"\x1bO2Q", {{KEY_F2, true}}},
      {"\x1b[[C", {{KEY_F3, false}}},        // Linux console
      {"\x1b[17~", {{KEY_F6, false}}},
      {"\x1b[21~", {{KEY_F10, false}}},
      {"\x1b[21;2~", {{KEY_F10, true}}},
      {"\x1b[Z", {{kShiftTab, true}}},
      {"\x1bOM", {{KEY_ENTER, false}}},
      {"\x1bOr", {{'2', false}}},            // application keypad
      {"\x1bOA\x1b[B", {{KEY_UP, false}, {KEY_DOWN, false}}},
  };
  for (const BytesCase& c : cases) {
    EXPECT_EQ(decode_builtin(c.bytes), c.expected) << testing::PrintToString(c.bytes);
    EXPECT_EQ(decode_builtin(c.bytes, true), c.expected) << testing::PrintToString(c.bytes) << " byte by byte";
  }
}

TEST(KeyDecoder, SingleBytesAndCharactersWithModifiers) {
  const BytesCase cases[] = {
      {"\r", {{KEY_ENTER, false}}},
      {"\n", {{KEY_ENTER, false}}},
      {"\x7f", {{KEY_BACKSPACE, false}}},
      {"\b", {{KEY_BACKSPACE, false}}},
      {"\t", {{KEY_TAB, false}}},
      {"\x01x", {{1, false}, {'x', false}}},  // Ctrl-A stays a prefix for the input layer
      {"\x03", {{3, false}}},
      {"aZ~", {{'a', false}, {'Z', false}, {'~', false}}},
      {std::string("\0a", 2), {{'a', false}}},  // a lone 0 would read as a prefix
      {"\x1b[127;5u", {{KEY_CTRL_BACKSPACE, false}}},
      {"\x1b[27;5;127~", {{KEY_CTRL_BACKSPACE, false}}},
      {"\x1b[127u", {{KEY_BACKSPACE, false}}},
      {"\x1b[97;5u", {{1, false}}},
      {"\x1b[9;2u", {{kShiftTab, true}}},
  };
  for (const BytesCase& c : cases) {
    EXPECT_EQ(decode_builtin(c.bytes), c.expected) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, TypedUtf8BecomesItsCodePageCharacter) {
  const BytesCase cases[] = {
      {"\xc3\xa9", {{130, false}}},          // é
      {"\xc3\x87", {{128, false}}},          // Ç
      {"\xe2\x96\x91", {{176, false}}},     // light shade
      {"\xcf\x80x", {{227, false}, {'x', false}}},  // π
  };
  for (const BytesCase& c : cases) {
    EXPECT_EQ(decode_builtin(c.bytes), c.expected) << testing::PrintToString(c.bytes);
    EXPECT_EQ(decode_builtin(c.bytes, true), c.expected) << testing::PrintToString(c.bytes) << " byte by byte";
  }
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  const std::string cases[] = {
      "\x1b[99~", "\x1b[<0;10;5M", "\x1b[?1;2c", "\x1bOz", "\x1b[23~", "\x1b[1;2X",
      "\xe2\x82\xac",  // the euro sign: not in the code page
      "\x1b[" + std::string(40, '1') + "~",  // overlong: dropped up to its final byte
  };
  for (const std::string& bytes : cases) {
    EXPECT_EQ(decode_builtin(bytes + "a"), (std::vector<Decoded>{{'a', false}})) << testing::PrintToString(bytes);
  }
}

TEST(KeyDecoder, ALoneEscapeWaitsForTheTimeout) {
  KeyDecoder decoder(nullptr);
  EXPECT_TRUE(decode(decoder, "\x1b").empty());
  EXPECT_TRUE(decoder.waiting_for_more());
  decoder.flush_timeout();
  EXPECT_EQ(take_all(decoder), (std::vector<Decoded>{{KEY_ESCAPE, false}}));
  EXPECT_FALSE(decoder.waiting_for_more());
}

TEST(KeyDecoder, TimedOutStartsAreTakenAsTyped) {
  const BytesCase cases[] = {
      {"\x1b\x1b", {{KEY_ESCAPE, false}, {KEY_ESCAPE, false}}},
      {"\x1b[", {{KEY_ESCAPE, false}, {'[', false}}},
      {"\x1bO", {{128 + 24, false}}},  // Alt-O
      {"\x1b[1;", {}},                 // a sequence broken off is dropped, not typed
      {"\xf0", {{KEY_ALT_P, false}}},  // a meta byte that might have begun UTF-8
  };
  for (const BytesCase& c : cases) {
    KeyDecoder decoder(nullptr);
    std::vector<Decoded> keys = decode(decoder, c.bytes);
    decoder.flush_timeout();
    for (const Decoded& d : take_all(decoder)) keys.push_back(d);
    EXPECT_EQ(keys, c.expected) << testing::PrintToString(c.bytes);
  }
}

// Bytes are told apart by when they arrived, not by when they are fed: a
// program busy for a while feeds the Escape and the letter typed after it
// at once, and they stay two keys.
TEST(KeyDecoder, BytesFurtherApartThanThePauseAreSeparateKeys) {
  struct Piece {
    std::string bytes;
    int64_t arrived_us;
  };
  struct TimedCase {
    const char* what;
    std::vector<Piece> pieces;
    std::vector<Decoded> expected;
  };
  const TimedCase cases[] = {
      {"Escape, Q 0.3 s later", {{"\x1b", 0}, {"q", 300'000}}, {{KEY_ESCAPE, false}, {'q', false}}},
      {"Escape, Q just within the pause", {{"\x1b", 0}, {"q", kSequencePauseUs - 1}}, {{128 + 16, false}}},
      {"Escape, Q just past it", {{"\x1b", 0}, {"q", kSequencePauseUs}}, {{KEY_ESCAPE, false}, {'q', false}}},
      {"an arrow's bytes close together", {{"\x1b[", 0}, {"C", 2'000}}, {{KEY_RIGHT, false}}},
      {"an arrow broken off, then a letter", {{"\x1b[1;", 0}, {"x", 100'000}}, {{'x', false}}},
      {"two Escapes apart, then an arrow", {{"\x1b", 0}, {"\x1b", 50'000}, {"\x1b[D", 100'000}},
       {{KEY_ESCAPE, false}, {KEY_ESCAPE, false}, {KEY_LEFT, false}}},
  };
  for (const TimedCase& c : cases) {
    KeyDecoder decoder(nullptr);
    for (const Piece& piece : c.pieces) {
      decoder.feed(reinterpret_cast<const uint8_t*>(piece.bytes.data()), piece.bytes.size(), piece.arrived_us);
    }
    std::vector<Decoded> keys = take_all(decoder);
    decoder.flush_timeout();
    for (const Decoded& d : take_all(decoder)) keys.push_back(d);
    EXPECT_EQ(keys, c.expected) << c.what;
  }
}

// A lone Escape is taken once the pause after it has passed on the clock
// of its arrival, not a pause after the program first looked.
TEST(KeyDecoder, ALoneEscapeIsTakenWhenThePauseAfterItsArrivalEnds) {
  KeyDecoder decoder(nullptr);
  const uint8_t escape = 0x1b;
  decoder.feed(&escape, 1, 1'000'000);
  EXPECT_EQ(decoder.pause_ends_us(), 1'000'000 + kSequencePauseUs);
  decoder.flush_if_paused(1'000'000 + kSequencePauseUs - 1);
  EXPECT_TRUE(take_all(decoder).empty());
  EXPECT_TRUE(decoder.waiting_for_more());
  decoder.flush_if_paused(5'000'000);
  EXPECT_EQ(take_all(decoder), (std::vector<Decoded>{{KEY_ESCAPE, false}}));
  EXPECT_FALSE(decoder.waiting_for_more());
}

TEST(KeyDecoder, AltPInBothForms) {
  const BytesCase cases[] = {
      {"\x1bp", {{KEY_ALT_P, false}}},
      {"\x1bP", {{KEY_ALT_P, false}}},
      {"\xf0x", {{KEY_ALT_P, false}, {'x', false}}},
      {"\x1b" "1", {{128 + 120, false}}},
      {"\x1b" "9", {{128, false}}},  // scan code 128: OR 128 leaves 128
      {"\x1b,", {{KEY_ESCAPE, false}, {',', false}}},  // no Alt form: Escape, then the key
  };
  for (const BytesCase& c : cases) {
    EXPECT_EQ(decode_builtin(c.bytes), c.expected) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, CtrlAThenXReachesTheProgramAs248) {
  ScreenTest test;
  KeyDecoder decoder(nullptr);
  const uint8_t typed[] = {0x01, 'x'};
  decoder.feed(typed, sizeof typed);
  TerminalKey key;
  while (decoder.next(key)) test.headless.push_raw(key.pc_bytes, key.shift);
  std::vector<int> seen;
  test.run([&] {
    for (;;) {
      input_wait_key();
      seen.push_back(input.key);
    }
  });
  EXPECT_EQ(seen, (std::vector<int>{248}));
}

}  // namespace

namespace {

// Every key of the bytes, with whether it came from a paste.
std::vector<std::pair<int, bool>> decode_marked(const std::string& bytes, bool one_by_one) {
  KeyDecoder decoder(nullptr);
  std::vector<std::pair<int, bool>> keys;
  auto take = [&] {
    TerminalKey key;
    while (decoder.next(key)) keys.emplace_back(as_code(key).code, key.pasted);
  };
  if (one_by_one) {
    for (char c : bytes) {
      auto b = static_cast<uint8_t>(c);
      decoder.feed(&b, 1);
      take();
    }
  } else {
    decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    take();
  }
  return keys;
}

// Between the start and end marks of a bracketed paste every byte is text:
// line ends (CR, LF or CR LF) are Enter, Tab is Tab, and Escape, other
// control characters, key sequences and characters beyond ASCII (whose
// codes the editors would take as keys) are dropped instead of acting. Keys
// after the end mark are typed keys again.
TEST(KeyDecoder, BracketedPasteIsTextMarkedAsPasted) {
  std::string bytes = std::string("\x1b[200~") + "a\r\nb\nc\rd\t\x1b\x03\x1b[A\xe2\x95\x9a\x80" + "\x1b[201~" + "x\x1b[A";
  std::vector<std::pair<int, bool>> expected = {
      {'a', true}, {KEY_ENTER, true}, {'b', true}, {KEY_ENTER, true}, {'c', true}, {KEY_ENTER, true},
      {'d', true}, {KEY_TAB, true},   {'[', true}, {'A', true},       {'x', false}, {KEY_UP, false}};
  for (bool one_by_one : {false, true}) {
    SCOPED_TRACE(one_by_one ? "one byte per read" : "one read");
    EXPECT_EQ(decode_marked(bytes, one_by_one), expected);
  }
}

}  // namespace
