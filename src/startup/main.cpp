#include "platform/terminal/terminal_backend.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
  install_terminal_backend();
  return run_program(argc, argv);
}
