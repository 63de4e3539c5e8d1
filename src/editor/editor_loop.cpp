#include "editor/editor_loop.h"

#include "platform/input.h"

// FIXME: the editor is not built yet; Escape leaves it.
void run_world_editor() {
  do {
    input_wait_key();
  } while (input.key != KEY_ESCAPE);
}
