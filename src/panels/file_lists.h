#pragma once
// Choosing an existing file from a list of the current directory, the
// existence test, loading and saving on screen, and the world editor's save
// and load prompts.
#include <string>
#include <string_view>

#include "world/text_field.h"
#include "world/world_files.h"

// True when the named file can be opened for reading (closed again at once).
bool file_exists(std::string_view name);

// A file chosen from a list: its name without the extension, and the
// extension in the letter case it is stored in, so that the very file
// chosen is the one opened even beside one whose name differs only in case.
struct ChosenFile {
  std::string name;       // empty for "Exit" or Esc
  std::string extension;
};

// Lists the current directory's files with the extension (without it) and a
// last line "Exit", starting on the remembered line. Only names that can be
// opened as listed are shown (a name longer than a list item is left out).
// Returns the chosen file, or an empty name for "Exit" or Esc
// (panel_cancelled tells Esc apart). The remembered line changes only when a
// file is chosen.
ChosenFile choose_file(std::string_view title, std::string_view extension, int& remembered_position);

// Loads the world in name + extension the way the author sees it:
// "Loading....." with its progress on the sidebar, then the error box or the
// reason the file was refused (the box naming `shown` when given). What
// load_world returned.
FileResult load_world_on_screen(std::string_view name, std::string_view extension, std::string_view shown = {});
// Saves the world to name + extension with "Saving..." on the sidebar and
// the error box when it failed. What save_world returned.
FileResult save_world_on_screen(std::string_view name, std::string_view extension);

// Asks for the name to save the world under (starting from file_name) and
// saves it as name + ".MYR". A name entered becomes the file name and the
// world's name. True only when the world was written; input.key is Escape
// when the prompt was cancelled.
bool prompt_save_world(std::string_view title, TextField<50>& file_name);

// Lets the user choose a world file and loads it; true when one was loaded.
// A failed load leaves a blank world and beeps.
bool prompt_load_world();
// Loads the world in name + extension as a choice from the list does,
// without the list's dissolve; false with a blank world and the beep when
// it could not be loaded.
bool load_world_or_blank(std::string_view name, std::string_view extension);

// What opening the world named at start came to: loaded, or the one line
// that says why not, naming the file ("GONE.MYR: No such file or directory
// (Error # 2)"), to be told again once the editor has ended.
struct OpenedWorld {
  bool loaded = false;
  std::string failure;
};
// Opens the world a path names, as given on the command line: a path with
// a folder changes into that folder first, so that the world's board and
// text files are found beside it; the name may carry ".MYR" in any letter
// case or none. Not loaded as load_world_or_blank, also when the folder
// cannot be entered; the error box names the file and says why.
OpenedWorld open_world_path(std::string_view path);
