// Sections: stored boards; the header; export; import.
#include "export/world_json.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "export/board_form.h"
#include "export/byte_text.h"
#include "export/json_layout.h"
#include "export/json_position.h"
#include "platform/run_time_stop.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"

namespace {

constexpr const char* kFormatName = "myr world";
// Version 1 wrote texts as byte numbers; 2 as the code page's characters.
constexpr int kFormatVersion = 2;
constexpr int kOldestVersion = 1;
// The range of int16_t, the type of the fields in kHeaderNumbers, so a number that passes this
// check survives the cast.
constexpr int64_t kInt16Low = -32768;
constexpr int64_t kInt16High = 32767;

// ---- stored boards -------------------------------------------------------------------

std::vector<uint8_t> stored_board(int16_t n) {
  // This has to be a copy: packs_to packs over the same block and then compares the result with
  // these bytes.
  std::vector<uint8_t> bytes(board_store.sizes[n]);
  block_load(board_store.blocks[n], bytes.data(), board_store.sizes[n]);
  return bytes;
}

// The old block is freed with its old size, so sizes[n] may change only after that. Callers keep
// `bytes` within 16 bits: the size comes from the store itself or was checked against
// kMaxPackedBoardSize.
void put_stored_board(int16_t n, const std::vector<uint8_t>& bytes) {
  MemBlock& block = board_store.blocks[n];
  block_free(block, board_store.sizes[n]);
  auto size = static_cast<uint16_t>(bytes.size());
  if (!block_alloc(block, size)) run_time_stop(kRunTimeOutOfMemory);
  board_store.sizes[n] = size;
  block_store(block, bytes.data(), size);
}

// Packs the open board as board n; true when that gives `stored` exactly.
// Board n's block holds `stored` afterwards either way.
bool packs_to(const std::vector<uint8_t>& stored, int16_t n) {
  // The size alone settles most boards, and a board too large to pack
  // (which would stop the program) never gets that far.
  if (packed_board_size() != stored.size()) return false;
  // pack_board packs into the slot current_board names. It is left at n here, and world_form puts
  // the real number back after its loop.
  world_header.current_board = n;
  pack_board();
  bool same = std::memcmp(board_store.blocks[n].data.get(), stored.data(), stored.size()) == 0;
  // Packing has just overwritten the block, so the original bytes must go back or the export would
  // alter the world in memory.
  if (!same) put_stored_board(n, stored);
  return same;
}

// ---- the header ---------------------------------------------------------------------

// The header's whole numbers, in the order they are written.
struct HeaderNumber {
  const char* key;
  int16_t WorldHeader::*field;
};
// header_form, read_header_form and the list of known keys in read_world_form all run over this
// table, so a new row is written, read and accepted without further changes.
constexpr HeaderNumber kHeaderNumbers[] = {
    {.key = "health", .field = &WorldHeader::health},
    {.key = "ammo", .field = &WorldHeader::ammo},
    {.key = "gems", .field = &WorldHeader::gems},
    {.key = "torches", .field = &WorldHeader::torches},
    {.key = "torch_ticks", .field = &WorldHeader::torch_ticks},
    {.key = "tally", .field = &WorldHeader::tally},
    {.key = "board_time", .field = &WorldHeader::board_time},
    {.key = "aux_word_1", .field = &WorldHeader::aux_word_1},
    {.key = "aux_word_2", .field = &WorldHeader::aux_word_2},
    {.key = "reserved_word", .field = &WorldHeader::reserved_word},
};

TextForm header_form() {
  const WorldHeader& h = world_header;
  TextForm form = TextForm::object();
  form["format"] = kFormatName;
  form["version"] = kFormatVersion;
  form["world_name"] = text_form_of(h.world_name);
  for (const HeaderNumber& number : kHeaderNumbers) form[number.key] = h.*number.field;
  form["keys"] = TextForm::array();
  for (uint8_t key : h.keys) form["keys"].push_back(key);
  // Slots keep their places; empty slots after the last used one are left out.
  TextForm& flags = form["flags"] = TextForm::array();
  // One past the last slot in use. With flags "A", "", "B" and the rest empty it ends at 3, so the
  // gap in the middle is kept and three entries are written.
  size_t used = 0;
  for (size_t i = 0; i < h.flags.size(); ++i) {
    flags.push_back(text_form_of(h.flags[i]));
    // A flag whose form is not a plain string counts as used whatever it holds.
    if (!flags.back().is_string() || !flags.back().get_ref<const std::string&>().empty()) used = i + 1;
  }
  flags.erase(flags.begin() + static_cast<std::ptrdiff_t>(used), flags.end());
  form["current_board"] = h.current_board;
  form["saved_game"] = h.saved_game;
  put_hex_bytes(form, "reserved_tail", h.reserved_tail.data(), h.reserved_tail.size());
  return form;
}

void read_header_form(const TextForm& form, WorldHeader& h, int last_board) {
  const std::string root;
  if (form_member(form, root, "format") != kFormatName) {
    form_fault(root, "format", std::string("\"format\" must be \"") + kFormatName + "\"");
  }
  form_whole(form, root, "version", kOldestVersion, kFormatVersion);
  read_text_form(form, root, "world_name", h.world_name);
  for (const HeaderNumber& number : kHeaderNumbers) {
    h.*number.field = static_cast<int16_t>(form_whole(form, root, number.key, kInt16Low, kInt16High));
  }
  const TextForm& keys = form_member(form, root, "keys");
  if (!keys.is_array() || keys.size() != h.keys.size()) {
    form_fault(root, "keys", "\"keys\" must be a list of 7 numbers");
  }
  for (size_t i = 0; i < keys.size(); ++i) h.keys[i] = static_cast<uint8_t>(form_whole_at(keys, "/keys", i, 0, 255));
  const TextForm& flags = form_member(form, root, "flags");
  if (!flags.is_array() || flags.size() > h.flags.size()) {
    form_fault(root, "flags", "\"flags\" must be a list of at most 10 flags");
  }
  for (size_t i = 0; i < h.flags.size(); ++i) {
    h.flags[i] = TextField<20>{};
    if (i < flags.size()) {
      read_text_field(flags[i], "/flags", std::to_string(i), h.flags[i].chars.data(), 20, h.flags[i].length);
    }
  }
  h.current_board = static_cast<int16_t>(form_whole(form, root, "current_board", 0, last_board));
  h.saved_game = static_cast<uint8_t>(form_whole(form, root, "saved_game", 0, 255));
  form_hex_bytes(form, root, "reserved_tail", h.reserved_tail.data(), h.reserved_tail.size());
}

}  // namespace

