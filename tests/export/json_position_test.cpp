// Finding a value again in a JSON text, for fault messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/form_fields.h"
#include "export/json_position.h"

namespace {

// The empty pointer means the whole text, hence offset 0. A pointer that cannot be followed to its
// end gives the start of the innermost value that was reached, so a message still has a place to
// show.
TEST(JsonPosition, FindsWhereTheValueAtAPointerBegins) {
  const std::string text = "{\n  \"a\": [1, {\"b\": 22}],\n  \"c\":\t\"x\",\n  \"d\": [[], [7.5]]\n}\n";
  struct Case {
    const char* pointer;
    size_t at;
  };
  Case cases[] = {
      {"", 0},
      {"/a", text.find('[')},
      {"/a/0", text.find('1')},
      {"/a/1/b", text.find("22")},
      {"/c", text.find("\"x\"")},
      {"/d/1/0", text.find("7.5")},
      {"/a/5", text.find('[')},         // no such element: the list holding its place
      {"/a/1/zz", text.find("{\"b\"")},  // no such member: the object
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer);
    EXPECT_EQ(offset_of_value(text, c.pointer), c.at);
  }
  TextPosition position = position_of_offset(text, text.find("22"));
  EXPECT_EQ(position.line, 2);
  // Columns count from 1: the newline sits just before the line's first character, so the
  // difference is already one-based.
  EXPECT_EQ(position.column, static_cast<int>(text.find("22") - text.find('\n')));
}

TEST(JsonPosition, ASyntaxFaultSaysWhereAndInsideWhat) {
  // The text stops inside nested values, and the pointer names the ones still open, with list
  // positions counted from 0.
  SyntaxFault cut = syntax_fault("{\"boards\": [{}, {\"actors\": [{\"x\": 1");
  EXPECT_EQ(cut.pointer, "/boards/1/actors/0/x");
  EXPECT_EQ(label_of_pointer(cut.pointer), "BOARD 1: actor 0: \"x\"");
  EXPECT_EQ(cut.what, "the text ends early: the file is cut short");
  SyntaxFault stray = syntax_fault("{\"health\": 100,, \"ammo\": 0}");
  // The offset is that of the second comma, the first character that cannot be accepted.
  EXPECT_EQ(stray.offset, std::string("{\"health\": 100,").size());
  EXPECT_NE(stray.what.find("syntax error"), std::string::npos) << stray.what;
}

// The scanner goes through plain runs of a text several bytes at a time: a
// quote, an escape, a longer character or a control character is found
// wherever in such a group it falls.
TEST(JsonRead, FindsWhatEndsAPlainRunAtEveryPlaceInIt) {
  struct Case {
    const char* name;
    std::string written;  // what stands after the plain run
    std::string parsed;   // what the string holds after the run; empty: a fault
    const char* fault;
  };
  const Case cases[] = {
      {"the closing quote", "\"", "", nullptr},
      {"an escape", "\\n\"", "\n", nullptr},
      {"a longer character", "\xC3\xA9\"", "\xC3\xA9", nullptr},
      {"a control character", "\x01\"", "", "a control character in a text must be written as an escape"},
      {"the highest control character", "\x1F\"", "", "a control character in a text must be written as an escape"},
      {"a byte of no character", "\x80\"", "", "the text is not UTF-8"},
      {"the highest plain byte", "~\x7F\"", "~\x7F", nullptr},
  };
  for (const Case& c : cases) {
    for (size_t run = 0; run <= 17; ++run) {
      SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(run));
      const std::string head = "{\"k\": \"" + std::string(run, 'a');
      JsonRead read = read_json(head + c.written + "}");
      if (c.fault != nullptr) {
        ASSERT_TRUE(read.failed);
        EXPECT_EQ(read.fault.offset, head.size());
        EXPECT_NE(read.fault.what.find(c.fault), std::string::npos) << read.fault.what;
        continue;
      }
      ASSERT_FALSE(read.failed) << read.fault.what;
      EXPECT_EQ(read.form["k"], std::string(run, 'a') + c.parsed);
    }
  }
}

// A source that hands the text over a few bytes at a time, so that values
// are cut where the reader's buffer ends.
std::function<size_t(char*, size_t)> in_pieces(const std::string& text, size_t piece) {
  auto at = std::make_shared<size_t>(0);
  return [text, piece, at](char* buffer, size_t size) {
    size_t given = std::min({piece, size, text.size() - *at});
    std::memcpy(buffer, text.data() + *at, given);
    *at += given;
    return given;
  };
}

