// myrtool: looks into, copies and checks world (.MYR) and board (.BRD)
// files from the command line, through the same code the editor uses.
// Sections: set-up; reading files; commands; entry.
#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "elements/catalog.h"
#include "export/byte_text.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/input.h"
#include "platform/video.h"
#include "world/board_store.h"
#include "world/records.h"
#include "world/world.h"
#include "world/world_files.h"
#include "command_table.h"
#include "dat_command.h"
#include "myrtool.h"
#include "recover_command.h"
#include "render_command.h"
#include "text_form_commands.h"
#include "world_check.h"
#include "world/consistency.h"

namespace {

namespace fs = std::filesystem;

HeadlessBackend* headless = nullptr;

// ---- set-up -----------------------------------------------------------------------

// No terminal: the storage layer draws nothing and asks nothing, and the
// few things that draw (the board view) write to cells nobody shows.
void start_library() {
  headless = &install_headless_backend();
  video_init();
  input_init();
  io_buffer_obtain(kIoBufferStartSize);
  new_world();
}

// File names are taken in the current directory: work in the file's own.
struct Place {
  fs::path directory;
  std::string name;       // without the extension
  std::string extension;  // as given
};

Place place_of(const std::string& path) {
  fs::path p(path);
  fs::path directory = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  return {directory, p.stem().string(), p.extension().string()};
}

// ---- reading files ------------------------------------------------------------------

// Checks that `path` names a regular file or nothing yet, and works in its
// folder from now on (`previous` is the folder to come back to). False, with
// the reason in `error`, when it cannot.
bool enter_place_of(const std::string& path, const char* doing, Place& place, fs::path& previous,
                    std::string& error) {
  if (!is_regular_or_missing(path)) {
    error = path + ": not a regular file";
    return false;
  }
  place = place_of(path);
  std::error_code ec;
  previous = fs::current_path();
  fs::current_path(place.directory, ec);
  if (ec) {
    error = std::string(doing) + " " + path + ": " + ec.message();
    return false;
  }
  return true;
}

// Reads the file's first `limit` bytes, all of it by default; `size`, when
// given, receives the file's size.
bool read_whole(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                uint32_t limit = UINT32_MAX, uint32_t* size = nullptr) {
  Place place;
  fs::path previous;
  if (!enter_place_of(path, "cannot open", place, previous, error)) return false;
  ByteFile file;
  io_result = 0;
  if (file_open_read(file, place.name + place.extension)) {
    uint32_t whole = file_size(file);
    if (size) *size = whole;
    bytes.resize(std::min(whole, limit));
    bytes.resize(file_read(file, bytes.data(), static_cast<uint32_t>(bytes.size())));
    file_close(file);
  }
  uint16_t code = take_io_result();
  fs::current_path(previous);
  if (code != 0) error = "cannot open " + path + ": " + io_error_text(code);
  return code == 0;
}

CheckResult check_file(const std::string& path, FileKind kind, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!read_whole(path, bytes, error)) return {};
  CheckResult result = kind == FileKind::kWorld ? check_world_bytes(bytes) : check_board_bytes(bytes);
  clear_board();
  return result;
}

// What keeps a world file from loading at all, found in its first block
// alone: a load that mends what follows needs no more of the file read twice.
CheckResult check_world_head(const std::string& path, std::string& error) {
  std::vector<uint8_t> bytes;
  uint32_t size = 0;
  if (!read_whole(path, bytes, error, kWorldFirstBlockSize, &size)) return {};
  return check_world_loadable(bytes, size);
}

std::string describe(const CheckProblem& problem) {
  return "offset " + std::to_string(problem.offset) + ": " + problem.what;
}

}  // namespace

int fail(const std::string& message) {
  std::fprintf(stderr, "myrtool: %s\n", message.c_str());
  return 1;
}

bool load_file(const std::string& path, FileKind kind, std::string& error, std::vector<MendedBoard>* mended,
               DamagedFile damaged) {
  bool only_head = kind == FileKind::kWorld && damaged == DamagedFile::kMend;
  CheckResult check = only_head ? check_world_head(path, error) : check_file(path, kind, error);
  if (!error.empty()) return false;
  if (!check.loadable()) {
    error = path + ": " + describe(check.problems.front());
    return false;
  }
  if (damaged == DamagedFile::kRefuse && !check.problems.empty()) {
    error = path + ": " + describe(check.problems.front()) + " (myrtool check lists what is wrong)";
    return false;
  }
  Place place = place_of(path);
  fs::path previous = fs::current_path();
  fs::current_path(place.directory);
  FileResult result;
  if (kind == FileKind::kWorld) {
    result = load_world(place.name, place.extension);
  } else {
    new_world();
    result = load_board_file(place.name + place.extension);
  }
  fs::current_path(previous);
  // A failed read while the boards were read still leaves a world, but not
  // the one in the file.
  bool failed = !result || result.code != 0;
  if (failed) error = "cannot read " + path + ": " + file_failure_text(result);
  if (mended) *mended = result.mended;
  return !failed;
}

