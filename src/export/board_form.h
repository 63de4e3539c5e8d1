#pragma once
// The open board as a part of the world's text form, and back: its title and
// settings by name, its 25 rows of cells as 25 strings (each cell four hex
// digits, element then colour, one space between cells), and its actors with
// their programs as lists of lines.
#include <cstdint>
#include <string>

#include "export/form_fields.h"

// The open board as text. Programs shared by several actors are written once,
// with the first actor holding them; the others say whose they share.
// Left out, "actors" is missing: for a comparison that looks at the
// actors' records first.
enum class ActorsInForm : uint8_t { kWritten, kLeftOut };
TextForm board_form(ActorsInForm actors_in_form = ActorsInForm::kWritten);
// Makes the open board what the form at `pointer` describes; raises a
// FormFault for anything it cannot hold. The board must then be packed.
void read_board_form(const TextForm& form, const std::string& pointer);

// The 60 cells of visible row y as its text, and back (a fault names the cell).
std::string row_text(int y);
void read_row_text(const TextForm& value, const std::string& pointer, size_t index, int y);
