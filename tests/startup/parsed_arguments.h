#pragma once
// The command line as the shell passes it, read by the program's own
// argument handling.
#include <string>
#include <vector>

#include "startup/command_line.h"

inline CommandLine parsed(const std::vector<std::string>& arguments) {
  std::vector<char*> argv = {const_cast<char*>("myr")};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  return parse_command_line(static_cast<int>(argv.size()), argv.data());
}
