/*
 * Turns the argument list into a CommandLine value and prints the replies that need no editor.
 * Parsing matches arguments against the kOptions table and the usage text is built from the same
 * table, so a new row shows up in both. An argument that is refused ends the parsing at once,
 * while help and version are just recorded, so a bad argument further on still replaces them.
 * answer_command_line then turns the recorded action into output and an exit code.
 */
#include "startup/command_line.h"

#include <cctype>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "platform/program_data.h"

namespace {

// What an option sets.
enum class OptionEffect { kColour, kMono, kNoSnow, kHelp, kVersion };

struct Option {
  const char* short_name;  // "-c", or nullptr
  const char* long_name;   // "--colour"
  OptionEffect effect;
  const char* help;        // its line in the usage text
};

constexpr Option kOptions[] = {
    /* colour  */ {.short_name = "-c", .long_name = "--colour", .effect = OptionEffect::kColour,
                   .help = "colour display; the video-mode question is not asked"},
    /* mono    */ {.short_name = "-m", .long_name = "--mono", .effect = OptionEffect::kMono,
                   .help = "monochrome display; the video-mode question is not asked"},
    /* nosnow  */ {.short_name = nullptr, .long_name = "--nosnow", .effect = OptionEffect::kNoSnow,
                   .help = "the same as /NOSNOW (in any letter case)"},
    /* help    */ {.short_name = "-h", .long_name = "--help", .effect = OptionEffect::kHelp,
                   .help = "print this help and end"},
    /* version */ {.short_name = nullptr, .long_name = "--version", .effect = OptionEffect::kVersion,
                   .help = "print the version and end"},
};
constexpr int kOptionCount = static_cast<int>(std::size(kOptions));
// A new row means raising this count, and a new effect also needs its case in apply.
static_assert(kOptionCount == 5);

// The settings read from the environment, each with its line of help.
struct Setting {
  const char* name;
  const char* help;
};

// Help that runs over several lines carries its own indent of 18 spaces: the 2 and the 16 that
// usage_text puts before the first line.
constexpr Setting kSettings[] = {
    {"MYR_COLOR", "truecolor, 256, 16 or mono: the colours sent to the terminal"},
    {"MYR_PRINTER", "a file, or |command, that receives printed texts"},
    {"MYR_DATA", "the folder of the help data file MYR.DAT"},
    {"MYR_KEY_TRACE", "a file each key received is appended to, as its code"},
    {"MYR_SOUND", "off, bell, or wav:FILE to record the speaker"},
    {"MYR_MOUSE", "0 keeps the mouse out, 1 takes it whatever the terminal"},
    {"MYR_PLAYER", "the player F9 runs (a shell command): %f is the world file to\n"
                   "                  play, %b the board, %w the world's own file, %% a percent;\n"
                   "                  for example MYR_PLAYER='myplayer -b %b %f'"},
    {"VISUAL, EDITOR", "the text editor Ctrl-E opens a program or a text in"},
    {"MYR_ANIMATION", "off opens and closes windows without their animation"},
};

// Matches whole arguments, so "-cm" finds nothing and gives nullptr. The result points into
// kOptions and stays valid for the whole run.
const Option* find_option(std::string_view argument) {
  for (const Option& option : kOptions) {
    // The null test must come first, since comparing with a null short name would read through it.
    if ((option.short_name && argument == option.short_name) || argument == option.long_name) return &option;
  }
  return nullptr;
}

void apply(CommandLine& line, OptionEffect effect) {
  switch (effect) {
    case OptionEffect::kColour: line.video_choice = VideoChoice::kColour; break;
    case OptionEffect::kMono: line.video_choice = VideoChoice::kMono; break;
    case OptionEffect::kNoSnow: line.no_snow = true; break;
    case OptionEffect::kHelp: line.action = StartAction::kHelp; break;
    case OptionEffect::kVersion:
      // Help wins in either order: after --help this leaves the action alone, and a --help after
      // --version overwrites it.
      if (line.action != StartAction::kHelp) line.action = StartAction::kVersion;
      break;
  }
}

// A switch in the old form, "/" and letters only ("/FAST"), is passed over
// as it always was; anything else beginning with "/" is an absolute path.
bool is_old_switch(std::string_view argument) {
  // A lone "/" is no switch and goes on to be taken as the world.
  if (argument.size() < 2 || argument.front() != '/') return false;
  for (char c : argument.substr(1)) {
    // The cast matters for bytes above 127, which may be negative as char and are then outside
    // what isalpha accepts.
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The caller must return straight after this, or a later --help would overwrite the refusal.
void refuse(CommandLine& line, const std::string& reason) {
  line.action = StartAction::kRefuse;
  line.refused = reason + " (try 'myr --help')";
}

// Never shortens: text of the full width or more runs straight into what follows it.
std::string padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

}  // namespace

bool is_no_snow_switch(const char* argument) {
  std::string upper;
  for (const char* p = argument; *p; ++p) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*p))));
  return upper == "/NOSNOW";
}

