#pragma once
// myrtool's commands as a table: one row per command names it, gives its
// arguments and a line of help, and the function that runs it. The usage
// text, `myrtool COMMAND --help` and the dispatch are all read from the
// table, so a new command is one new row.
#include <span>
#include <string>
#include <vector>

struct ToolCommand {
  const char* name;     // "info"
  const char* forms;    // its arguments, one form per line: "FILE"
  const char* summary;  // what it does, in one line
  const char* details;  // what `myrtool NAME --help` adds below, or nullptr
  // Runs it on the arguments after its name; returns the exit status.
  int (*run)(const std::vector<std::string>& args);
};

// The usage text: every command's forms with its line of help, and the
// options of myrtool itself.
std::string tool_usage(std::span<const ToolCommand> commands);
// The help of one command: its forms, its line of help and its details.
std::string command_help(const ToolCommand& command);

// Runs the command the arguments name. With no arguments the usage goes to
// standard error (2); --help and --version answer on standard output (0);
// COMMAND --help (or -h) anywhere after the name shows that command's help
// (0); an unknown command is named on one line (2). `start` runs once,
// before the command itself.
int run_tool_command(std::span<const ToolCommand> commands, const std::vector<std::string>& args, void (*start)());
