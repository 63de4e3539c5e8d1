#include "startup/startup.h"

#include <cctype>
#include <string>

#include "editor/editor_loop.h"
#include "panels/text_panel.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/video.h"
#include "world/board_store.h"
#include "world/world.h"

bool is_no_snow_switch(const char* argument) {
  std::string upper;
  for (const char* p = argument; *p; ++p) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*p))));
  return upper == "/NOSNOW";
}

namespace {

void read_command_line(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (is_no_snow_switch(argv[i])) video.no_snow = true;
  }
}

// Start step 1: the layers in their order. Each layer adds its own set-up
// here as it is built.
void start_layers() {
  video_init();
  sound_init();
  input_init();
  printer_init();
}

void shut_down() {
  sound_uninstall();
  sound_stop();
  video_uninstall();
  screen_clear(0x07);
  cursor_show();
  backend->present();
}

}  // namespace

int run_program(int argc, char** argv) {
  start_layers();
  bool aborted = !show_configuration_screen();
  read_command_line(argc, argv);
  allocation_policy = AllocationPolicy::kStop;
  if (!aborted) {
    video_install(1);
    panels_init();
    io_buffer_obtain(kIoBufferStartSize);
    cursor_hide();
    screen_clear(0x07);
    new_world();
    run_world_editor();
    io_buffer_release();
  }
  shut_down();
  return 0;
}
