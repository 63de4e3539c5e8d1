#pragma once
// The world editor: the program's one main loop.

// Runs the editor on the world in memory until the user quits.
void run_world_editor();
