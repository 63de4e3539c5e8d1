#pragma once
// Run-time stops: the program cannot go on (memory exhausted, a board too
// large to store, a block operation on an empty block). The terminal is
// restored, the message is written and the program ends with the number.
#include <functional>
#include <string>

constexpr int kRunTimeOutOfMemory = 203;
constexpr int kRunTimeEmptyBlock = 204;

// Writes "Runtime error N at LOCATION." and exits with N. The location is
// the caller's source file and line.
[[noreturn]] void run_time_stop(int number, const char* file = __builtin_FILE(), int line = __builtin_LINE());

// Hooks run, in order of registration, before the message is written: the
// platform restores the terminal, the editor may rescue the world.
void add_run_time_stop_hook(std::function<void(int number)> hook);
void clear_run_time_stop_hooks();

// The text written for a stop, without the line end.
std::string run_time_stop_message(int number, const char* file, int line);
