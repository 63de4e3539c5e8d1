#include <cstdio>

#include "platform/terminal/terminal_backend.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
  // Raw keys and a full-screen display need a terminal on both sides; said
  // plainly rather than drawing escape codes into a file or a pipe.
  if (!terminal_available()) {
    std::fputs("myr: the editor runs in a terminal: standard input and output must be one\n", stderr);
    return 1;
  }
  install_terminal_backend();
  return run_program(argc, argv);
}
