#pragma once
// The world's text form on the command line:
//   myrtool export WORLD.MYR [-o WORLD.json]   the world as JSON
//   myrtool import WORLD.json -o WORLD.MYR     the JSON as a world file again
//   myrtool diff A.MYR B.MYR                   what differs, as an author sees it
//   myrtool merge BASE OURS THEIRS -o OUT      two authors' changes together
#include <string>
#include <vector>

// Each takes the arguments after the command's name and returns the exit
// status (diff: 0 equal, 1 different, 2 trouble, as diff(1) does; merge:
// 0 merged, 1 merged with clashes, 2 trouble).
int run_export_command(const std::vector<std::string>& args);
int run_import_command(const std::vector<std::string>& args);
int run_diff_command(const std::vector<std::string>& args);
int run_merge_command(const std::vector<std::string>& args);
