#pragma once
// The text editor: edits the lines of a text panel inside its open window,
// for actor programs (with the colour syntax and ".TXT" import and export)
// and for any text file opened from the world editor.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "panels/text_editor_keys.h"

struct TextPanel;

// Whether the editor colours each line by its first character, as an
// object's program is shown, or shows plain text.
enum class TextColouring : uint8_t { kPlain, kProgram };

// Runs the editor on a panel whose window is open, until Esc with no
// selection (input.key is then 27). The text never grows past
// `length_limit` characters and line ends.
void edit_text(TextPanel& panel, std::string_view extension, TextColouring colouring,
               int length_limit = kNoLengthLimit);
// Clears the sidebar, draws the key legend, then runs edit_text.
void edit_text_with_legend(TextPanel& panel, std::string_view extension, TextColouring colouring,
                           int length_limit = kNoLengthLimit);

// Fills the panel with the actor's program, one line per piece ended by a
// character 13; characters after the last 13 make a last line.
void panel_from_program(int actor_index, TextPanel& panel);
// Edits the actor's program in a window titled `title` and stores it back
// into the actor and every actor sharing its text. A text that cannot be
// stored (too long, or one that would make the board too large to pack) is
// refused with a sidebar message and the old program stays. input.key is
// 0 afterwards.
void edit_actor_program(int actor_index, std::string_view title);
// The world editor's file-open command: asks for a name, loads it from
// disk and edits it. Saved only by Ctrl-S.
void open_text_file();

// For a rescue, what the open editor run holds that is not stored yet,
// taken as Escape would take it: an actor's changed program goes into the
// actor and every actor sharing it (true is returned then); a changed text
// file, or a program the board cannot take, is given back in `lines`
// (empty when there is nothing to write). Draws nothing.
bool take_open_text_for_rescue(std::vector<std::string>& lines);

// The extension the open command edits a file under: the text from a "."
// among the name's last five characters (the leftmost such, at most four
// characters), else ".HLP".
std::string extension_of(std::string_view name);
