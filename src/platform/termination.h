#pragma once
// Requests to end the program from outside (SIGTERM, SIGHUP, the terminal
// going away). The backend sees them in the main flow of control, runs the
// hooks registered here (the editor may save a rescue copy of the world)
// and then restores the terminal and ends the program.
#include <functional>
#include <string_view>

// Registers a hook; hooks run in order of registration, each at most once.
void add_termination_hook(std::function<void(int signal)> hook);
// Runs every hook once, for the signal that asked the program to end.
void run_termination_hooks(int signal);
void clear_termination_hooks();

// Writes the line and a line end on standard error without ever waiting
// long: a terminal that stopped reading loses the line rather than keeping
// the program from ending.
void tell_on_standard_error(std::string_view line);
