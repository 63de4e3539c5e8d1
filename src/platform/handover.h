#pragma once
// Handing the world to other programs: the author's player and text
// editor, run in the editor's terminal while the editor waits, with files
// of their own in a private folder.
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

// The setting of that name in the environment; empty when unset.
std::string environment_setting(const char* name);

// The text quoted for /bin/sh: one word whatever it holds.
std::string shell_quoted(std::string_view text);

// Runs `command` under /bin/sh -c with the terminal handed over (see
// Backend::hand_over) and returns how it ended.
ProgramEnd run_handing_over(const std::string& command);

// A new folder only this user may enter (mode 0700) in the temporary
// folder ($TMPDIR, else /tmp), its path; empty when none could be made.
std::string make_private_folder();
// Removes the folder made by make_private_folder and every file in it.
void remove_private_folder(const std::string& folder);

// The path of `name` in the current directory, from the root.
std::string full_path(std::string_view name);
