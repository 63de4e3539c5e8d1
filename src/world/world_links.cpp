/*
 * Reduces board outlines to bare exit and passage numbers and checks those numbers for links that
 * would mislead a world author. link_warnings first floods the links from the title board and the
 * starting board, then goes through the boards by number, so that all warnings of one board stand
 * together. The results depend on the arguments alone, and an index into the links is the board's
 * number.
 */
#include "world/world_links.h"

#include <deque>

namespace {

std::string board_name(int n) { return "board " + std::to_string(n); }

// An exit from `from` on `side` to an existing board `to` is one-way when
// `to` does not lead back on the facing side. Nothing can lead back to the
// title board (an exit of 0 is none), so its exits are never one-way.
void check_exit(const std::vector<BoardLinks>& links, int from, int side, std::vector<LinkWarning>& out) {
  int to = links[from].exits[side];
  if (to == 0) return;
  // With 3 boards, 0 to 2 exist and an exit to 3 is already outside. The return has to come before
  // the facing exit is looked up, which would index past the end.
  if (to >= static_cast<int>(links.size())) {
    out.push_back({from, board_name(from) + ": the exit " + kExitSideNames[side] + " leads to " + board_name(to) +
                             ", which does not exist"});
    return;
  }
  // If board 1 leads east (side 3) to board 2, the facing side is 2, west: a west exit of 1 on
  // board 2 is a match, 0 leads nowhere, and another number is named in the warning.
  int back = links[to].exits[kOppositeSide[side]];
  if (from == 0 || back == from) return;
  std::string where = back == 0 ? "leads nowhere" : "leads to " + board_name(back);
  out.push_back({from, board_name(from) + ": the exit " + kExitSideNames[side] + " to " + board_name(to) +
                           " is one-way: the exit " + kExitSideNames[kOppositeSide[side]] + " of " + board_name(to) +
                           " " + where,
                 to});
}

void check_passages(const std::vector<BoardLinks>& links, int from, std::vector<LinkWarning>& out) {
  for (uint8_t to : links[from].passages) {
    // Unlike an exit, a passage to 0 is a real link to the title board, so 0 gets no special case.
    // Two passages to the same absent board give two warnings.
    if (to < links.size()) continue;
    out.push_back({from, board_name(from) + ": a passage leads to " + board_name(to) + ", which does not exist"});
  }
}

// Marks every board reachable from `start` by exits and passages.
void reach(const std::vector<BoardLinks>& links, int start, std::vector<bool>& reached) {
  std::deque<int> next{start};
  reached[start] = true;
  while (!next.empty()) {
    int from = next.front();
    next.pop_front();
    auto visit = [&](int to) {
      // A board is marked when it is queued, not when it is taken out, so loops of exits end and
      // no board is queued twice. Skipping 0 loses nothing for passages either, since
      // link_warnings floods from the title board first.
      if (to <= 0 || to >= static_cast<int>(links.size()) || reached[to]) return;
      reached[to] = true;
      next.push_back(to);
    };
    for (uint8_t to : links[from].exits) visit(to);
    for (uint8_t to : links[from].passages) visit(to);
  }
}

}  // namespace

BoardLinks links_of(const BoardOutline& outline) {
  BoardLinks links;
  BoardSettings settings = outline.settings;
  for (int side = 0; side < 4; ++side) links.exits[side] = settings.exit(side);
  for (const PassageOutline& passage : outline.passages) links.passages.push_back(passage.to);
  return links;
}

std::vector<BoardLinks> links_of(const std::vector<BoardOutline>& outlines) {
  std::vector<BoardLinks> links;
  links.reserve(outlines.size());
  for (const BoardOutline& outline : outlines) links.push_back(links_of(outline));
  return links;
}

std::vector<LinkWarning> link_warnings(const std::vector<BoardLinks>& links, int starting_board) {
  std::vector<LinkWarning> out;
  if (links.empty()) return out;
  std::vector<bool> reached(links.size(), false);
  reach(links, 0, reached);
  // Both floods mark the same vector, so a board counts as reached from either start. A starting
  // board outside the world is not followed, though the warning text still names it.
  if (starting_board > 0 && starting_board < static_cast<int>(links.size())) reach(links, starting_board, reached);
  for (int n = 0; n < static_cast<int>(links.size()); ++n) {
    for (int side = 0; side < 4; ++side) check_exit(links, n, side, out);
    check_passages(links, n, out);
    if (!reached[n]) {
      out.push_back({n, board_name(n) + " is unreachable: no exit or passage leads to it from the title board or " +
                            "the starting board (" + board_name(starting_board) + ")"});
    }
  }
  return out;
}
