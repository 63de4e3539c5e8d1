/*
 * Runs the author's player program on a temporary copy of the edited world. The command reads the
 * setting, writes the copy into a private folder, builds the shell command line and hands the
 * terminal over until the player ends. The folder is then removed and the kind of end picks the
 * sidebar notice, if one is due.
 */
#include "editor/play_test.h"

#include <string>

#include "editor/editor_sidebar.h"
#include "editor/editor_state.h"
#include "platform/files.h"
#include "platform/handover.h"
#include "view/error_box.h"
#include "world/records.h"
#include "world/world_files.h"

namespace {

constexpr const char* kPlayerSetting = "MYR_PLAYER";
constexpr const char* kNeverSavedName = "PLAYTEST";

// The name the player is given: the world's own, so a player that shows
// the file's name shows the author's world.
std::string copy_name() {
  if (world_file_name.length == 0) return std::string(kNeverSavedName) + kWorldExtension;
  return world_file_name.str() + (world_file_extension.empty() ? std::string(kWorldExtension) : world_file_extension);
}

std::string own_world_path() {
  if (world_file_name.length == 0) return {};
  // Unlike the copy's name, this one gets no default extension when the world has none.
  std::string file = world_file_name.str() + world_file_extension;
  std::string resolved = resolve_file_name(file);
  return full_path(resolved.empty() ? file : resolved);
}

// The notice a player's end is worth; nothing for a clean end.
void tell_how_it_ended(const ProgramEnd& end) {
  switch (end.kind) {
    case ProgramEndKind::kExited:
      if (end.number == 0) return;
      // The shell's own status for a command it cannot find.
      if (end.number == 127) {
        show_sidebar_notice("Player not found", "See MYR_PLAYER");
      } else {
        show_sidebar_notice("Player ended", "with status " + std::to_string(end.number));
      }
      break;
    case ProgramEndKind::kKilled:
      show_sidebar_notice("Player killed", "by signal " + std::to_string(end.number));
      break;
    case ProgramEndKind::kNotStarted: show_sidebar_notice("Player could not", "be started"); break;
    // The editor is ending: the rescue comes next, not a notice.
    case ProgramEndKind::kEditorEnding: return;
  }
  // Reached only when a notice was shown: a clean exit and an ending editor return earlier.
  editor.message_shown = true;
}

}  // namespace

std::string player_command(std::string_view setting, const PlayTestFiles& files) {
  std::string command;
  bool world_named = false;
  for (size_t i = 0; i < setting.size(); ++i) {
    // The zero stands in past the end, so a lone % closing the setting is copied as it is.
    char next = i + 1 < setting.size() ? setting[i + 1] : '\0';
    if (setting[i] != '%' || (next != 'f' && next != 'b' && next != 'w' && next != '%')) {
      command += setting[i];
      continue;
    }
    // Steps over the second character; otherwise the second % of "%%f" would start a %f of its
    // own.
    ++i;
    if (next == 'f') {
      command += shell_quoted(files.world);
      world_named = true;
    } else if (next == 'b') {
      command += shell_quoted(std::to_string(files.board));
    } else if (next == 'w') {
      command += shell_quoted(files.own_world);
    } else {
      command += '%';
    }
  }
  // Only %f counts here: "go %x 5%% %w" keeps %x, turns %% into %, fills in %w and still gets the
  // copy's path after a space.
  if (!world_named) command += " " + shell_quoted(files.world);
  return command;
}

void play_test_command() {
  std::string setting = environment_setting(kPlayerSetting);
  if (setting.find_first_not_of(" \t") == std::string::npos) {
    show_sidebar_notice("No player set", "See MYR_PLAYER");
    editor.message_shown = true;
    return;
  }
  std::string folder = make_private_folder();
  PlayTestFiles files{.world = folder + "/" + copy_name(),
                      .board = world_header.current_board,
                      .own_world = own_world_path()};
  // The folder is tested first, so with no folder the path, then just "/" and the name, is never
  // written to.
  if (folder.empty() || !save_world_copy(files.world)) {
    remove_private_folder(folder);
    show_sidebar_notice("Could not write", "the world to play");
    editor.message_shown = true;
    return;
  }
  ProgramEnd end = run_handing_over(player_command(setting, files));
  // Comes before the check for an ending editor, so the copy is removed on that path too.
  remove_private_folder(folder);
  if (end.kind == ProgramEndKind::kEditorEnding) return;
  refresh_editor_screen();
  tell_how_it_ended(end);
}
