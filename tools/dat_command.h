#pragma once
// myrtool dat OUT.DAT FILE...: packs help texts into a help data file.

// Runs the subcommand on the arguments after "dat"; returns the exit status.
int run_dat_command(int argc, char** argv);
