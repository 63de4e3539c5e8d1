#pragma once
// The program's own data files (the help data file): looked for in the
// current directory first, where an author may keep their own, then in the
// program's data folders.
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

// The folders looked in after the current directory, in order: MYR_DATA
// alone when it is set; otherwise the executable's own folder (a build
// tree), share/myr beside the executable's folder (an install, wherever its
// prefix was given or it was moved to since), then the prefix it was built
// for.
std::vector<std::string> program_data_folders();

// The first of those folders that holds the named file, or empty.
std::string program_data_directory(std::string_view name);

// Opens the named data file for reading from the current directory or else
// from the data folders. False, with io_result set, when none has it, or
// when the current directory's file is there but cannot be opened.
bool open_program_data(ByteFile& file, std::string_view name);
