#pragma once
// Names of files as the panels take them: the letter case names are
// compared in, and the refusal of a name that reaches outside the folder.
// The help data and the panels' file operations both use them, so they
// stand below both.
#include <string>
#include <string_view>

// The text with a..z turned into A..Z; every other character unchanged.
std::string upper_case(std::string_view text);

// True when the name would reach outside the current folder ("/", ".."):
// the error box has then said so, as it does for any file that cannot be
// opened. Every place a typed name is opened asks this first.
bool refuse_name_outside_folder(std::string_view name);