TextForm world_header_form() { return header_form(); }

std::vector<uint8_t> stored_board_bytes(int16_t n) { return stored_board(n); }

// ---- export -----------------------------------------------------------------------------

TextForm world_form() {
  // The open board's latest state must reach the store first, because the loop below reads each
  // board from there and unpacks over the open one.
  pack_board();
  int16_t current = world_header.current_board;
  // The header has to be taken before the loop, while current_board still names the board the user
  // has open.
  TextForm form = header_form();
  TextForm& boards = form["boards"] = TextForm::array();
  for (int16_t n = 0; n <= board_store.last_board; ++n) {
    std::vector<uint8_t> stored = stored_board(n);
    // Each board is unpacked into the open board, described by board_form, then packed again to
    // see whether its fields alone can bring back the same bytes. Only if not are the bytes added
    // as hex.
    unpack_board_bytes(stored.data(), static_cast<uint32_t>(stored.size()));
    TextForm entry = board_form();
    if (!packs_to(stored, n)) entry["stored"] = hex_of(stored.data(), stored.size());
    boards.push_back(std::move(entry));
  }
  // Reopens the board that was open; by now current_board may name another and the open board
  // holds the last one described.
  world_header.current_board = current;
  unpack_board(current);
  return form;
}

bool write_world_json(const std::function<bool(std::string_view)>& write) {
  pack_board();
  int16_t current = world_header.current_board;
  // Laid out as layout_json lays out the whole form, "boards" its last member.
  std::string out = "{";
  TextForm header = header_form();
  for (const auto& item : header.items()) {
    append_json_line_start(out, 1);
    append_quoted_bytes(out, item.key());
    out += ": ";
    append_json_value(out, item.value(), 1);
    out += ',';
  }
  append_json_line_start(out, 1);
  out += "\"boards\": [";
  bool written = true;
  for (int16_t n = 0; n <= board_store.last_board && written; ++n) {
    std::vector<uint8_t> stored = stored_board(n);
    unpack_board_bytes(stored.data(), static_cast<uint32_t>(stored.size()));
    TextForm entry = board_form();
    if (!packs_to(stored, n)) entry["stored"] = hex_of(stored.data(), stored.size());
    if (n > 0) out += ',';
    append_json_line_start(out, 2);
    append_json_value(out, entry, 2);
    written = write(out);
    out.clear();
  }
  append_json_line_start(out, 1);
  out += ']';
  append_json_line_start(out, 0);
  out += "}\n";
  written = written && write(out);
  world_header.current_board = current;
  unpack_board(current);
  return written;
}

