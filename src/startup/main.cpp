#include <cstdio>

#include "platform/terminal/terminal_backend.h"
#include "startup/command_line.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
  // Help, the version and a mistyped option are answered before the
  // terminal is looked at, so they work in a pipe or a script too.
  CommandLine line = parse_command_line(argc, argv);
  if (line.action != StartAction::kEdit) return answer_command_line(line);
  // Raw keys and a full-screen display need a terminal on both sides; said
  // plainly rather than drawing escape codes into a file or a pipe.
  if (!terminal_available()) {
    std::fputs("myr: the editor runs in a terminal: standard input and output must be one\n", stderr);
    return 1;
  }
  install_terminal_backend();
  return run_program(line);
}
