// myrtool render WORLD [-b N] [--sidebar] [--dark] [--map] [--all] [--scale K] -o OUT
// Sections: arguments; drawing; writing; entry.
#include "render_command.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "editor/copy_slots.h"
#include "editor/editor_sidebar.h"
#include "editor/editor_state.h"
#include "export/cell_picture.h"
#include "export/html_page.h"
#include "export/html_page_map.h"
#include "export/png_file.h"
#include "export/raster.h"
#include "export/world_map.h"
#include "myrtool.h"
#include "world/board_store.h"
#include "world/consistency.h"
#include "world/records.h"

namespace {

namespace fs = std::filesystem;

// ---- arguments ---------------------------------------------------------------------

enum class OutputKind : uint8_t { kPng, kHtml, kDirectory };

// What parse makes of the command line. An unset board stays -1, a value that -b cannot give, so
// board 0 can still be asked for. kind has no option of its own: parse derives it from --all or
// the output's extension.
struct RenderRequest {
  std::string input;
  std::string output;
  OutputKind kind = OutputKind::kPng;
  int board = -1;  // -1: the world's current board
  bool sidebar = false;
  BoardLook look = BoardLook::kEditing;
  bool map = false;
  bool all = false;
  int scale = 1;
};

// Differs from the 1 that fail returns, so a script can tell wrong arguments from a file that
// could not be read or written.
constexpr int kUsageStatus = 2;

// Wrong arguments are told as myrtool tells them for every command.
int usage_error(const std::string& message) {
  std::fprintf(stderr, "myrtool render: %s (try 'myrtool render --help')\n", message.c_str());
  return kUsageStatus;
}

// tolower is defined only for EOF and the values of unsigned char, so the lambda takes its byte as
// unsigned; a plain char above 127 could arrive negative.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Takes one to four decimal digits: "0012" gives 12, while "-3", "+3" and "12345" are refused and
// leave value alone. The length limit keeps std::stoi from overflowing, which would throw.
bool parse_number(const std::string& text, int& value) {
  auto digit = [](unsigned char c) { return std::isdigit(c) != 0; };
  if (text.empty() || text.size() > 4 || !std::all_of(text.begin(), text.end(), digit)) return false;
  value = std::stoi(text);
  return true;
}

// Reads the arguments; an empty result means they were good.
std::string parse(const std::vector<std::string>& args, RenderRequest& request) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool has_value = i + 1 < args.size();
    if (arg == "-o" || arg == "-b" || arg == "--scale") {
      if (!has_value) return arg + " needs a value";
      // The next argument is taken as the value whatever it looks like, so "-b --map" fails as a
      // bad number and does not turn the map on.
      const std::string& value = args[++i];
      if (arg == "-o") {
        request.output = value;
      } else if (arg == "-b") {
        if (!parse_number(value, request.board)) return "-b takes a board number, not " + value;
      } else if (!parse_number(value, request.scale) || !valid_scale(request.scale)) {
        return "--scale takes 1, 2, 4 or 8, not " + value;
      }
    } else if (arg == "--sidebar") {
      request.sidebar = true;
    } else if (arg == "--dark") {
      request.look = BoardLook::kPlaying;
    } else if (arg == "--map") {
      request.map = true;
    } else if (arg == "--all") {
      request.all = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return "unknown option " + arg;
    } else if (request.input.empty()) {
      request.input = arg;
    } else {
      return "one world or board file only: " + arg;
    }
  }
  if (request.input.empty()) return "which file? (myrtool render FILE -o OUT)";
  if (request.output.empty()) return "-o OUT names the picture to write";
  std::string extension = lower(fs::path(request.output).extension().string());
  // --all goes first because its output is a folder: the extension plays no part, and "-o site.png
  // --all" makes a folder of that name.
  if (request.all) {
    request.kind = OutputKind::kDirectory;
    if (request.map || request.board >= 0) return "--all draws every board and the map; drop --map and -b";
  } else if (extension == ".png") {
    request.kind = OutputKind::kPng;
  } else if (extension == ".html" || extension == ".htm") {
    request.kind = OutputKind::kHtml;
  } else {
    return request.output + ": the picture must end in .png or .html";
  }
  if (request.map && (request.board >= 0 || request.sidebar)) return "--map draws every board; drop -b and --sidebar";
  return {};
}

// ---- drawing -----------------------------------------------------------------------

// Board n as the editor's screen shows it, with or without the legend.
CellPicture draw_board(int n, const RenderRequest& request) {
  change_board(static_cast<int16_t>(n));
  if (!request.sidebar) return board_picture(request.look);
  // The legend of an editor just opened on this board: no slots filled,
  // the first pattern, the starting colour.
  use_board_look(request.look);
  editor = EditorState{};
  for (int slot = 1; slot <= kSlotCount; ++slot) clear_slot(slot, SlotClearing::kForgetOnly);
  refresh_editor_screen();
  return screen_picture(kScreenWidth);
}

// How a board's page stands: alone, or one page of the site --all writes,
// linking to the map, to its neighbours by number and to where its
// passages and exits lead.
enum class PageKind : uint8_t { kAlone, kInSite };

