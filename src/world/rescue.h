#pragma once
// The rescue copy: when the editor is ended from outside (the terminal
// closed, SIGTERM) or by a run-time stop while the world has unsaved
// changes, the world is written to a new file RESCUE1.MYR, RESCUE2.MYR, ...
// in the current directory, so the L list offers it at the next start.
#include <functional>
#include <string>

constexpr int kMostRescueFiles = 99;  // RESCUE99 is the longest 8-letter name

struct RescueResult {
  bool written = false;
  std::string file_name;     // the file written, e.g. "RESCUE1.MYR"
  int partial_board = -1;    // a board too large to store, saved as last stored
  uint16_t error = 0;        // the file error that stopped the rescue
  std::string message;       // the one line told to the author
};

// The name of rescue file k, 1..99.
std::string rescue_file_name(int k);

// Writes the world in memory to the first rescue name that no file has, in
// any letter case; an existing file is never replaced. The open board is
// written as it stands, unless it is too large to store (its last stored copy
// is written instead and named in the result) or it is already closed into
// the store. Leaves the world as it was and touches nothing on the screen.
RescueResult rescue_world();

// Registers the rescue with the termination requests and the run-time stops:
// when `needs_rescue` says so, the terminal is given back, the world is
// rescued and the result is told on standard error in one line.
void install_rescue_hooks(std::function<bool()> needs_rescue);
