/*
 * Turns a table of commands into the usage text, the help of one command and the dispatch.
 * run_tool_command settles the empty, help and version cases first, then looks the first argument
 * up by name and hands the others to that row's run function. Both help texts split a row's forms
 * through the same helper, so they show the same forms in the same order. The answers that need no
 * command return before start is called.
 */
#include "command_table.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

constexpr int kUsageStatus = 2;
constexpr size_t kSummaryColumn = 28;

// The forms of a command, one per line as the table writes them.
std::vector<std::string> forms_of(const ToolCommand& command) {
  std::vector<std::string> forms;
  std::string_view rest = command.forms;
  while (!rest.empty()) {
    // With no newline left find gives npos, which min turns into the length of the rest. "A\nB"
    // gives end 1, so "A" is kept and "B" stays for the next round.
    size_t end = std::min(rest.find('\n'), rest.size());
    forms.emplace_back(rest.substr(0, end));
    // Skips the newline too; after the last form there is none, and min keeps the step inside the
    // text.
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  // A command without arguments still gets one empty form, so it has a line for its summary.
  if (forms.empty()) forms.emplace_back();
  return forms;
}

// "  name form" lines with the summary beside the last one, or below it
// when the form leaves no room.
std::string command_lines(const ToolCommand& command) {
  std::string lines;
  std::vector<std::string> forms = forms_of(command);
  for (size_t i = 0; i < forms.size(); ++i) {
    std::string line = "  " + std::string(command.name) + (forms[i].empty() ? "" : " " + forms[i]);
    if (i + 1 == forms.size()) {
      // Two spaces must fit before the summary, so a line of up to 26 characters shares its row; "
      // info FILE" has 11 and is padded to 28.
      if (line.size() + 2 > kSummaryColumn) {
        lines += line + "\n";
        line.clear();
      }
      line.resize(kSummaryColumn, ' ');
      line += command.summary;
    }
    lines += line + "\n";
  }
  return lines;
}

bool is_help(std::string_view argument) { return argument == "--help" || argument == "-h"; }

const ToolCommand* find_command(std::span<const ToolCommand> commands, std::string_view name) {
  for (const ToolCommand& command : commands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

}  // namespace

std::string tool_usage(std::span<const ToolCommand> commands) {
  std::string text =
      "usage: myrtool COMMAND ARGUMENTS...\n"
      "Looks into, copies, checks and converts world (.MYR) and board (.BRD) files,\n"
      "through the same code the editor uses.\n"
      "\n"
      "Commands:\n";
  for (const ToolCommand& command : commands) text += command_lines(command);
  text +=
      "\n"
      "  COMMAND --help            that command's help\n"
      "  --help, --version         this help; the version\n";
  return text;
}

std::string command_help(const ToolCommand& command) {
  std::string text;
  for (const std::string& form : forms_of(command)) {
    text += "usage: myrtool " + std::string(command.name) + (form.empty() ? "" : " " + form) + "\n";
  }
  text += std::string(command.summary) + "\n";
  if (command.details != nullptr) text += std::string("\n") + command.details;
  return text;
}

int run_tool_command(std::span<const ToolCommand> commands, const std::vector<std::string>& args, void (*start)()) {
  if (args.empty()) {
    std::fputs(tool_usage(commands).c_str(), stderr);
    return kUsageStatus;
  }
  if (is_help(args[0])) {
    std::fputs(tool_usage(commands).c_str(), stdout);
    return 0;
  }
  if (args[0] == "--version") {
    std::printf("myrtool %s\n", MYR_VERSION);
    return 0;
  }
  const ToolCommand* command = find_command(commands, args[0]);
  if (command == nullptr) {
    std::fprintf(stderr, "myrtool: unknown command '%s' (try 'myrtool --help')\n", args[0].c_str());
    return kUsageStatus;
  }
  // The search starts after the name, and a match wins over whatever else was given, so the
  // command does not run.
  if (std::any_of(args.begin() + 1, args.end(), is_help)) {
    std::fputs(command_help(*command).c_str(), stdout);
    return 0;
  }
  start();
  return command->run({args.begin() + 1, args.end()});
}