// Board 0 gets no Previous link and the last board no Next link; in a world whose last board is 2,
// board 1 links to both 0 and 2.
std::string site_links(int n) {
  std::string nav = "<nav><a href=\"index.html\">World map</a>";
  if (n > 0) nav += "<a href=\"" + board_file_name(n - 1, ".html") + "\">Previous: " + html_escaped(board_reference(n - 1)) + "</a>";
  if (n < board_store.last_board) {
    nav += "<a href=\"" + board_file_name(n + 1, ".html") + "\">Next: " + html_escaped(board_reference(n + 1)) + "</a>";
  }
  return nav + "</nav>\n";
}

std::string board_page(int n, const RenderRequest& request, PageKind kind) {
  // Drawing must come first: it makes n the current board, and the title, tooltips and settings
  // below take the board from the library's globals, not from n.
  CellPicture picture = draw_board(n, request);
  std::string title = cp437_to_utf8(world_header.world_name.str()) + " - board " + std::to_string(n) + ": " +
                      cp437_to_utf8(board.name.str());
  bool linked = kind == PageKind::kInSite;
  std::string body = cells_html(picture, actor_tooltips(picture.columns), linked ? passage_links(picture.columns)
                                                                                 : std::vector<std::string>{});
  body += "\n" + board_settings_html(linked);
  if (linked) body += site_links(n);
  GlyphSet glyphs;
  glyphs.add(picture);
  return html_page(title, body, glyph_style(glyphs));
}

// The map page: in the site, every board linking to its own page beside
// it; written alone, linking nowhere, as a board's page alone does.
bool map_page(const RenderRequest& request, PageKind kind, std::string& page, std::string& error) {
  WorldLayout map = lay_out_world();
  std::string title = cp437_to_utf8(world_header.world_name.str()) + " - world map";
  std::string body;
  MapLinks links = kind == PageKind::kInSite ? MapLinks::kBoardPages : MapLinks::kNone;
  if (!world_map_html(map, request.look, links, body, error)) return false;
  page = html_page(title, body, kWorldMapStyle);
  return true;
}

// ---- writing -----------------------------------------------------------------------

bool write_text(const std::string& path, const std::string& text, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // errno is kept at once because fclose may overwrite it.
  int write_errno = written ? 0 : errno;
  // Output is buffered, so a full disk may show only when fclose flushes it. When fwrite has
  // already failed, its reason is kept and the one from fclose ignored.
  if (std::fclose(file) != 0 && written) {
    written = false;
    write_errno = errno;
  }
  if (written) return true;
  error = std::strerror(write_errno);
  std::remove(path.c_str());
  return false;
}

// Writes a picture and a page for each board, then index.html, the map those pages link to. A
// folder that is already there is no error for create_directories. The first failure ends the run,
// and files written until then stay.
bool write_all(const RenderRequest& request, std::string& error) {
  std::error_code ec;
  fs::create_directories(request.output, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  fs::path directory(request.output);
  for (int n = 0; n <= board_store.last_board; ++n) {
    if (!write_png(draw_board(n, request), request.scale, directory / board_file_name(n, ".png"), error) ||
        !write_text(directory / board_file_name(n, ".html"), board_page(n, request, PageKind::kInSite), error)) {
      return false;
    }
  }
  std::string map;
  return map_page(request, PageKind::kInSite, map, error) && write_text(directory / "index.html", map, error);
}

// The order of the cases matters: the folder comes first, then the two map forms, so what is left
// below them is a single board. parse has already refused --all with --map.
bool write_output(const RenderRequest& request, std::string& error) {
  if (request.kind == OutputKind::kDirectory) return write_all(request, error);
  if (request.map && request.kind == OutputKind::kHtml) {
    std::string map;
    return map_page(request, PageKind::kAlone, map, error) && write_text(request.output, map, error);
  }
  if (request.map) {
    WorldLayout map = lay_out_world();
    return write_world_map_png(map, request.look, request.scale, request.output, error);
  }
  // Without -b this is the board the loaded world names as current.
  int n = request.board >= 0 ? request.board : world_header.current_board;
  if (request.kind == OutputKind::kPng) {
    return write_png(draw_board(n, request), request.scale, request.output, error);
  }
  return write_text(request.output, board_page(n, request, PageKind::kAlone), error);
}

}  // namespace

// ---- entry -------------------------------------------------------------------------

int run_render_command(const std::vector<std::string>& args) {
  RenderRequest request;
  std::string problem = parse(args, request);
  if (!problem.empty()) return usage_error(problem);
  FileKind kind = file_kind_of(request.input);
  if (kind == FileKind::kUnknown) return fail(request.input + ": not a .MYR or .BRD file");
  std::string error;
  std::vector<MendedBoard> mended;
  // Loads with the default treatment, which mends what is damaged but readable; mended receives
  // those boards for the note below.
  if (!load_file(request.input, kind, error, &mended)) return fail(error);
  // This can be checked only once the file is loaded. With a last board of 12, "-b 13" is refused;
  // the unset -1 passes, as it must for --map, --all and the default board.
  if (request.board > board_store.last_board) {
    return fail(request.input + ": no board " + std::to_string(request.board) + " (the last is " +
                std::to_string(board_store.last_board) + ")");
  }
  // Mending neither stops the drawing nor changes the exit status; the note is there because the
  // picture may differ from what the file holds.
  if (!mended.empty()) {
    std::fprintf(stderr, "myrtool: note: %s: damaged boards (the first is board %d) are drawn mended\n",
                 request.input.c_str(), mended.front().board);
  }
  if (!write_output(request, error)) return fail("cannot write " + request.output + ": " + error);
  return 0;
}
