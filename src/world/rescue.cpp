// Sections: names; writing one rescue file; the message; the rescue; hooks.
#include "world/rescue.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/run_time_stop.h"
#include "platform/termination.h"
#include "world/board_store.h"
#include "world/journal.h"
#include "world/records.h"
#include "world/world_files.h"

// ---- names -------------------------------------------------------------------

std::string rescue_file_name(int k, std::string_view extension) {
  return "RESCUE" + std::to_string(k) + std::string(extension);
}

namespace {

// ---- writing one rescue file ---------------------------------------------------

// After pack_board the actors' texts are gone while their lengths stay; a
// board in that state is closed and its stored copy is the one to keep.
bool board_is_open() {
  int count = std::min<int>(board.actor_count, kMaxActorIndex);
  for (int i = 0; i <= count; ++i) {
    if (board.actors[i].program_length > 0 && !board.actors[i].program) return false;
  }
  return true;
}

// Writes the first block and every stored board, then closes; false at the
// first failure, with io_result set.
bool write_world_file(const std::string& name) {
  ByteFile file;
  if (!file_create(file, name, ReplaceMode::kNever)) return false;
  ensure_io_buffer(kWorldFirstBlockSize);
  write_first_block(io_buffer.data.get());
  bool ok = file_write(file, io_buffer.data.get(), kWorldFirstBlockSize);
  for (int16_t n = 0; ok && n <= board_store.last_board; ++n) {
    // A stop inside pack_board can leave a size whose block is already
    // released; that board has nothing left to save, and reading the empty
    // block would stop the rescue itself.
    if (board_store.blocks[n].kind != 1) board_store.sizes[n] = 0;
    ok = write_board_entry(file, n);
  }
  if (!ok) {
    file_discard(file);
    return false;
  }
  file_close(file);
  return io_result == 0;
}

bool write_text_file(const std::string& name, const std::vector<std::string>& lines) {
  TextFile text;
  if (!text_create(text, name, ReplaceMode::kNever)) return false;
  bool ok = true;
  for (const std::string& line : lines) ok = ok && text_write_line(text, line);
  if (!ok) {
    file_discard(text.file);
    return false;
  }
  text_close(text);
  return io_result == 0;
}

// Writes a rescue file under the first number from `first` whose name no
// file has (taken again if another program takes it meanwhile). The number
// used, or 0 with `error` set.
int write_under_free_number(int first, std::string_view extension, const std::function<bool(const std::string&)>& write,
                            std::string& name, uint16_t& error) {
  for (int k = first; k <= kMostRescueFiles; ++k) {
    name = rescue_file_name(k, extension);
    take_io_result();  // an unread failure would hold every file operation up
    if (write(name)) return k;
    error = take_io_result();
    if (error != kIoFileExists) return 0;
  }
  return 0;
}

bool name_taken(const std::string& name) {
  ByteFile file;
  bool found = file_open_read(file, name);
  file_close(file);
  take_io_result();
  return found;
}

// The first number under which every file to be written is free, so that
// a world and its text are found side by side.
int first_free_number(bool world, bool text) {
  for (int k = 1; k <= kMostRescueFiles; ++k) {
    bool world_free = !world || !name_taken(rescue_file_name(k, kWorldExtension));
    bool text_free = !text || !name_taken(rescue_file_name(k, kRescueTextExtension));
    if (world_free && text_free) return k;
  }
  return 1;
}

// ---- the message ----------------------------------------------------------------

std::string describe_world(const RescueResult& result) {
  if (!result.written) {
    return "the unsaved world could not be rescued: " + result.file_name + " could not be written (Error # " +
           std::to_string(result.error) + ")";
  }
  std::string line = "the unsaved world was saved to " + result.file_name;
  if (result.partial_board >= 0) {
    line += "; board " + std::to_string(result.partial_board) +
            " was too large to store and is saved as it was last stored";
  }
  return line;
}

std::string describe_text(const RescueResult& result) {
  if (!result.text_written) {
    return "the open text could not be rescued: " + result.text_file_name + " could not be written (Error # " +
           std::to_string(result.text_error) + ")";
  }
  return "the open text was saved to " + result.text_file_name;
}

std::string describe(const RescueResult& result, const RescueWork& work) {
  std::string line = "myr: ";
  if (work.world) line += describe_world(result);
  if (!work.text.empty()) {
    bool both = work.world && result.written && result.text_written && result.partial_board < 0;
    line += work.world ? (both ? " and " : "; ") : "";
    line += describe_text(result);
  }
  if (result.moved_error != 0) {
    line += " (the world's folder could not take it: Error # " + std::to_string(result.moved_error) + ")";
  }
  return line;
}

// ---- the rescue -----------------------------------------------------------------

void rescue_world_into(RescueResult& result, int first) {
  int16_t current = world_header.current_board;
  bool packed = false;
  if (current >= 0 && current <= board_store.last_board && board_is_open()) {
    if (packed_board_size() <= static_cast<uint32_t>(kMaxPackedBoardSize)) {
      pack_board();
      packed = true;
    } else {
      result.partial_board = current;
    }
  }
  result.written = write_under_free_number(first, kWorldExtension, write_world_file, result.file_name, result.error) != 0;
  if (packed) unpack_board(current);
}

// Writes what is still to be rescued into the current folder, under one
// number for both; `text_left` is cleared once the text is written.
void rescue_here(const RescueWork& work, RescueResult& result, bool& text_left) {
  take_io_result();
  int first = first_free_number(!result.written, text_left);
  if (!result.written) rescue_world_into(result, first);
  if (text_left) {
    auto write = [&work](const std::string& name) { return write_text_file(name, work.text); };
    result.text_written =
        write_under_free_number(first, kRescueTextExtension, write, result.text_file_name, result.text_error) != 0;
    text_left = !result.text_written;
  }
}

void rescue_and_tell(const RescueWork& work) {
  // The terminal first: the line must land on the author's own screen, and
  // the tick thread must not end the program while the file is written.
  backend->restore();
  RescueResult result = rescue_work(work);
  // The rescue file is whole: the journal of the same changes is not needed.
  if (work.world && result.written) journal_end();
  tell_on_standard_error(result.message);
}

}  // namespace

