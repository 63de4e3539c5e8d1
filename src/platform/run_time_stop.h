#pragma once
// Run-time stops: the program cannot go on (memory exhausted, a board too
// large to store, a block operation on an empty block). The terminal is
// restored, the message is written and the program ends with the number.
#include <functional>
#include <source_location>
#include <string>

constexpr int kRunTimeOutOfMemory = 203;
constexpr int kRunTimeEmptyBlock = 204;

// Writes "Runtime error N at LOCATION." and exits with N.
[[noreturn]] void run_time_stop(int number,
                                std::source_location where = std::source_location::current());

// Hooks run, in order of registration, before the message is written: the
// platform restores the terminal, the editor may rescue the world.
void add_run_time_stop_hook(std::function<void(int number)> hook);
void clear_run_time_stop_hooks();

// The text written for a stop, without the line end.
std::string run_time_stop_message(int number, const std::source_location& where);
