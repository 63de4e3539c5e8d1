#pragma once
// The program's own data files (the help data file): looked for in the
// current directory first, where an author may keep their own, then in the
// program's data directory.
#include <string>
#include <string_view>

#include "platform/files.h"

// The data directory: MYR_DATA when set; else the executable's directory
// when it holds the file (a build tree); else the installed share/myr.
std::string program_data_directory(std::string_view name);

// Opens the named data file for reading from the current directory or else
// from the data directory. False, with io_result set, when neither has it,
// or when the current directory's file is there but cannot be opened.
bool open_program_data(ByteFile& file, std::string_view name);
