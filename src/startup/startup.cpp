#include "startup/startup.h"

#include <string>

#include "editor/editor_loop.h"
#include "editor/editor_state.h"
#include "panels/debug_command.h"
#include "panels/help_data.h"
#include "panels/panel_files.h"
#include "panels/text_editor.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/resident_pages.h"
#include "platform/sound.h"
#include "platform/termination.h"
#include "platform/video.h"
#include "view/board_view.h"
#include "view/text_panel.h"
#include "world/actors.h"
#include "world/board_store.h"
#include "world/rescue.h"
#include "world/world.h"

namespace {

// The console colours at start, given back at the end.
struct SavedColours {
  uint8_t text_colour = 7;
  uint8_t background = 0;
};

// Start step 1: the layers in their order. The block store needs nothing.
void start_layers() {
  connect_layers();
  video_init();
  sound_init();
  input_init();
  printer_init();
  data_index_reset();
  data_file_name = "MYR.DAT";
}

// Start steps 7 to 9: the display, the panels, the buffer and a blank world.
void prepare_editor() {
  video_install(1);
  panels_init();
  io_buffer_obtain(kIoBufferStartSize);
  cursor_hide();
  console_clear();
  game_speed = 4;
  debug_mode = false;
  transfer_file_name.assign("TEMP");
  reset_list_positions();
  new_world();
}

void shut_down(const SavedColours& saved) {
  sound_uninstall();
  sound_stop();
  video_uninstall();
  console_text_colour(saved.text_colour);
  console_background(saved.background);
  console_window(1, 1, kScreenWidth, kScreenHeight);
  console_clear();
  cursor_show();
  backend->present();
}

}  // namespace

void connect_layers() {
  set_cell_redraw(draw_cell);
  install_panel_services();
}

int run_program(const CommandLine& line) {
  // The platform's own console set-up comes before every layer.
  backend->install();
  start_layers();
  // Raw mode already keeps Ctrl-C and Ctrl-Break from ending the program.
  SavedColours saved{console.text_colour, console.background};
  bool aborted = !show_configuration_screen(line.video_choice);
  std::string start_failure;
  if (line.no_snow) video.no_snow = true;
  allocation_policy = AllocationPolicy::kStop;
  if (!aborted) {
    prepare_editor();
    // Ended from outside or by a run-time stop, unsaved work goes to a
    // rescue file rather than being lost.
    install_rescue_hooks([] {
      // What the open program or text editor holds counts as unsaved too.
      RescueWork work;
      bool program_stored = take_open_text_for_rescue(work.text);
      work.world = world_changed || program_stored;
      return work;
    });
    // Everything is started: what the start alone read of the program and
    // its libraries is given back before the world is read in.
    release_start_up_pages();
    start_failure = run_world_editor(line.world);
    io_buffer_release();
  }
  shut_down(saved);
  backend->restore();
  // The error box is gone with the screen; the line stays in the shell.
  if (!start_failure.empty()) tell_on_standard_error("myr: " + start_failure);
  return 0;
}
