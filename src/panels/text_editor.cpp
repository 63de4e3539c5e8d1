// Sections: panel and text; the key loop; actor programs; the file-open
// command.
#include "panels/text_editor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "panels/file_lists.h"
#include "panels/help_data.h"
#include "panels/panel_files.h"
#include "panels/text_editor_outside.h"
#include "panels/text_editor_undo.h"
#include "panels/text_editor_view.h"
#include "platform/input.h"
#include "platform/video.h"
#include "view/error_box.h"
#include "view/sidebar.h"
#include "view/text_panel.h"
#include "world/board_store.h"
#include "world/journal.h"
#include "world/records.h"
#include "world/world.h"

namespace {

// The editor run open right now, kept where a rescue can reach it: the
// author's unsaved text must not die with the program.
struct OpenEdit {
  TextEditState* edit = nullptr;        // the run, null when none is open
  std::vector<std::string> original;    // its lines as the run began
  int actor_index = -1;                 // the actor whose program it is; -1: a text file
  std::vector<int> sharing;             // the actors sharing that program
  std::vector<std::string> journaled;   // its lines as the journal last recorded them
};
OpenEdit open_edit;

void journal_open_program();

// Makes a run reachable for the time it is open, and a program typed in it
// journaled once the keys pause.
class OpenEditScope {
 public:
  explicit OpenEditScope(TextEditState& edit) : pauses_(journal_open_program) {
    open_edit.edit = &edit;
    open_edit.original = edit.lines;
    open_edit.journaled = edit.lines;
  }
  ~OpenEditScope() { open_edit.edit = nullptr; }
  OpenEditScope(const OpenEditScope&) = delete;
  OpenEditScope& operator=(const OpenEditScope&) = delete;

 private:
  InputPauseWatch pauses_;
};

// ---- panel and text -----------------------------------------------------------

// The editor works on its own copy of the lines; the panel gets them back
// before a save and when the run ends.
void take_panel_lines(TextEditState& edit, const TextPanel& panel) {
  edit.lines.clear();
  for (int n = 1; n <= panel.line_count; ++n) edit.lines.emplace_back(panel_line(panel, n));
}

void give_panel_lines(const TextEditState& edit, TextPanel& panel) {
  panel_clear(panel);
  for (const std::string& text : edit.lines) panel_add_line(panel, text);
  panel.position = static_cast<int16_t>(std::min<int>(edit.position, std::max<int>(panel.line_count, 1)));
}

// ---- the key loop -------------------------------------------------------------

// What a paste left out is told once the keys stop coming, and told again
// if more of it comes; the beep marks the first telling only.
void tell_left_out(TextEditState& edit, int& told) {
  int left_out = edit.paste.left_out;
  if (left_out == told) return;
  std::string first = "Text full: " + std::to_string(left_out);
  const char* second = left_out == 1 ? "line left out" : "lines left out";
  if (told == 0) {
    show_sidebar_notice(first, second);
  } else {
    show_sidebar_message(first, second);
  }
  told = left_out;
}

// Waits for a key or a mouse report, noting whether Shift was down at any
// poll of the wait.
bool wait_for_key(TextEditState& edit, int& told) {
  bool shift = false;
  PasteTyping typing;  // pasted text is typed into the text
  for (;;) {
    input_update();
    shift = shift || input.shift_held;
    if (input.key != 0 || input.pointer.action != PointerAction::kNone) return shift;
    tell_left_out(edit, told);
  }
}

// Escape in the picker cancels it alone: nothing is typed, the character
// stays the one picked before, and the editor stays open.
void pick_custom_character(TextEditState& edit) {
  uint8_t before = edit.custom_character;
  prompt_character(PromptUse::kEdit, 63, 3, "Character?", edit.custom_character);
  if (input.key == KEY_ESCAPE) {
    edit.custom_character = before;
    input.key = 0;
  } else {
    type_character(edit, edit.custom_character);
  }
  clear_sidebar_message();
}

// A file longer than the editor holds, or with lines wider than it, is cut
// as it opens; the author is told what went, so a shortened copy is never
// saved unknowingly.
void tell_cut_file(const TextPanel& panel) {
  bool lines_dropped = panel.file_lines > kPanelCapacity;
  if (!lines_dropped && panel.lines_shortened == 0) return;
  if (lines_dropped) {
    show_sidebar_notice("Only " + std::to_string(kPanelCapacity) + " of " + std::to_string(panel.file_lines),
                        panel.lines_shortened > 0 ? "lines kept, cut" : "lines kept");
  } else {
    show_sidebar_notice(std::to_string(panel.lines_shortened) + " long lines",
                        "cut to " + std::to_string(kPanelLineLength) + " chars");
  }
}

// Ctrl-O: replaces the text by a file from the list of the run's extension.
void open_into_editor(TextEditState& edit, TextPanel& panel) {
  ChosenFile chosen = choose_file("Text Files", edit.extension, text_files_list_position);
  if (!panel_cancelled && !chosen.name.empty()) {
    panel_clear(panel);
    panel_load(panel, "*" + chosen.name + chosen.extension, MissingText::kReport);
    take_panel_lines(edit, panel);
    tell_cut_file(panel);
    if (edit.lines.empty()) edit.lines.emplace_back();
    clear_selection(edit);
    edit.redraw_all = true;
  }
  input.key = 0;
}

// Ctrl-S: writes every line under a typed name and the run's extension.
void save_from_editor(const TextEditState& edit, TextPanel& panel) {
  std::string name;
  prompt_string("Filename", edit.extension, name, FieldMode::kName);
  if (input.key != KEY_ESCAPE && !name.empty()) {
    give_panel_lines(edit, panel);
    panel_save(panel, name + edit.extension);
  }
  input.key = 0;
}

// Ctrl-E: the text back from the author's own editor is a new text, with
// the cursor kept on its line where the text still has it.
void edit_outside(TextEditState& edit) {
  if (!edit_in_own_editor(edit)) return;
  clear_selection(edit);
  edit.redraw_all = true;
}

void act_on_key(TextEditState& edit, TextPanel& panel, TextUndo& undo, bool shift) {
  bool pointer = input.pointer.action != PointerAction::kNone;
  if (!pointer && input.key != ctrl_key('Z')) undo_before_key(undo, edit, text_change_of_key(input.key, input.key_from_paste));
  if (input.key_from_paste) {
    apply_pasted_key(edit, input.key);
    return;
  }
  if (input.pointer.action != PointerAction::kNone) {
    apply_edit_pointer(edit, input.pointer);
    return;
  }
  switch (input.key) {
    case KEY_ESCAPE:
      if (edit.has_selection()) {
        clear_selection(edit);
        input.key = 0;
        edit.redraw_all = true;
      }
      break;
    case KEY_F10: pick_custom_character(edit); break;
    case ctrl_key('O'): open_into_editor(edit, panel); break;
    case ctrl_key('S'): save_from_editor(edit, panel); break;
    case ctrl_key('E'): edit_outside(edit); break;
    case ctrl_key('Z'): undo_last_change(undo, edit); break;
    default: apply_edit_key(edit, input.key, shift); break;
  }
}

}  // namespace

