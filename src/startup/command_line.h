#pragma once
// The program's arguments: myr [OPTIONS] [WORLD]. Read once, before the
// terminal is touched, so that --help, --version and a mistyped option are
// answered on plain standard streams.
#include <string>

// What the program does with its run.
enum class StartAction {
  kEdit,     // run the editor
  kHelp,     // print the usage text and end with 0
  kVersion,  // print the version and end with 0
  kRefuse,   // an argument was not understood: one line, and 2
};

// The answer to the video-mode question, when given ahead.
enum class VideoChoice { kAsk, kColour, kMono };

struct CommandLine {
  StartAction action = StartAction::kEdit;
  VideoChoice video_choice = VideoChoice::kAsk;
  bool no_snow = false;   // "/NOSNOW" in any letter case, or --nosnow
  std::string world;      // the world to open at start, as given; empty for none
  std::string refused;    // kRefuse: the one-line reason, without the program's name
};

// True when an argument is the no-snow switch, in any letter case.
bool is_no_snow_switch(const char* argument);

// Reads the arguments after the program name, in order. A later option
// overrides an earlier one of its kind; --help and --version win over the
// rest; the first argument not understood refuses the whole line.
CommandLine parse_command_line(int argc, char** argv);

// The text --help prints: the options, the settings read from the
// environment and the folders the help data is looked for in.
std::string usage_text();
// "myr " and the version, with its line end.
std::string version_text();

// Answers a line whose action is not kEdit on standard output (or, when
// refused, standard error) and returns the exit code.
int answer_command_line(const CommandLine& line);
