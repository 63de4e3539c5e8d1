#pragma once
// Memory the program holds only because start-up touched it.

// Gives back the pages of program and library code and read-only data
// that are in memory now: starting (loading the libraries, binding their
// symbols, the streams' and locales' set-up, reading the terminal's
// description) reads far more of them than editing ever does, and each
// stays resident, counted against the editor, until the program ends. The
// pages the editor goes on to use come back from the page cache as it runs
// them. Written pages (data, relocated tables) are never touched.
void release_start_up_pages();