void edit_text(TextPanel& panel, std::string_view extension, TextColouring colouring, int length_limit) {
  TextEditState edit;
  take_panel_lines(edit, panel);
  edit.extension = std::string(extension.substr(0, 4));
  edit.colour_syntax = colouring == TextColouring::kProgram;
  edit.length_limit = length_limit;
  start_edit_run(edit);
  OpenEditScope open_scope(edit);
  redraw_text(edit, TextRedraw::kWhole);
  panel_title_row(panel.title);
  int left_out_told = 0;  // lines of the paste under way the author was told of
  TextUndo undo;
  do {
    draw_insert_state(edit);
    clamp_column(edit);
    bool shift = wait_for_key(edit, left_out_told);
    if (!input.key_from_paste) {
      // The paste is over: what it left out is told before the key acts.
      tell_left_out(edit, left_out_told);
      end_paste(edit);
      left_out_told = 0;
    }
    edit.target_line = edit.position;
    act_on_key(edit, panel, undo, shift);
    redraw_text(edit, settle_after_key(edit));
  } while (input.key != KEY_ESCAPE);
  end_edit_run(edit);
  give_panel_lines(edit, panel);
}

void edit_text_with_legend(TextPanel& panel, std::string_view extension, TextColouring colouring,
                           int length_limit) {
  sidebar_clear();
  draw_editor_legend();
  tell_cut_file(panel);
  edit_text(panel, extension, colouring, length_limit);
}

// ---- actor programs -------------------------------------------------------------

namespace {

constexpr uint8_t kLineEnd = 13;

ProgramText program_of_lines(const std::vector<std::string>& lines) {
  std::vector<uint8_t> bytes;
  for (const std::string& text : lines) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(kLineEnd);
  }
  return bytes.empty() ? nullptr : make_program(std::move(bytes));
}

ProgramText program_of_panel(const TextPanel& panel) {
  std::vector<std::string> lines;
  for (int n = 1; n <= panel.line_count; ++n) lines.emplace_back(panel_line(panel, n));
  return program_of_lines(lines);
}

// The actors whose program is the same text as the actor's own.
std::vector<int> actors_sharing(int actor_index) {
  std::vector<int> sharing;
  const Actor& actor = board.actors[actor_index];
  if (actor.program_length <= 0 || !actor.program) return sharing;
  for (int i = 0; i <= board.actor_count && i <= kMaxActorIndex; ++i) {
    if (board.actors[i].program == actor.program) sharing.push_back(i);
  }
  return sharing;
}

void give_program(const std::vector<int>& actors, const ProgramText& program, int16_t length) {
  for (int i : actors) {
    board.actors[i].program = program;
    board.actors[i].program_length = length;
  }
}

// The sharers with the actor itself among them.
std::vector<int> with_actor(int actor_index, std::vector<int> actors) {
  if (std::find(actors.begin(), actors.end(), actor_index) == actors.end()) actors.push_back(actor_index);
  return actors;
}

