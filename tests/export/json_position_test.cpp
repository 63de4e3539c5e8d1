// Finding a value again in a JSON text, for fault messages.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
