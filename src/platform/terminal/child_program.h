#pragma once
// Another program run in the editor's terminal, while the editor waits.
#include <string>

#include "platform/backend.h"

// Runs `command` under /bin/sh -c in the foreground of the terminal and
// waits for it to end. Ctrl-C and Ctrl-\ belong to that program meanwhile;
// a termination request to the editor (the window closed) ends the wait at
// once, passing a hang-up on to the program, so the editor can rescue the
// world. The caller hands the terminal over around it.
ProgramEnd run_shell_command(const std::string& command);