// Puts the new text into the actor and its sharers, unless the text is too
// long for a program length or the board would no longer pack: a board
// above 65500 bytes could not be stored at all. Returns why it was refused,
// or null when it was stored.
const char* put_program(int actor_index, std::vector<int> actors, const ProgramText& program) {
  actors = with_actor(actor_index, std::move(actors));
  size_t length = program ? program->size() : 0;
  if (length > static_cast<size_t>(kMaxProgramLength)) return "Program too long!";
  const Actor& actor = board.actors[actor_index];
  ProgramText old_program = actor.program;
  int16_t old_length = actor.program_length;
  give_program(actors, program, static_cast<int16_t>(length));
  if (packed_board_size() > static_cast<uint32_t>(kMaxPackedBoardSize)) {
    give_program(actors, old_program, old_length);
    return "Board too large!";
  }
  return nullptr;
}

void store_program(int actor_index, const std::vector<int>& actors, const TextPanel& panel) {
  if (const char* reason = put_program(actor_index, actors, program_of_panel(panel))) {
    show_sidebar_notice(reason, "Old program kept");
  }
}

}  // namespace

void panel_from_program(int actor_index, TextPanel& panel) {
  panel_reset(panel);
  const Actor& actor = board.actors[actor_index];
  if (actor.program_length <= 0 || !actor.program) return;
  size_t length = std::min<size_t>(static_cast<size_t>(actor.program_length), actor.program->size());
  std::string collected;
  for (size_t i = 0; i < length; ++i) {
    uint8_t c = (*actor.program)[i];
    if (c == kLineEnd) {
      panel_add_line(panel, collected);
      collected.clear();
    } else {
      collected.push_back(static_cast<char>(c));
    }
  }
  if (!collected.empty()) panel_add_line(panel, collected);
}

void edit_actor_program(int actor_index, std::string_view title) {
  TextPanel panel;
  panel_reset(panel);
  panel.title = std::string(title.substr(0, kPanelLineLength));
  panel_open_window(panel);
  panel_from_program(actor_index, panel);
  std::vector<int> sharing = actors_sharing(actor_index);
  open_edit.actor_index = actor_index;
  open_edit.sharing = sharing;
  edit_text_with_legend(panel, ".TXT", TextColouring::kProgram, kMaxProgramLength);
  open_edit.actor_index = -1;
  panel_close_window(panel);
  store_program(actor_index, sharing, panel);
  panel_clear(panel);
  input.key = 0;
}

namespace {

// A program being typed is the author's work as much as a plot: the world
// with it in place, as Escape would store it, is journaled, and the actors
// get their old program back until the editor closes.
void journal_open_program() {
  if (open_edit.edit == nullptr || open_edit.actor_index < 0 || open_edit.edit->lines == open_edit.journaled) return;
  open_edit.journaled = open_edit.edit->lines;
  TextEditState ended = *open_edit.edit;
  end_edit_run(ended);
  const Actor& actor = board.actors[open_edit.actor_index];
  ProgramText old_program = actor.program;
  int16_t old_length = actor.program_length;
  std::vector<int> actors = with_actor(open_edit.actor_index, open_edit.sharing);
  if (put_program(open_edit.actor_index, actors, program_of_lines(ended.lines)) != nullptr) return;
  journal_record_now();
  give_program(actors, old_program, old_length);
}

}  // namespace

// ---- the file-open command --------------------------------------------------------

std::string extension_of(std::string_view name) {
  size_t length = name.size();
  size_t first = length >= 5 ? length - 5 : 0;
  for (size_t i = first; i < length; ++i) {
    if (name[i] == '.') return std::string(name.substr(i, 4));
  }
  return ".HLP";
}

void open_text_file() {
  TextPanel panel;
  panel_reset(panel);
  std::string name;
  prompt_file_name("File to open?", name);
  // Esc at the name cancels; Enter on an empty name starts a new, untitled
  // text that Ctrl-S can save.
  if (input.key == KEY_ESCAPE) return;
  // A refused name opens nothing: there is no file it could be saved as.
  if (!name.empty() && refuse_name_outside_folder(name)) return;
  if (!name.empty()) panel_load(panel, "*" + name, MissingText::kReport);
  panel.title = name.substr(0, kPanelLineLength);
  panel_open_window(panel);
  edit_text_with_legend(panel, extension_of(name), TextColouring::kPlain);
  panel_close_window(panel);
  panel_clear(panel);
}

// ---- rescue ------------------------------------------------------------------------

bool take_open_text_for_rescue(std::vector<std::string>& lines) {
  lines.clear();
  if (open_edit.edit == nullptr || open_edit.edit->lines == open_edit.original) return false;
  // What Escape would keep: the run's end drops an empty last line.
  TextEditState ended = *open_edit.edit;
  end_edit_run(ended);
  if (open_edit.actor_index < 0) {
    lines = ended.lines;
    return false;
  }
  int actor_index = open_edit.actor_index;
  // A program the board cannot take is not lost either: it goes beside
  // the world as a text.
  if (put_program(actor_index, open_edit.sharing, program_of_lines(ended.lines)) != nullptr) {
    lines = ended.lines;
    return false;
  }
  open_edit.original = open_edit.edit->lines;
  return true;
}
