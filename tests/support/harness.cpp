#include "support/harness.h"

#include "editor/history_rule.h"
#include "platform/input.h"
#include "platform/video.h"
#include "startup/startup.h"
#include "view/text_panel.h"
#include "world/board_store.h"
#include "world/journal.h"
#include "world/world.h"

Script& Script::type(std::string_view text) {
  for (char c : text) key(static_cast<uint8_t>(c));
  return *this;
}

ScreenTest::ScreenTest() : headless(install_headless_backend()), script(headless) {
  connect_layers();
  video_init();
  input = InputState{};
  input_init();
  panels_init();
  screen_clear(0x07);
  clear_status_line();
  io_buffer_obtain(kIoBufferStartSize);
  // The stored texts keep the bytes past their length, so a test starts
  // from records as clean as the program's first.
  world_header = WorldHeader{};
  board = BoardState{};
  new_world();
  reset_list_positions();  // as the program starts, whatever the test before left
  world_changed = false;
  // Every screen test checks the history's rule, whatever the build: an
  // edit that does not mark the world changed stops the test naming its key.
  history_rule_check = HistoryRuleCheck::kAbort;
  // Tests run side by side in one folder: only the journal's own tests
  // (which turn it on in a folder of their own) keep journals and locks.
  journal_end();
  journal_mode = JournalMode::kOff;
}

RunEnd ScreenTest::run(const std::function<void()>& body) {
  try {
    body();
  } catch (const ScriptEnded&) {
    return RunEnd::kScriptEnded;
  }
  return RunEnd::kReturned;
}

std::string screen_text(int x, int y, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    // Cells count row by row, so four cells from (78, 0) are 78 to 81 and run on into row 1.
    int cell = y * kScreenWidth + x + i;
    if (cell >= kScreenCells) break;
    text.push_back(static_cast<char>(screen[cell].character));
  }
  return text;
}

uint8_t screen_attr(int x, int y) { return screen_cell(x, y).attribute; }

std::string screen_dump() {
  std::string dump;
  for (int y = 0; y < kScreenHeight; ++y) dump += screen_text(0, y, kScreenWidth) + "\n";
  return dump;
}
