#pragma once
// The program's start and stop sequence around the one run of the editor.
#include "startup/command_line.h"

// Connects the lower layers to the ones above them, the one place where
// the program is put together: the actor operations redraw the cells they
// change through the board view, and the text panels load linked texts and
// print through the help layer. Start-up calls it first; the screen tests'
// harness, the benchmarks and the fuzz targets call it too.
void connect_layers();

// Runs the whole program with the backend already installed, as the
// command line asks; returns the exit code (0 after a quit or an abort on
// the configuration screen).
int run_program(const CommandLine& line);

// The configuration screen and its two questions; false when the user
// pressed Escape at either. A video mode chosen ahead answers its question;
// with that and no controller to ask about, the screen is not shown at all.
bool show_configuration_screen(VideoChoice video_choice = VideoChoice::kAsk);
