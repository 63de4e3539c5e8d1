// Every file under src/ includes only headers of its own folder and of the
// folders below it, so each layer can be built, tested and reasoned about
// without the ones above; and only platform/ itself and the program's entry
// include a backend's files, so the rest of the system runs on either.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;

struct Layer {
  std::string_view folder;
  int rank;  // a folder may include folders of its own rank or lower
};

// From the ground up. The world and the element catalog are one layer: the
// catalog's rows and the records refer to each other. Exports are built on
// the world and the view and used by the tools, beside the panels.
constexpr std::array kLayers = {
    Layer{.folder = "platform", .rank = 0}, Layer{.folder = "world", .rank = 1},
    Layer{.folder = "elements", .rank = 1}, Layer{.folder = "view", .rank = 2},
    Layer{.folder = "panels", .rank = 3},   Layer{.folder = "export", .rank = 3},
    Layer{.folder = "editor", .rank = 4},   Layer{.folder = "startup", .rank = 5},
};

std::optional<int> rank_of(std::string_view folder) {
  for (const Layer& layer : kLayers)
    if (layer.folder == folder) return layer.rank;
  return std::nullopt;
}

// The first component of a path inside src/ ("view" for "view/sidebar.h").
std::string top_folder(const std::string& path) { return path.substr(0, path.find('/')); }

// The backends behind the platform seam. What they share with the rest of
// the system (the palette, the code page) lives in platform/ itself.
constexpr std::array<std::string_view, 2> kBackendFolders = {"platform/terminal/", "platform/headless/"};
// The one file outside platform/ that picks a backend.
constexpr std::string_view kProgramEntry = "startup/main.cpp";

bool is_backend_header(const std::string& header) {
  return std::any_of(kBackendFolders.begin(), kBackendFolders.end(),
                     [&](std::string_view folder) { return header.rfind(folder, 0) == 0; });
}

// True when `file` may include the backend header: files of platform/ and
// the program's entry.
bool may_include_backend(const std::string& file) { return top_folder(file) == "platform" || file == kProgramEntry; }

// Lists every include in the tree under `src_root` that points to a higher
// folder, one "world/actors.cpp includes view/board_view.h" per line, every
// include of a backend's header from outside platform/ and the program's
// entry, and every folder that has no place in the order.
std::vector<std::string> layer_faults(const fs::path& src_root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*[<"]([^">]+)[">])");
  std::vector<std::string> faults;
  for (const auto& entry : fs::recursive_directory_iterator(src_root)) {
    if (!entry.is_regular_file()) continue;
    std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    std::string file = fs::relative(entry.path(), src_root).generic_string();
    std::string folder = top_folder(file);
    std::optional<int> own = rank_of(folder);
    if (!own) {
      faults.push_back(file + " is in a folder without a layer: give src/" + folder + " its place");
      continue;
    }
    std::ifstream in(entry.path());
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, match, kInclude)) continue;
      std::string header = match[1];
      if (header.find('/') == std::string::npos) continue;  // beside the file itself
      std::optional<int> target = rank_of(top_folder(header));
      if (target && *target > *own) faults.push_back(file + " includes " + header);
      if (is_backend_header(header) && !may_include_backend(file)) {
        faults.push_back(file + " includes the backend's " + header);
      }
    }
  }
  std::sort(faults.begin(), faults.end());
  return faults;
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(IncludeDirection, SourceTreeIncludesOnlyDownward) {
  EXPECT_EQ(layer_faults(fs::path(MYR_SOURCE_DIR) / "src"), std::vector<std::string>{});
}

TEST(IncludeDirection, CheckFindsUpwardIncludesAndUnplacedFolders) {
  TempDirectory tree;
  const fs::path src = tree.path();
  write_file(src / "platform/files.h", "#include <string>\n");
  write_file(src / "platform/terminal/presenter.cpp", "#include \"platform/files.h\"\n");
  write_file(src / "world/actors.cpp",
             "#include \"world/records.h\"\n"
             "#include \"elements/catalog.h\"\n"
             "#include \"platform/video.h\"\n"
             "  #  include <view/board_view.h>\n"
             "#include \"board_store.h\"\n");
  write_file(src / "elements/catalog.cpp", "#include \"world/records.h\"\n");
  write_file(src / "platform/timer.cpp", "#include \"startup/startup.h\"\n");
  write_file(src / "editor/menus.cpp", "#include \"panels/file_lists.h\"\n#include \"startup/startup.h\"\n");
  write_file(src / "attic/old.cpp", "\n");
  // A backend's header: from platform/ and the entry only.
  write_file(src / "export/html_page.cpp", "#include \"platform/terminal/glyphs.h\"\n#include \"platform/video.h\"\n");
  write_file(src / "startup/startup.cpp", "#include \"platform/headless/headless_backend.h\"\n");
  write_file(src / "platform/backend.cpp", "#include \"platform/headless/headless_backend.h\"\n");
  write_file(src / "platform/terminal/presenter.h", "#include \"platform/terminal/key_decoder.h\"\n");
  write_file(src / "startup/main.cpp",
             "#include \"editor/editor_loop.h\"\n#include \"platform/terminal/terminal_backend.h\"\n");
  write_file(src / "world/notes.txt", "#include \"editor/editor_state.h\"\n");

  EXPECT_EQ(layer_faults(src), (std::vector<std::string>{
                                   "attic/old.cpp is in a folder without a layer: give src/attic its place",
                                   "editor/menus.cpp includes startup/startup.h",
                                   "export/html_page.cpp includes the backend's platform/terminal/glyphs.h",
                                   "platform/timer.cpp includes startup/startup.h",
                                   "startup/startup.cpp includes the backend's platform/headless/headless_backend.h",
                                   "world/actors.cpp includes view/board_view.h",
                               }));
}

}  // namespace
