#include "panels/file_lists.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "panels/panel_files.h"
#include "panels/world_journal.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/video.h"
#include "view/board_view.h"
#include "view/error_box.h"
#include "view/load_progress.h"
#include "view/sidebar.h"
#include "view/sidebar_colours.h"
#include "view/text_panel.h"
#include "world/board_store.h"
#include "world/consistency.h"
#include "world/journal.h"
#include "world/records.h"
#include "world/world.h"
#include "world/world_files.h"

namespace {

constexpr const char* kExitLine = "Exit";
constexpr uint8_t kDissolveCharacter = 219;
constexpr uint8_t kDissolveColour = 0x44;

// Fills the panel with the names of the matching files, extension removed,
// and gives their stored names in the same order. The search gives them in
// name order without regard to case, so a list looks the same every time
// whatever order the directory keeps. A name cut to fit a list item would
// name no file, so such names are not listed.
std::vector<std::string> add_matching_files(TextPanel& panel, std::string_view extension) {
  std::vector<std::string> stored;
  DirectorySearch search;
  FoundFile found;
  std::string pattern = "*" + std::string(extension);
  for (bool more = find_first(search, pattern, found); more; more = find_next(search, found)) {
    if (found.attributes & kAttributeDirectory) continue;
    size_t keep = found.name.size() > extension.size() ? found.name.size() - extension.size() : 0;
    if (keep > static_cast<size_t>(kPanelItemLength)) continue;
    panel_add_item(panel, std::string_view(found.name).substr(0, keep));
    stored.push_back(found.name);
  }
  return stored;
}

}  // namespace

bool file_exists(std::string_view name) {
  ByteFile file;
  if (!file_open_read(file, name)) {
    take_io_result();
    return false;
  }
  file_close(file);
  return true;
}

ChosenFile choose_file(std::string_view title, std::string_view extension, int& remembered_position) {
  TextPanel panel;
  panel_reset(panel);
  panel.title = std::string(title);
  panel.link_label.clear();
  std::vector<std::string> stored = add_matching_files(panel, extension);
  panel_add_item(panel, kExitLine);
  panel.position = static_cast<int16_t>(std::clamp<int>(remembered_position, 1, panel.line_count));
  panel_open_window(panel);
  panel_run(panel, kPanelChoice);
  panel_close_window(panel);
  ChosenFile chosen;
  size_t index = static_cast<size_t>(panel.position - 1);
  if (!panel_cancelled && panel.position != panel.line_count && index < stored.size()) {
    chosen.name = std::string(panel_line(panel, panel.position));
    chosen.extension = stored[index].substr(chosen.name.size());
    remembered_position = panel.position;
  }
  panel_clear(panel);
  take_io_result();
  return chosen;
}

FileResult load_world_on_screen(std::string_view name, std::string_view extension, std::string_view shown) {
  sidebar_clear_row(4);
  sidebar_clear_row(5);
  screen_write(62, 5, kWhiteOnBlue, "Loading.....");
  present_progress(ProgressStep::kFirst);
  int progress = 0;
  FileResult result = load_world(name, extension, [&progress] { show_load_progress(progress); });
  report_file_error(result.code, shown);
  if (result.outcome == FileOutcome::kNewerFormat) {
    screen_write(62, 5, kYellowOnBlue, "You need a newer");
    screen_write(63, 6, kYellowOnBlue, "version of MYR!");
  } else if (result.outcome == FileOutcome::kTooManyBoards) {
    screen_write(62, 5, kYellowOnBlue, "Too many boards!");
  }
  if (result) sidebar_clear_row(5);
  return result;
}

FileResult save_world_on_screen(std::string_view name, std::string_view extension) {
  screen_write(63, 5, kWhiteOnBlue, "Saving...");
  present_progress(ProgressStep::kFirst);
  FileResult result = save_world(name, extension);
  // A journal holding the last room on a full disk must never be why the
  // save fails: it gives the room up, and is written again afterwards.
  if (result.code == kIoWriteFailed && journal_make_room()) result = save_world(name, extension);
  report_file_error(result.code);
  sidebar_clear_row(5);
  return result;
}

bool prompt_save_world(std::string_view title, TextField<50>& file_name) {
  std::string name = file_name.str();
  prompt_string(title, kWorldExtension, name, FieldMode::kName);
  if (input.key == KEY_ESCAPE || name.empty()) return false;
  // The world goes back to the very file it came from; a new name is a file
  // of the usual extension.
  if (name != file_name.str()) world_file_extension = kWorldExtension;
  // A file another program changed since this editor read it is replaced
  // only when the author says so.
  if (!confirm_overwrite(resolve_file_name(name + world_file_extension))) return false;
  file_name.assign(name);
  world_header.world_name.assign(name);
  bool saved = static_cast<bool>(save_world_on_screen(name, world_file_extension));
  if (saved) journal_saved(resolve_file_name(name + world_file_extension));
  return saved;
}

