#pragma once
// The rescue copy: when the editor is ended from outside (the terminal
// closed, SIGTERM) or by a run-time stop while the world has unsaved
// changes, the world is written to a new file RESCUE1.MYR, RESCUE2.MYR, ...
// in the current directory, so the L list offers it at the next start; an
// open text file with unsaved changes goes beside it as RESCUEn.TXT. Each
// is written under a hidden name and flushed before it gets its own, so a
// half-written rescue file never exists.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr int kMostRescueFiles = 99;  // RESCUE99 is the longest 8-letter name
constexpr std::string_view kRescueTextExtension = ".TXT";

// What there is to rescue, as the layers above see it at that moment.
struct RescueWork {
  bool world = false;              // the world has unsaved changes
  std::vector<std::string> text;   // an open text's unsaved lines; empty: none
};

struct RescueResult {
  bool written = false;      // the world was written (or there was none to write)
  std::string file_name;     // the world's file, e.g. "RESCUE1.MYR"
  int partial_board = -1;    // a board too large to store, saved as last stored
  uint16_t error = 0;        // the file error that stopped the world's rescue
  bool text_written = false;
  std::string text_file_name;  // the text's file, e.g. "RESCUE1.TXT"; empty: no text
  uint16_t text_error = 0;
  uint16_t moved_error = 0;  // why a file went to a fallback folder; 0: all beside the world
  std::string message;       // the one line told to the author, naming every file
};

// The name of rescue file k, 1..99, with the world's extension or another.
std::string rescue_file_name(int k, std::string_view extension = ".MYR");

// Writes the world in memory to the first rescue name that no file has, in
// any letter case; an existing file is never replaced. What the current
// folder cannot take (it was deleted, or its disk is full) is written to the
// home folder, else to the temporary folder, and named there with its path. The open board is
// written as it stands, unless it is too large to store (its last stored copy
// is written instead and named in the result) or it is already closed into
// the store. Leaves the world as it was and touches nothing on the screen.
RescueResult rescue_world();
// Rescues what `work` holds: the world (as rescue_world does) and the text,
// both under the same number where both names are free.
RescueResult rescue_work(const RescueWork& work);

// Registers the rescue with the termination requests and the run-time stops:
// when `gather` finds something to rescue, the terminal is given back, the
// work is rescued and the result is told on standard error in one line.
void install_rescue_hooks(std::function<RescueWork()> gather);
// The same for a world alone, rescued when `needs_rescue` says so.
void install_rescue_hooks(std::function<bool()> needs_rescue);
