#include "editor/editor_state.h"

EditorState editor;

void mark_world_changed() { editor.world_changed = true; }