namespace {

// What load_world_or_blank does, telling what the load came to.
FileResult load_or_blank(std::string_view name, std::string_view extension, std::string_view shown) {
  FileResult result = load_world_on_screen(name, extension, shown);
  bool loaded = static_cast<bool>(result);
  // A damaged file opens mended; the author is told so before going on.
  if (loaded && !result.mended.empty()) show_sidebar_notice("Damaged boards", "were mended");
  if (!loaded) {
    // A load that failed part-way leaves no world; one that failed at once
    // is treated alike, so the editor always goes on with a whole world.
    new_world();
    error_beep();
  }
  return result;
}

}  // namespace

bool load_world_or_blank(std::string_view name, std::string_view extension) {
  return static_cast<bool>(load_or_blank(name, extension, {}));
}

bool prompt_load_world() {
  // The list is the only thing shown meanwhile: the scratch buffer makes
  // room for it and is obtained again at the same size afterwards.
  uint16_t buffer_size = io_buffer.size;
  io_buffer_release();
  ChosenFile chosen = choose_file("MYR Worlds", kWorldExtension, worlds_list_position);
  io_buffer_obtain(buffer_size);
  if (chosen.name.empty() || !confirm_open_elsewhere(chosen.name + chosen.extension)) return false;
  bool loaded = load_world_or_blank(chosen.name, chosen.extension);
  fill_board_dissolve(kDissolveCharacter, kDissolveColour);
  return loaded;
}

namespace {

// The line told when the world named at start did not open.
std::string start_failure(std::string_view shown, const std::string& why, uint16_t code) {
  std::string line = std::string(shown) + ": " + why;
  if (code != 0) line += " (Error # " + std::to_string(code) + ")";
  return line;
}

// A world named at start that cannot be opened: the box says why, and the
// editor goes on with a blank world, as after a failed load from the list.
OpenedWorld refuse_world_path(uint16_t code, std::string_view shown, const std::string& why) {
  report_file_error(code, shown);
  new_world();
  error_beep();
  return {.loaded = false, .failure = start_failure(shown, why, code)};
}

OpenedWorld load_world_at_start(std::string_view name, std::string_view extension, std::string_view shown) {
  FileResult result = load_or_blank(name, extension, shown);
  if (result) return {.loaded = true, .failure = {}};
  return {.loaded = false, .failure = start_failure(shown, file_failure_text(result), result.code)};
}

}  // namespace

OpenedWorld open_world_path(std::string_view path) {
  std::filesystem::path given(path);
  std::string name = given.filename().string();
  // "HARBOR", "harbor.myr" and "Harbor.MYR" all name HARBOR.MYR; the world
  // takes the name its file has on disk, as the world list would show it.
  const std::string_view extension = kWorldExtension;
  const bool has_extension =
      name.size() > extension.size() && upper_case(name.substr(name.size() - extension.size())) == extension;
  // The box and the line afterwards name the file as given, with the
  // extension it is looked for with.
  const std::string shown = std::string(path) + (has_extension || name.empty() ? "" : std::string(extension));
  // A path ending in "/" names a folder, not a world: the editor stays where
  // it was started rather than working somewhere the author did not mean.
  if (name.empty()) return refuse_world_path(kIoFileNotFound, shown, "a folder, not a world file");
  if (given.has_parent_path() && !change_directory(given.parent_path().string())) {
    uint16_t code = take_io_result();
    return refuse_world_path(code, shown, io_error_text(code));
  }
  // A file of exactly the name given wins over one in another letter case
  // (harbor.myr beside HARBOR.MYR), as choosing it from the list would.
  const std::string given_name = name;
  if (has_extension) name.resize(name.size() - extension.size());
  const bool exact_file = has_extension && resolve_file_name(given_name) == given_name;
  const std::string stored = exact_file ? given_name : resolve_file_name(name + std::string(extension));
  if (stored.size() != name.size() + extension.size()) return load_world_at_start(name, extension, shown);
  // Another editor with the world open is asked about first; no leaves
  // everything as it was.
  if (!confirm_open_elsewhere(stored)) return {};
  return load_world_at_start(stored.substr(0, name.size()), stored.substr(name.size()), shown);
}