CommandLine parse_command_line(int argc, char** argv) {
  CommandLine line;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    // After "--" no option is looked up, so "-- --mono" names a world called "--mono".
    const Option* option = options_ended ? nullptr : find_option(argument);
    if (option) {
      apply(line, option->effect);
    } else if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && is_no_snow_switch(argv[i])) {
      // Tested before is_old_switch, which would accept "/NOSNOW" too and drop it.
      line.no_snow = true;
    } else if (!options_ended && is_old_switch(argument)) {
      continue;
    } else if (!options_ended && argument.size() > 1 && argument.front() == '-') {
      // The size test above lets a lone "-" through as a world name.
      refuse(line, "unknown option '" + std::string(argument) + "'");
      return line;
    } else if (!line.world.empty()) {
      refuse(line, "one world at a time: '" + std::string(argument) + "' is one too many");
      return line;
    } else if (argument.empty()) {
      // An empty name is refused because an empty world stands for none given, which the test for
      // a second world relies on.
      refuse(line, "the world's name is empty");
      return line;
    } else {
      line.world = std::string(argument);
    }
  }
  return line;
}

std::string usage_text() {
  std::string text =
      "usage: myr [OPTIONS] [WORLD]\n"
      "Edits the world WORLD (NAME or NAME.MYR, in any letter case), or a blank\n"
      "world. A WORLD with a folder (~/worlds/HARBOR.MYR) changes into that folder\n"
      "first: board files and text files are read and written beside the world.\n"
      "\n"
      "Options:\n";
  for (const Option& option : kOptions) {
    // Four spaces take the place of "-c, " so that the long names line up.
    std::string names = option.short_name ? std::string(option.short_name) + ", " : "    ";
    text += "  " + padded(names + option.long_name, 16) + option.help + "\n";
  }
  text += "\nEnvironment:\n";
  for (const Setting& setting : kSettings) text += "  " + padded(setting.name, 16) + setting.help + "\n";
  text += "\nThe help data file MYR.DAT is looked for in the current folder, then in:\n";
  for (const std::string& folder : program_data_folders()) text += "  " + folder + "\n";
  text += "(MYR_DATA, when set, is looked in instead of the folders beside the program.)\n";
  return text;
}

std::string version_text() { return std::string("myr ") + MYR_VERSION + "\n"; }

int answer_command_line(const CommandLine& line) {
  switch (line.action) {
    case StartAction::kHelp: std::fputs(usage_text().c_str(), stdout); return 0;
    case StartAction::kVersion: std::fputs(version_text().c_str(), stdout); return 0;
    // The reason is passed as an argument, not as the format, because it quotes user text that may
    // hold a "%".
    case StartAction::kRefuse: std::fprintf(stderr, "myr: %s\n", line.refused.c_str()); return 2;
    case StartAction::kEdit: break;
  }
  return 0;
}
