#pragma once
// The program's start and stop sequence around the one run of the editor.

// Connects the lower layers to the ones above them, the one place where
// the program is put together: the actor operations redraw the cells they
// change through the board view, and the text panels load linked texts and
// print through the help layer. Start-up calls it first; the screen tests'
// harness, the benchmarks and the fuzz targets call it too.
void connect_layers();

// Runs the whole program with the backend already installed; returns the
// exit code (0 after a quit or an abort on the configuration screen).
int run_program(int argc, char** argv);

// True when an argument is the no-snow switch, in any letter case.
bool is_no_snow_switch(const char* argument);
// Reads the arguments after the program name: the no-snow switch sets
// `video.no_snow`; everything else is ignored.
void read_command_line(int argc, char** argv);

// The configuration screen and its two questions; false when the user
// pressed Escape at either.
bool show_configuration_screen();
