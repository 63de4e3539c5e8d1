#pragma once
// Moving text between panels and the outside world: saving a panel as a text
// file, printing it, showing a file in the help viewer, and the sidebar
// prompt that asks for a file name.
#include <string>
#include <string_view>

struct TextPanel;

#include "panels/file_names.h"

// Connects the text panels to the help data and the printer: a "-" link
// loads its text with panel_load, Alt-P prints with panel_print.
void install_panel_services();

// Writes every line of the panel to the named text file, each ending with
// characters 13 and 10. Failures are shown in the error box and stop the
// writing; the panel is unchanged.
void panel_save(const TextPanel& panel, std::string_view name);

// The form a line takes on paper: centred lines centred on 80 columns,
// links and labels by their text alone, plain lines indented by ten.
std::string printed_form(std::string_view line);
// Prints every line on the printer channel, then a form feed. A failed write
// closes the channel and stops at once, without the form feed. A printer
// that cannot be opened or written, or a command that fails, is reported in
// the sidebar's rows 4 and 5 with the error beep.
void panel_print(const TextPanel& panel);

// Shows the named help or text file in a viewer window with the help header,
// titled `title`. A text that yields no lines is not shown: false.
bool show_file(std::string_view name, std::string_view title);

// Asks for a file name in the sidebar; empty when nothing was typed.
void prompt_file_name(std::string_view prompt, std::string& result);
