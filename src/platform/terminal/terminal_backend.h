#pragma once
// The terminal backend: the program's own terminal through termios.
#include "platform/backend.h"

// Creates the terminal backend and installs it as the program's backend.
Backend& install_terminal_backend();