// Saves the library's world to the file, in its kind. False, with the
// reason in `error`, when it was not written.
bool save_file(const std::string& path, FileKind kind, std::string& error) {
  Place place;
  fs::path previous;
  if (!enter_place_of(path, "cannot write", place, previous, error)) return false;
  FileResult result = kind == FileKind::kWorld ? save_world(place.name, place.extension)
                                               : write_board_file(place.name + place.extension);
  fs::current_path(previous);
  if (!result) error = "cannot write " + path + ": " + file_failure_text(result);
  return static_cast<bool>(result);
}

namespace {

// ---- commands -------------------------------------------------------------------------

// A stored text as the game shows it, in quotes: valid UTF-8 on one line
// whatever its bytes (control bytes escaped), as the text form writes it.
std::string quoted(const std::string& text) { return quoted_bytes(text); }

void print_board(int n) {
  uint16_t size = board_store.sizes[n];
  std::vector<uint8_t> bytes(size);
  block_load(board_store.blocks[n], bytes.data(), size);
  unpack_board_bytes(bytes.data(), size);
  int actors = board.actor_count + 1;
  std::printf("board %d: %s, %u bytes, %d actor%s\n", n, quoted(board.name.str()).c_str(), size, actors,
              actors == 1 ? "" : "s");
}

int command_info(const std::string& path) {
  FileKind kind = file_kind_of(path);
  if (kind == FileKind::kUnknown) return fail(path + ": not a .MYR or .BRD file");
  std::string error;
  if (!load_file(path, kind, error)) return fail(error);
  pack_board();
  if (kind == FileKind::kWorld) {
    std::printf("world: %s\n", quoted(world_header.world_name.str()).c_str());
    std::printf("boards: %d\n", board_store.last_board + 1);
  }
  int last = kind == FileKind::kWorld ? board_store.last_board : 0;
  for (int i = 0; i <= last; ++i) print_board(i);
  if (kind == FileKind::kWorld) {
    std::string flags;
    for (const auto& flag : world_header.flags) {
      std::string shown = quoted(flag.str());
      if (!flag.empty()) flags += (flags.empty() ? "" : ", ") + shown.substr(1, shown.size() - 2);
    }
    std::printf("flags: %s\n", flags.empty() ? "none" : flags.c_str());
  }
  return 0;
}

int command_copy(const std::string& in, const std::string& out) {
  FileKind kind = file_kind_of(in);
  if (kind == FileKind::kUnknown) return fail(in + ": not a .MYR or .BRD file");
  if (file_kind_of(out) != kind) return fail("copy: " + out + " must have the extension of " + in);
  std::string error;
  std::vector<MendedBoard> mended;
  if (!load_file(in, kind, error, &mended)) return fail(error);
  // What the copy holds differs from the file where a board was mended: say
  // where and why, one line per board.
  for (const MendedBoard& m : mended) {
    std::fprintf(stderr, "myrtool: %s: board %d mended: %s (offset %u)\n", in.c_str(), m.board, m.report.problem,
                 m.report.offset);
  }
  if (!save_file(out, kind, error)) return fail(error);
  return 0;
}

int command_check(const std::string& path) {
  FileKind kind = file_kind_of(path);
  if (kind == FileKind::kUnknown) return fail(path + ": not a .MYR or .BRD file");
  std::string error;
  CheckResult result = check_file(path, kind, error);
  if (!error.empty()) return fail(error);
  // Every fault, one line each, so one run tells the whole story.
  for (const CheckProblem& problem : result.problems) fail(path + ": " + describe(problem));
  bool faulty = !result.problems.empty();
  // What the loader can open must also hold together once loaded.
  if (result.loadable()) {
    if (!load_file(path, kind, error)) {
      faulty = fail(error) != 0;
    } else if (const char* problem = world_consistency_problem()) {
      faulty = fail(path + ": once loaded, " + problem) != 0;
    } else if (kind == FileKind::kWorld && !faulty) {
      // How the boards connect is worth telling only of a sound file: a
      // damaged one is read mended, and its faults come first.
      for (std::string& warning : world_structure_warnings()) result.warnings.push_back(std::move(warning));
    }
  }
  for (const std::string& note : result.notes) std::printf("%s: note: %s\n", path.c_str(), note.c_str());
  for (const std::string& warning : result.warnings) std::printf("%s: warning: %s\n", path.c_str(), warning.c_str());
  if (faulty) return 1;
  std::printf("%s: ok\n", path.c_str());
  return 0;
}

// A command given the wrong number of arguments shows its forms.
int wrong_arguments(const char* name, const char* forms) {
  std::fprintf(stderr, "myrtool %s: wants %s (try 'myrtool %s --help')\n", name, forms, name);
  return 2;
}

int run_info(const std::vector<std::string>& args) {
  return args.size() == 1 ? command_info(args[0]) : wrong_arguments("info", "FILE");
}

int run_copy(const std::vector<std::string>& args) {
  return args.size() == 2 ? command_copy(args[0], args[1]) : wrong_arguments("copy", "IN OUT");
}

int run_check(const std::vector<std::string>& args) {
  return args.size() == 1 ? command_check(args[0]) : wrong_arguments("check", "FILE");
}

int run_dat(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  return run_dat_command(static_cast<int>(argv.size()), argv.data());
}

// One row per command, in the order the usage lists them.
constexpr ToolCommand kCommands[] = {
    {.name = "info", .forms = "FILE", .summary = "name, boards, sizes, actors and flags",
     .details = "FILE is a world (.MYR) or a board file (.BRD).\n", .run = run_info},
    {.name = "copy", .forms = "IN OUT", .summary = "load and save again (.MYR to .MYR, .BRD to .BRD)",
     .details = "OUT is written beside its old file and put in its place only when whole.\n", .run = run_copy},
    {.name = "check", .forms = "FILE", .summary = "say what is wrong, with the byte offset",
     .details = "Ends with 0 when the file is sound, 1 when it is not.\n", .run = run_check},
    {.name = "dat", .forms = "OUT FILE...", .summary = "pack help texts into a help data file",
     .details = "Each FILE becomes the entry of its name, upper-cased (at most 24).\n", .run = run_dat},
    {.name = "render",
     .forms = "FILE -o OUT.png|OUT.html [-b N] [--sidebar] [--dark] [--scale K]\n"
              "FILE --map -o OUT.png|OUT.html [--dark] [--scale K]\n"
              "FILE --all -o DIR",
     .summary = "PNG or HTML pictures of boards and the world map",
     .details = "-b N draws board N (the world's current board by default), --sidebar with\n"
                "the editor's sidebar; --dark shows a dark board as a player first sees it.\n"
                "--map places every board beside its neighbours by the exits, with boards no\n"
                "exit reaches and boards on a taken spot in captioned rows below.\n"
                "--scale 2, 4 or 8 averages every block of that many pixels square.\n"
                "--all writes BOARDnnn.png and BOARDnnn.html for every board, and the map as\n"
                "DIR/index.html, each page linking to the others; a page written alone links\n"
                "to none. A damaged world is drawn mended, with a note.\n",
     .run = run_render_command},
    {.name = "export", .forms = "WORLD.MYR [-o WORLD.json]", .summary = "the world as JSON text",
     .details = nullptr, .run = run_export_command},
    {.name = "import", .forms = "WORLD.json -o WORLD.MYR", .summary = "the JSON text as a world file",
     .details = nullptr, .run = run_import_command},
    {.name = "diff", .forms = "A.MYR B.MYR", .summary = "what differs (0 same, 1 different, 2 trouble)",
     .details = nullptr, .run = run_diff_command},
    {.name = "merge", .forms = "BASE OURS THEIRS -o OUT", .summary = "three-way merge of worlds",
     .details = "Takes each board, square, actor field and header field from the side that\n"
                "changed it. Where both sides changed one thing differently, ours is kept and\n"
                "the clash is listed on standard error. Ends with 0 when merged cleanly, 1\n"
                "when something clashed (OUT is written all the same), 2 on trouble.\n",
     .run = run_merge_command},
    {.name = "recover", .forms = "WORLD.MYR -o OUT.MYR", .summary = "the world with a stopped editor's journal",
     .details = "Applies the journal that an editor killed or stopped without saving left beside\n"
                "WORLD.MYR (.WORLD.MYR-journal) and writes the world to OUT.MYR; the world file\n"
                "and the journal are left as they are. A journal that is damaged, that was\n"
                "written for other contents of the world file, or that a running editor holds\n"
                "is not applied. Ends with 0 when one was applied, 1 when none could be, 2 on\n"
                "trouble.\n",
     .run = run_recover_command},
};

}  // namespace

// ---- entry ----------------------------------------------------------------------------

int main(int argc, char** argv) {
  // A run reads whole worlds and texts and ends: memory freed is kept for
  // what comes next, not given back to the system and asked for again page
  // by page (checking a world before loading it, every board's block), and
  // the end gives it all back at once.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  return run_tool_command(kCommands, std::vector<std::string>(argv + 1, argv + argc), start_library);
}
