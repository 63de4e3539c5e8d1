#pragma once
// The error jingle with its pause, and the window that reports a failed
// file operation.

#include <cstdint>
#include <string_view>

// Sounds the error jingle and holds the program for two seconds.
void error_beep();
// The jingle alone, for a question that is answered while it plays.
void error_jingle();
// Blanks sidebar rows 3-5, where a message shows.
void clear_sidebar_message();
// Blanks sidebar rows 3-5 and shows a two-line message on rows 4 and 5 in
// yellow on blue.
void show_sidebar_message(std::string_view first, std::string_view second);
// The message, then error_beep so it can be read.
void show_sidebar_notice(std::string_view first, std::string_view second);
// True when the last file operation failed; the error window has then been
// shown and closed. Reads (and so resets) io_result.
bool report_io_error();
// Shows the error window for the failed file operation numbered `code` until
// the user leaves it; nothing for 0. True when it was shown. A `file` given
// is named below the heading (its end, where it is too long to show whole).
bool report_file_error(uint16_t code, std::string_view file = {});
