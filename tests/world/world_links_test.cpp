/*
 * Checks how exits and passages between boards are turned into warnings. Outlines of a built world
 * are reduced to links, and the links are judged from a starting board; the last test skips the
 * world and feeds hand-written links straight in. The tests that build a world share the global
 * board and store, so each builds its own first.
 */
#include "world/world_links.h"

#include <gtest/gtest.h>

#include "support/linked_world.h"
#include "world/board_store.h"

namespace {

// Puts the warning's board number before its text, so a warning filed under the wrong board fails
// even when its wording is right.
std::vector<std::string> texts(const std::vector<LinkWarning>& warnings) {
  std::vector<std::string> out;
  for (const LinkWarning& warning : warnings) out.push_back("[" + std::to_string(warning.board) + "] " + warning.text);
  return out;
}

TEST(WorldLinksTest, TheHandMadeWorldGetsExactlyItsWarnings) {
  ScreenTest test;
  make_linked_world();
  std::vector<std::string> expected = {
      "[2] board 2: the exit north to board 5 is one-way: the exit south of board 5 leads nowhere",
      "[3] board 3: a passage leads to board 9, which does not exist",
      "[6] board 6: the exit east leads to board 12, which does not exist",
      "[7] board 7 is unreachable: no exit or passage leads to it from the title board or the starting board "
      "(board 1)",
  };
  EXPECT_EQ(texts(link_warnings(links_of(world_outlines()), 1)), expected);
}

// The stored boards are read without opening them: the open board stays
// open with its unsaved state, and what it holds now is what counts.
TEST(WorldLinksTest, OutlinesReadTheStoreAndTheOpenBoardAsItStands) {
  ScreenTest test;
  make_linked_world();
  change_board(3);
  // Set on the open board alone, so the 7 expected below can only come from there, not from the
  // stored copy.
  board.settings.exit_south = 7;  // not yet stored
  int actors = board.actor_count;
  std::vector<BoardOutline> outlines = world_outlines();
  EXPECT_EQ(world_header.current_board, 3);
  EXPECT_EQ(board.actor_count, actors);
  EXPECT_EQ(outlines[3].settings.exit_south, 7);
  // Stops the test here on a wrong count, since the next lines index both passages.
  ASSERT_EQ(outlines[3].passages.size(), 2u);
  EXPECT_EQ(outlines[3].passages[0].to, 6);
  EXPECT_EQ(outlines[3].passages[1].x, 20);
  EXPECT_EQ(outlines[2].title, "Dock");
  EXPECT_EQ(outlines[2].settings.exit_north, 5);
  EXPECT_EQ(outlines[2].at(30, 12).element, kPlayer);
}

TEST(WorldLinksTest, OneWayAndReachabilityFollowTheRules) {
  struct Case {
    const char* name;
    std::vector<BoardLinks> links;
    int start;
    size_t warnings;
    const char* says;
  };
  auto exits = [](uint8_t n, uint8_t s, uint8_t w, uint8_t e) { return BoardLinks{{n, s, w, e}, {}}; };
  // In "back to another", 2's west exit and 3's east exit answer each other, so only 1's exit east
  // to 2 is left to warn about.
  const Case cases[] = {
      // Nothing can lead back to the title board, so its exits are never one-way.
      {"title board's exit", {exits(0, 0, 0, 1), exits(0, 0, 0, 0)}, 0, 0, ""},
      {"pairs", {exits(0, 0, 0, 0), exits(0, 0, 0, 2), exits(0, 0, 1, 0)}, 1, 0, ""},
      {"back to another", {exits(0, 0, 0, 0), exits(0, 0, 0, 2), exits(0, 0, 3, 0), exits(0, 0, 0, 2)}, 1, 1,
       "board 1: the exit east to board 2 is one-way: the exit west of board 2 leads to board 3"},
      {"reached from the title by passage", {BoardLinks{{}, {1}}, exits(0, 0, 0, 0)}, 0, 0, ""},
      {"unreached", {exits(0, 0, 0, 0), exits(0, 0, 0, 0)}, 0, 1, "board 1 is unreachable"},
      {"passage to a missing board", {BoardLinks{{}, {200}}}, 0, 1, "board 200, which does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<LinkWarning> warnings = link_warnings(c.links, c.start);
    // Guards warnings[0] below; a wrong count ends the whole test, leaving later cases unrun.
    ASSERT_EQ(warnings.size(), c.warnings);
    if (c.warnings > 0) {
      EXPECT_NE(warnings[0].text.find(c.says), std::string::npos) << warnings[0].text;
    }
  }
}

}  // namespace
