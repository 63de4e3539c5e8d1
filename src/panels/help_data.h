#pragma once
// The help data file: many help texts packed into one file behind a small
// index, and loading a named text into a panel from it or from disk.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "view/text_panel.h"

constexpr int kDataIndexSize = 412;
constexpr int kMaxDataEntries = 24;
constexpr int kDataEntryNameLength = 12;
constexpr int16_t kDataFileMark = -2;
constexpr int kMaxLoadNameLength = 128;

// The index of the data file, read at the first load and kept for the run.
struct DataFileIndex {
  // 0: not read yet; -1: no usable data file; above 0: the entries held.
  int16_t entry_count = 0;
  std::array<std::string, kMaxDataEntries> entry_names;  // as stored
  // Byte offsets of the texts; -1 marks an entry whose offset lies outside
  // the file, which is never read.
  std::array<int32_t, kMaxDataEntries> entry_offsets{};
};
extern DataFileIndex data_index;

// The name of the help data file; "MYR.DAT" after start-up.
extern std::string data_file_name;

// Empties the data file name and marks the index as not read.
void data_index_reset();

// Reads the index from the first 412 bytes of a file of `file_size` bytes.
// A wrong mark or a negative count gives an unusable index (-1); a count
// above 24 keeps the 24 entries there is room for; an entry pointing outside
// the file is kept but marked unreadable.
DataFileIndex decode_data_index(const uint8_t* bytes, uint32_t file_size);

// One help text to pack: its entry name and its lines.
struct DataEntry {
  std::string name;
  std::vector<std::string> lines;
};
// The bytes of a data file holding the entries (at most 24), each text
// ending with its at-sign line: the inverse of the loader.
std::vector<uint8_t> encode_data_file(const std::vector<DataEntry>& entries);

// Replaces the panel's contents with the named text: from the data file
// unless the name begins with "*", else (or when the data file lacks it)
// from disk. A name without a "." gets ".HLP". A text found nowhere leaves
// the panel empty, and with MissingText::kReport shows "File not found!"
// and beeps.
void panel_load(TextPanel& panel, std::string_view name, MissingText missing);
