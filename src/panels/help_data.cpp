#include "panels/help_data.h"

#include <algorithm>

#include "panels/file_names.h"
#include "platform/files.h"
#include "platform/program_data.h"
#include "platform/video.h"
#include "view/error_box.h"
#include "view/sidebar_colours.h"
#include "view/text_panel.h"
#include "world/byte_order.h"

DataFileIndex data_index;
std::string data_file_name;

namespace {

constexpr int kNamesOffset = 4;
constexpr int kOffsetsOffset = kNamesOffset + kMaxDataEntries * (kDataEntryNameLength + 1);
static_assert(kOffsetsOffset + kMaxDataEntries * 4 == kDataIndexSize);
constexpr int kMaxLineLength = 58;
constexpr std::string_view kEndOfText = "@";

int16_t read_int16(const uint8_t* bytes) { return static_cast<int16_t>(bytes[0] | bytes[1] << 8); }

int32_t read_int32(const uint8_t* bytes) {
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                              static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

void put_int16(std::vector<uint8_t>& out, size_t at, int16_t value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void put_int32(std::vector<uint8_t>& out, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

// Reads the index at the first load, and again while the file lists no
// entries; a missing or unreadable file leaves it unusable for the run.
void read_data_index() {
  if (data_index.entry_count != 0) return;
  ByteFile file;
  uint8_t bytes[kDataIndexSize];
  if (open_program_data(file, data_file_name) && file_read_block(file, bytes, kDataIndexSize)) {
    data_index = decode_data_index(bytes, file_size(file));
  } else {
    data_index.entry_count = -1;
  }
  file_close(file);
  // No data file is no failure (the texts then come from plain files); one
  // that is there but refused, such as a pipe, is shown.
  if (io_result == kIoAccessDenied) {
    report_io_error();
  } else {
    take_io_result();
  }
}

// The entry of that upper-case name whose text can be read, or -1.
int find_data_entry(std::string_view name) {
  for (int i = 0; i < data_index.entry_count; ++i) {
    if (data_index.entry_offsets[i] >= 0 && upper_case(data_index.entry_names[i]) == name) return i;
  }
  return -1;
}

// Appends the entry's lines up to and including its at-sign line, which
// stays as an empty last line. A file that ends first adds no partial line.
void load_data_entry(TextPanel& panel, int entry) {
  ByteFile file;
  if (open_program_data(file, data_file_name) && file_seek(file, static_cast<uint32_t>(data_index.entry_offsets[entry]))) {
    uint8_t length = 0;
    uint8_t text[255];
    while (file_read(file, &length, 1) == 1 && file_read(file, text, length) == length) {
      std::string_view line(reinterpret_cast<const char*>(text), length);
      if (line == kEndOfText) {
        panel_add_line(panel, "");
        break;
      }
      panel_add_line(panel, line.substr(0, kMaxLineLength));
    }
  }
  file_close(file);
  take_io_result();
}

// Appends the lines of a disk text file; one that cannot be opened adds none.
void load_disk_file(TextPanel& panel, std::string_view name) {
  TextFile text;
  if (text_open_read(text, name)) {
    std::string line;
    // One character more than a line holds tells a long line from a full one.
    while (text_read_line(text, line, kMaxLineLength + 1)) {
      ++panel.file_lines;
      if (line.size() > static_cast<size_t>(kMaxLineLength)) {
        ++panel.lines_shortened;
        line.resize(kMaxLineLength);
      }
      panel_add_line(panel, line);
    }
  }
  text_close(text);
  take_io_result();
}

void report_file_not_found() {
  screen_write(63, 4, kYellowOnBlue, "File not found!");
  error_beep();
}

// True when the file opens; otherwise the author is told why not: a missing
// file in the sidebar, any other failure (a pipe, a folder) in the error box.
bool disk_file_opens(std::string_view name) {
  ByteFile file;
  if (file_open_read(file, name)) {
    file_close(file);
    return true;
  }
  if (io_result == kIoFileNotFound) {
    take_io_result();
    report_file_not_found();
  } else {
    report_io_error();
  }
  return false;
}

}  // namespace

void data_index_reset() {
  data_file_name.clear();
  data_index = DataFileIndex{};
}

DataFileIndex decode_data_index(const uint8_t* bytes, uint32_t file_size) {
  DataFileIndex index;
  int16_t count = read_int16(bytes + 2);
  if (read_int16(bytes) != kDataFileMark || count < 0) {
    index.entry_count = -1;
    return index;
  }
  index.entry_count = std::min<int16_t>(count, kMaxDataEntries);
  for (int i = 0; i < index.entry_count; ++i) {
    const uint8_t* name = bytes + kNamesOffset + i * (kDataEntryNameLength + 1);
    int length = std::min<int>(name[0], kDataEntryNameLength);
    index.entry_names[i].assign(reinterpret_cast<const char*>(name + 1), length);
    int32_t offset = read_int32(bytes + kOffsetsOffset + i * 4);
    bool inside = offset >= kDataIndexSize && static_cast<uint32_t>(offset) < file_size;
    index.entry_offsets[i] = inside ? offset : -1;
  }
  return index;
}

std::vector<uint8_t> encode_data_file(const std::vector<DataEntry>& entries) {
  int count = std::min<int>(static_cast<int>(entries.size()), kMaxDataEntries);
  std::vector<uint8_t> out(kDataIndexSize, 0);
  put_int16(out, 0, kDataFileMark);
  put_int16(out, 2, static_cast<int16_t>(count));
  for (int i = 0; i < count; ++i) {
    std::string_view name = std::string_view(entries[i].name).substr(0, kDataEntryNameLength);
    size_t at = kNamesOffset + i * (kDataEntryNameLength + 1);
    out[at] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), out.begin() + static_cast<long>(at) + 1);
    put_int32(out, kOffsetsOffset + i * 4, static_cast<int32_t>(out.size()));
    for (const std::string& line : entries[i].lines) {
      std::string_view kept = std::string_view(line).substr(0, kMaxLineLength);
      out.push_back(static_cast<uint8_t>(kept.size()));
      out.insert(out.end(), kept.begin(), kept.end());
    }
    out.push_back(1);
    out.push_back('@');
  }
  return out;
}

void panel_load(TextPanel& panel, std::string_view name, MissingText missing) {
  std::string wanted(name.substr(0, kMaxLoadNameLength));
  if (wanted.find('.') == std::string::npos) wanted += ".HLP";
  bool disk_only = !wanted.empty() && wanted.front() == '*';
  if (disk_only) wanted.erase(0, 1);
  panel_reset(panel);
  panel.file_name = upper_case(wanted).substr(0, 50);
  read_data_index();
  int entry = disk_only ? -1 : find_data_entry(panel.file_name);
  if (entry >= 0) {
    load_data_entry(panel, entry);
  } else if (refuse_name_outside_folder(wanted)) {
    return;
  } else if (missing == MissingText::kQuiet || disk_file_opens(wanted)) {
    load_disk_file(panel, wanted);
  }
}
