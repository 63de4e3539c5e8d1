#pragma once
// The terminal backend: the program's own terminal through termios.
#include "platform/backend.h"

// True when standard input and output are both a terminal, as the editor
// needs them to be.
bool terminal_available();

// Creates the terminal backend and installs it as the program's backend.
Backend& install_terminal_backend();
