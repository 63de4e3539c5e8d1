#include "world_check.h"

#include <algorithm>
#include <cctype>

#include "world/board_store.h"
#include "world/byte_order.h"
#include "world/records.h"
#include "world/world_files.h"
#include "actor_square_check.h"
#include "world/world_links.h"

namespace {

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void problem(CheckResult& result, uint32_t offset, std::string what, bool fatal = false) {
  result.problems.push_back({offset, std::move(what), fatal});
}

// Links naming no actor load and save as stored, and nothing follows them;
// they are worth a word all the same, as a program that did follow them
// would find nothing there.
void warn_of_dangling_links(CheckResult& result, const std::string& name) {
  for (int i = 0; i <= board.actor_count; ++i) {
    for (int16_t link : {board.actors[i].link_a, board.actors[i].link_b}) {
      if (link >= -1 && link <= board.actor_count) continue;
      result.warnings.push_back(name + ": actor " + std::to_string(i) + " has a link to " + std::to_string(link) +
                                ", which names no actor (kept as stored)");
    }
  }
}

// Checks one entry at `pos` (size, then the board) and returns the offset
// after it. `last` applies the loader's last-board repair.
uint32_t check_entry(CheckResult& result, const std::vector<uint8_t>& bytes, uint32_t pos, int number,
                     bool last) {
  std::string name = "board " + std::to_string(number);
  uint32_t total = static_cast<uint32_t>(bytes.size());
  if (total - pos < 2) {
    problem(result, pos, "the file ends before the size of " + name);
    return total;
  }
  uint32_t size = get_u16(bytes.data() + pos);
  uint32_t left = total - pos - 2;
  if (last && size <= 51 && left > 51 && left <= 32767) {
    result.notes.push_back(name + ": stated size " + std::to_string(size) + " is taken as the " +
                           std::to_string(left) + " bytes that follow");
    size = left;
  }
  if (size > kMaxPackedBoardSize) problem(result, pos, name + ": size " + std::to_string(size) + " is above 65500");
  uint32_t have = std::min({size, left, static_cast<uint32_t>(kMaxPackedBoardSize)});
  if (left < size) problem(result, pos + 2 + left, name + ": the file ends inside the board");
  UnpackReport report = unpack_board_bytes(bytes.data() + pos + 2, have);
  if (!report.ok()) problem(result, pos + 2 + report.offset, name + ": " + report.problem);
  warn_of_dangling_links(result, name);
  warn_of_bare_actor_squares(result, name);
  return pos + 2 + std::min(size, left);
}

// Format numbers count down from the marker -1, one per format; a newer
// one keeps the first block's layout, its board count right after it.
constexpr int16_t kLowestFormatMarker = -255;

// Whether the first bytes can begin a world of any format: a board count
// without a marker, the marker with anything after it (a count out of range
// is then a damaged world), or a newer format's marker before a count a
// world can have. Anything else (a picture, a text) is some other file.
bool looks_like_a_world(const std::vector<uint8_t>& bytes, const FirstBlockInfo& info) {
  int16_t first = get_i16(bytes.data());
  if (first == kWorldFormatMarker) return true;
  if (first >= 0) return first <= kMaxBoardNumber;
  int16_t count = get_i16(bytes.data() + 2);
  return info.form == FirstBlock::kNewerFormat && first >= kLowestFormatMarker && count >= 0 &&
         count <= kMaxBoardNumber;
}

void check_trailing(CheckResult& result, const std::vector<uint8_t>& bytes, uint32_t end) {
  if (end < bytes.size()) {
    problem(result, end, std::to_string(bytes.size() - end) + " bytes follow the last board");
  }
}

}  // namespace

bool CheckResult::loadable() const {
  return std::none_of(problems.begin(), problems.end(), [](const CheckProblem& p) { return p.fatal; });
}

FileKind file_kind_of(const std::string& path) {
  std::string name = upper(path);
  auto ends_with = [&](const std::string& ext) {
    return name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
  };
  if (ends_with(kWorldExtension)) return FileKind::kWorld;
  if (ends_with(kBoardExtension)) return FileKind::kBoard;
  return FileKind::kUnknown;
}

namespace {

// Checks the first block of a world file of `file_size` bytes, from `bytes`
// (the file's first bytes, at least its first block when it has one), and
// gives its form in `info`. False, the fault in `result`, when the file
// cannot be loaded at all.
bool check_first_block(CheckResult& result, const std::vector<uint8_t>& bytes, size_t file_size,
                       FirstBlockInfo& info) {
  if (file_size < static_cast<size_t>(kWorldFirstBlockSize) || bytes.size() < static_cast<size_t>(kWorldFirstBlockSize)) {
    problem(result, static_cast<uint32_t>(file_size), "the file ends inside the 512-byte first block", true);
    return false;
  }
  info = read_first_block(bytes.data());
  if (!looks_like_a_world(bytes, info)) {
    problem(result, 0, "not a world file", true);
    return false;
  }
  if (info.form == FirstBlock::kNewerFormat) {
    problem(result, 0, "format marker " + std::to_string(info.last_board) + ": a newer format", true);
    return false;
  }
  uint32_t count_at = info.header_offset == kHeaderOffsetWithMarker ? 2 : 0;
  if (info.form == FirstBlock::kTooManyBoards) {
    problem(result, count_at, "last board " + std::to_string(info.last_board) + " is outside 0..255", true);
    return false;
  }
  return true;
}

}  // namespace

CheckResult check_world_bytes(const std::vector<uint8_t>& bytes) {
  CheckResult result;
  FirstBlockInfo info;
  if (!check_first_block(result, bytes, bytes.size(), info)) return result;
  if (info.form == FirstBlock::kWithoutMarker) result.notes.push_back("the file has no format marker");
  int current = get_i16(bytes.data() + info.header_offset + 13);
  if (current < 0 || current > info.last_board) {
    problem(result, static_cast<uint32_t>(info.header_offset + 13),
            "current board " + std::to_string(current) + " is not in the world; board 0 opens");
  }
  uint32_t pos = kWorldFirstBlockSize;
  for (int i = 0; i <= info.last_board; ++i) pos = check_entry(result, bytes, pos, i, i == info.last_board);
  check_trailing(result, bytes, pos);
  return result;
}

CheckResult check_world_loadable(const std::vector<uint8_t>& first_bytes, size_t file_size) {
  CheckResult result;
  FirstBlockInfo info;
  check_first_block(result, first_bytes, file_size, info);
  return result;
}

CheckResult check_board_bytes(const std::vector<uint8_t>& bytes) {
  CheckResult result;
  uint32_t end = check_entry(result, bytes, 0, 0, false);
  check_trailing(result, bytes, end);
  return result;
}

std::vector<std::string> world_structure_warnings() {
  std::vector<std::string> lines;
  for (const LinkWarning& warning : link_warnings(links_of(world_outlines()), world_header.current_board)) {
    lines.push_back(warning.text);
  }
  return lines;
}
