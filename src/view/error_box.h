#pragma once
// The error jingle with its pause, and the window that reports a failed
// file operation.

// Sounds the error jingle and holds the program for two seconds.
void error_beep();
// True when the last file operation failed; the error window has then been
// shown and closed. Reads (and so resets) io_result.
bool report_io_error();