// Whole numbers are read where they stand when the buffer holds them whole,
// character by character otherwise: both give what a general parser gives,
// and refuse what it refuses.
TEST(JsonRead, ReadsNumbersAsAGeneralParserDoes) {
  const char* numbers[] = {"0", "-0", "7", "-7", "255", "-32768", "9223372036854775807", "-9223372036854775808",
                           "18446744073709551615", "18446744073709551616", "-9223372036854775809", "1.5", "-0.25",
                           "1e3", "2E-2", "0.0", "100000000000000000000000"};
  for (const char* number : numbers) {
    SCOPED_TRACE(number);
    const std::string text = std::string("{\"n\": ") + number + ", \"m\": [" + number + "," + number + "]}";
    const TextForm expected = TextForm::parse(text);
    JsonRead whole = read_json(text);
    ASSERT_FALSE(whole.failed) << whole.fault.what;
    EXPECT_EQ(whole.form.dump(), expected.dump());
    EXPECT_EQ(whole.form["n"].type(), expected["n"].type());
    for (size_t piece : {1, 2, 3}) {
      JsonRead pieces = read_json_pieces(in_pieces(text, piece), {});
      ASSERT_FALSE(pieces.failed) << pieces.fault.what;
      EXPECT_EQ(pieces.form.dump(), expected.dump());
      EXPECT_EQ(pieces.form["m"][1].type(), expected["m"][1].type());
    }
  }
  const char* faults[] = {"05", "-", "-x", "1.", "1e", "+1", "00", "-01"};
  for (const char* number : faults) {
    SCOPED_TRACE(number);
    const std::string text = std::string("{\"n\": ") + number + "}";
    EXPECT_TRUE(read_json(text).failed);
    EXPECT_TRUE(read_json_pieces(in_pieces(text, 2), {}).failed);
  }
}

// The reader builds each list and object at its close: it gives the form a
// general parser gives, whatever the nesting, siblings of one depth alike or
// not, and lists too long to gather twice.
TEST(JsonRead, BuildsTheFormAGeneralParserBuilds) {
  std::string long_list = "[";
  for (int i = 0; i < 5000; ++i) long_list += (i > 0 ? ", " : "") + std::to_string(i % 7 - 3);
  long_list += "]";
  const std::string texts[] = {
      "{}",
      "{\"a\": [], \"b\": {}, \"c\": [[]], \"d\": [{}, {\"e\": null}]}",
      "{\"z\": 1, \"a\": [true, false, 2.5, -4, \"x\"], \"m\": {\"q\": [1, [2, [3]]], \"p\": \"y\"}}",
      "{\"rows\": [[1, 2], [3], {\"k\": [4, 5, 6]}, [], [7, 8, 9, 10]], \"after\": [[11], [12, 13]]}",
      "{\"long\": " + long_list + ", \"then\": [" + long_list + ", [1], " + long_list + "], \"short\": [1, 2]}",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 80));
    JsonRead read = read_json(text);
    ASSERT_FALSE(read.failed) << read.fault.what;
    EXPECT_EQ(read.form, TextForm::parse(text));
    EXPECT_EQ(read.form.dump(), TextForm::parse(text).dump());  // the members' order too
  }
}

TEST(JsonRead, HandsTheStreamedListsElementsToTheSinkAsEachIsWhole) {
  const std::string text =
      "{\"v\": 2, \"boards\": [{\"a\": [1, {\"b\": 2}]}, [3, [4]], {\"c\": {}}, 5, {\"d\": [6]}], \"after\": [7]}";
  const TextForm whole = TextForm::parse(text);
  JsonReadOptions options;
  options.streamed_list = "boards";
  std::vector<size_t> taken;
  options.sink = [&](const TextForm& root, size_t index, TextForm& element) {
    EXPECT_EQ(root["v"], 2);
    EXPECT_FALSE(root.contains("boards"));
    EXPECT_EQ(element, whole["boards"][index]) << index;
    if (index % 2 == 1) return false;
    taken.push_back(index);
    return true;
  };
  JsonRead read = read_json(text, options);
  ASSERT_FALSE(read.failed) << read.fault.what;
  EXPECT_EQ(taken, (std::vector<size_t>{0, 2, 4}));
  // The elements the sink left stay in the list, in their order.
  EXPECT_EQ(read.form["boards"], TextForm::parse("[[3, [4]], 5]"));
  EXPECT_EQ(read.form["after"], whole["after"]);
}

}  // namespace
