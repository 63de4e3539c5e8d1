#pragma once
// Finding things across every board of the world, and replacing the
// squares an element search found with the selected pattern.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a search looks for, told by the form of what was typed.
enum class FindKind : uint8_t {
  kElement,      // "lion", "yellow normal": elements whose catalog name starts so,
                 // in any case, in the colours a leading colour word names
  kObjectName,   // "@guard": objects whose program's first line names them so
  kProgramText,  // "\"the key": text anywhere in objects' and scrolls' programs
  kPassage,      // "to 7": passages leading to that board
};

struct FindQuery {
  FindKind kind = FindKind::kElement;
  std::string text;     // what to match, without its leading "@" or quote
  int destination = 0;  // for kPassage
  uint16_t colours = 0; // for kElement: bit c for each colour c named; 0: any colour
};
// Reads what was typed; false when it asks for nothing.
bool parse_find_query(std::string_view typed, FindQuery& query);

// One square that matched: its board and place, and what matched there as
// the list shows it ("Object @Guard").
struct FindMatch {
  int16_t board = 0;
  uint8_t col = 0, row = 0;
  std::string what;
  std::string brief;  // what, shorter, for a line too long ("LMa Transporter"); empty: none
};
// Every match on every board, board by board, row by row. The open board is
// searched as it stands; the others as stored. Changes nothing.
std::vector<FindMatch> find_in_world(const FindQuery& query);
// The list's line for a match: `Board 3 "Dock" 14,7 Object @Guard`, the
// title shortened when the line would not fit the list.
std::string find_line(const FindMatch& match);

// How a replacement went.
struct ReplaceTally {
  int replaced = 0;  // squares given the pattern
  int boards = 0;    // boards with a square replaced
  int left_out = 0;  // squares left as they were
};
// Gives every matched square the selected pattern and its colour, board by
// board, and comes back to the board open before. A square holding an actor
// takes only a pattern with an actor (keeping the parameters both elements
// have); the player, and squares past the board's limits, are left out.
ReplaceTally replace_matches(const std::vector<FindMatch>& matches);

// The F key: asks "Find:", lists the matches in a window, and goes to the
// one chosen; Enter on an empty prompt lists the last search again at the
// line left. In the list of an element search, R replaces them all.
void find_command();
