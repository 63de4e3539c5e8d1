/*
 * Defines the one shared `editor` record, starting from its header's default values.
 */
#include "editor/editor_state.h"

EditorState editor;