RescueResult rescue_work(const RescueWork& work) {
  RescueResult result;
  result.written = !work.world;
  bool text_left = !work.text.empty();
  rescue_here(work, result, text_left);
  // What the world's folder could not take (it was deleted, or its disk is
  // full) goes where the author will find it; the first failure stays the
  // one told should every folder fail.
  const uint16_t first_error = result.written ? result.text_error : result.error;
  // The editor may go on after a rescue (a journal kept as a rescue file):
  // its world and its files stay in the world's own folder.
  KeptDirectory world_folder;
  for (const std::string& folder : fallback_folders()) {
    if (result.written && !text_left) break;
    if (!change_directory(folder)) {
      take_io_result();
      continue;
    }
    RescueResult elsewhere = result;
    rescue_here(work, elsewhere, text_left);
    if (elsewhere.written && !result.written) {
      result.written = true;
      result.file_name = folder + "/" + elsewhere.file_name;
      result.partial_board = elsewhere.partial_board;
      result.moved_error = first_error;
    }
    if (elsewhere.text_written && !result.text_written) {
      result.text_written = true;
      result.text_file_name = folder + "/" + elsewhere.text_file_name;
      result.moved_error = first_error;
    }
  }
  result.message = describe(result, work);
  return result;
}

RescueResult rescue_world() { return rescue_work(RescueWork{.world = true, .text = {}}); }

// ---- hooks ------------------------------------------------------------------------

void install_rescue_hooks(std::function<RescueWork()> gather) {
  auto shared = std::make_shared<std::function<RescueWork()>>(std::move(gather));
  auto rescue_if_needed = [shared](int) {
    RescueWork work = (*shared)();
    if (work.world || !work.text.empty()) rescue_and_tell(work);
  };
  add_termination_hook(rescue_if_needed);
  add_run_time_stop_hook(rescue_if_needed);
}

void install_rescue_hooks(std::function<bool()> needs_rescue) {
  install_rescue_hooks(std::function<RescueWork()>([needs_rescue = std::move(needs_rescue)] {
    return RescueWork{.world = needs_rescue(), .text = {}};
  }));
}