std::string world_json() {
  std::string text;
  write_world_json([&text](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}

// ---- import -------------------------------------------------------------------------------

namespace {

// Puts board n in the store as the form describes it.
void import_board(const TextForm& form, const std::string& pointer, int16_t n) {
  // The fields are read into the open board, where board_form and pack_board find them.
  read_board_form(form, pointer);
  if (form.contains("stored")) {
    std::vector<uint8_t> stored;
    const TextForm& hex = form["stored"];
    // The type is tested first because get_ref throws on anything but a string.
    if (!hex.is_string() || !bytes_of_hex(hex.get_ref<const std::string&>(), stored) ||
        stored.size() > kMaxPackedBoardSize) {
      form_fault(pointer, "stored", "\"stored\" must be at most 65500 bytes of hex");
    }
    // The stored bytes stand when the fields still say what they hold.
    TextForm described = board_form();
    unpack_board_bytes(stored.data(), static_cast<uint32_t>(stored.size()));
    // Both sides come from board_form, so they are compared in the same shape. `form` itself would
    // never match, as it also has the "stored" member.
    if (board_form() == described) {
      // The bytes go in untouched and pack_board is not called, since packing might not give them
      // back.
      put_stored_board(n, stored);
      return;
    }
    // Unpacking the stored bytes has replaced the open board, so the edited fields must be read in
    // again or the old board would be packed.
    read_board_form(form, pointer);
  }
  // The size is checked before packing so that too large a board becomes a fault with its place in
  // the text, while pack_board would stop the program.
  uint32_t size = packed_board_size();
  if (size > kMaxPackedBoardSize) {
    form_fault(pointer, "", "packs to " + std::to_string(size) + " bytes, above the 65500 a board may hold");
  }
  world_header.current_board = n;
  pack_board();
}

// Reads the text's version, which says how its texts are written.
void use_text_coding_of(const TextForm& root) {
  int64_t version = form_whole(root, "", "version", kOldestVersion, kFormatVersion);
  form_text_coding = version == 1 ? TextCoding::kByteNumbers : TextCoding::kCodePage;
}

// The boards read as the text is parsed, each as soon as it is whole.
struct BoardsRead {
  size_t count = 0;
};

// Takes board `index` from the parse, once the header's version says how
// to read its text.
bool take_board(const TextForm& root, size_t index, TextForm& form, BoardsRead& read) {
  if (index >= kMaxBoards) form_fault("", "boards", "\"boards\" must be a list of 1..256 boards");
  if (!root.contains("version")) return false;
  use_text_coding_of(root);
  if (index == 0) unload_world();
  board_store.last_board = static_cast<int16_t>(index);
  import_board(form, pointer_to("/boards", index), static_cast<int16_t>(index));
  read.count = index + 1;
  return true;
}

void read_world_form(const TextForm& form, const BoardsRead& read) {
  const std::string root;
  std::vector<const char*> known = {"format", "version", "world_name", "keys", "flags", "current_board",
                                    "saved_game", "reserved_tail", "boards"};
  for (const HeaderNumber& number : kHeaderNumbers) known.push_back(number.key);
  form_only_known(form, root, known);
  const TextForm& boards = form_member(form, root, "boards");
  size_t count = read.count + (boards.is_array() ? boards.size() : 0);
  if (!boards.is_array() || count == 0 || count > kMaxBoards) {
    form_fault(root, "boards", "\"boards\" must be a list of 1..256 boards");
  }
  use_text_coding_of(form);
  WorldHeader header;
  read_header_form(form, header, static_cast<int>(count) - 1);
  // Boards the parse could not take yet (the version came after them) are
  // read now.
  if (read.count == 0) {
    unload_world();
    board_store.last_board = static_cast<int16_t>(boards.size() - 1);
    for (size_t n = 0; n < boards.size(); ++n) {
      import_board(boards[n], pointer_to("/boards", n), static_cast<int16_t>(n));
    }
  }
  world_header = header;
  unpack_board(world_header.current_board);
}

// A fault message stays one line of a few hundred bytes whatever the text
// held: cut at a character's start.
std::string short_message(std::string what) {
  constexpr size_t kLongest = 300;
  if (what.size() <= kLongest) return what;
  size_t cut = kLongest;
  while (cut > 0 && (static_cast<uint8_t>(what[cut]) & 0xC0) == 0x80) --cut;
  return what.substr(0, cut) + "...";
}

JsonImport failure_at(std::string_view text, size_t offset, std::string what) {
  TextPosition position = position_of_offset(text, offset);
  return {false, position.line, position.column, short_message(std::move(what))};
}

}  // namespace

void import_board_form(const TextForm& form, const std::string& pointer, int16_t n) { import_board(form, pointer, n); }

void put_board_bytes(int16_t n, const std::vector<uint8_t>& bytes) { put_stored_board(n, bytes); }

void import_header_form(const TextForm& form, int last_board) {
  WorldHeader header;
  read_header_form(form, header, last_board);
  world_header = header;
}

namespace {

JsonReadOptions boards_streamed(BoardsRead& read) {
  JsonReadOptions options;
  options.streamed_list = "boards";
  options.sink = [&read](const TextForm& root, size_t index, TextForm& entry) {
    return take_board(root, index, entry, read);
  };
  return options;
}

// Some editors begin a UTF-8 text they save with the byte order mark
// EF BB BF; it is no part of the JSON, and the text reads as if it were not
// there (its columns counted after it, as such an editor shows them).
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view without_byte_order_mark(std::string_view text) {
  return text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? text.substr(kByteOrderMark.size()) : text;
}

// The source's text without a byte order mark at its start: its first
// bytes are held back until they are known to be no mark.
std::function<size_t(char*, size_t)> without_byte_order_mark(const std::function<size_t(char*, size_t)>& source) {
  auto held = std::make_shared<std::string>();
  auto started = std::make_shared<bool>(false);
  return [source, held, started](char* buffer, size_t size) -> size_t {
    if (!*started) {
      *started = true;
      char head[3];
      size_t got = 0;
      while (got < sizeof head) {
        size_t more = source(head + got, sizeof head - got);
        if (more == 0) break;
        got += more;
      }
      if (std::string_view(head, got) != kByteOrderMark) held->assign(head, got);
    }
    if (held->empty()) return source(buffer, size);
    size_t given = std::min(size, held->size());
    std::memcpy(buffer, held->data(), given);
    held->erase(0, given);
    return given;
  };
}

}  // namespace

bool import_world_json_pieces(const std::function<size_t(char*, size_t)>& source) {
  BoardsRead read;
  try {
    JsonRead parsed = read_json_pieces(without_byte_order_mark(source), boards_streamed(read));
    if (parsed.failed) return false;
    read_world_form(parsed.form, read);
  } catch (const FormFault&) {
    return false;
  }
  return true;
}

JsonImport import_world_json(std::string_view whole) {
  std::string_view text = without_byte_order_mark(whole);
  BoardsRead read;
  JsonReadOptions options = boards_streamed(read);
  try {
    JsonRead parsed = read_json(text, options);
    if (parsed.failed) {
      std::string label = label_of_pointer(parsed.fault.pointer);
      return failure_at(text, parsed.fault.offset, (label.empty() ? "" : label + ": ") + parsed.fault.what);
    }
    read_world_form(parsed.form, read);
  } catch (const FormFault& fault) {
    std::string at = fault.key.empty() ? fault.pointer : pointer_to(fault.pointer, fault.key);
    // An element of a list is named by its number ("row 5"), a member by the
    // message itself.
    bool element = !fault.key.empty() && fault.key.find_first_not_of("0123456789") == std::string::npos;
    std::string label = label_of_pointer(element ? at : fault.pointer);
    size_t offset = offset_of_value(text, at);
    // A fault inside a string (a bad cell) points past its opening quote.
    if (fault.inner != FormFault::kWholeValue) offset += literal_offset(text, offset, fault.inner);
    return failure_at(text, offset, (label.empty() ? "" : label + ": ") + fault.what);
  }
  return {true, 0, 0, {}};
}
