#pragma once
// The author's side of the undo history: Ctrl-Z, Ctrl-Y and the history
// window of U.

// Undo and redo one step and show what was undone or redone in the
// sidebar's message rows.
void undo_command();
void redo_command();
// The list of steps, newest first, with the present state marked; Enter
// brings the world to the state after the chosen step, Escape changes
// nothing.
void history_window();
