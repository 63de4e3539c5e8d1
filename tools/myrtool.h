#pragma once
// What myrtool's commands share: reading a file into the library's world
// and saying what went wrong.
#include <string>
#include <vector>

#include "world/board_store.h"
#include "world_check.h"

// Writes "myrtool: " and the message as one line to standard error; 1.
int fail(const std::string& message);

// What loading does with a file that check finds faults in but that can
// still be read: mend it as the editor does, or refuse it (for a command
// that would take what mending loses for an author's change).
enum class DamagedFile : uint8_t { kMend, kRefuse };

// Loads the file into the library's world: a world file whole, a board
// file as board 0 of a blank world. False with `error` set when it cannot.
// `mended`, when given, receives the boards that were mended as they were
// read.
bool load_file(const std::string& path, FileKind kind, std::string& error,
               std::vector<MendedBoard>* mended = nullptr, DamagedFile damaged = DamagedFile::kMend);
// Saves the library's world to the file, in its kind. False, with the
// reason in `error`, when it was not written.
bool save_file(const std::string& path, FileKind kind, std::string& error);
