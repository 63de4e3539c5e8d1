#pragma once
// Checks the bytes of a world or board file without loading it, and says
// what is wrong with the byte offset where it was found.
#include <cstdint>
#include <string>
#include <vector>

enum class FileKind : uint8_t { kWorld, kBoard, kUnknown };

// The kind named by the file's extension, in any letter case.
FileKind file_kind_of(const std::string& path);

struct CheckProblem {
  uint32_t offset = 0;   // byte offset in the file
  std::string what;
  bool fatal = false;    // the file cannot be loaded at all
};

struct CheckResult {
  std::vector<CheckProblem> problems;
  std::vector<std::string> notes;  // repairs the loader makes, not faults
  std::vector<std::string> warnings;  // odd but harmless: kept as stored
  bool loadable() const;
};

// Checks a world file's bytes: first block, board count, every board entry
// and the boards themselves, the header's current board, bytes left over.
CheckResult check_world_bytes(const std::vector<uint8_t>& bytes);
// The fault that keeps a world file of `file_size` bytes from loading at
// all, if any, as check_world_bytes finds it, from the file's first bytes
// (its first block, or all of a shorter file). Only the first block can hold
// such a fault: what follows it a load mends.
CheckResult check_world_loadable(const std::vector<uint8_t>& first_bytes, size_t file_size);
// Checks a board transfer file's bytes: one entry, then nothing.
CheckResult check_board_bytes(const std::vector<uint8_t>& bytes);

// The warnings about how the loaded world's boards connect (exits and
// passages to no board, one-way exits, boards nothing leads to), one line
// each. They never make a world unsound.
std::vector<std::string> world_structure_warnings();
