#pragma once
// myrtool recover WORLD.MYR -o OUT.MYR: the world with the changes a
// stopped editor's journal holds, written to another file.
#include <string>
#include <vector>

// Takes the arguments after the command's name; 0 when a journal was
// applied and OUT written, 1 when there was none to apply, 2 on trouble.
int run_recover_command(const std::vector<std::string>& args);
