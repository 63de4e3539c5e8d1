// The built editor on a pseudo-terminal of its own, ended by SIGTERM or
// SIGHUP after an unsaved change: it must write a rescue file, give the
// terminal back and say where the world went; a second signal while the
// rescue is written, or a terminal that stopped reading, must not cost it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "robustness/world_fixtures.h"
#include "support/harness.h"
#include "support/temp_directory.h"
#include "world/board_store.h"
#include "world/consistency.h"
#include "world/world_files.h"

namespace {

namespace fs = std::filesystem;

struct Editor {
  pid_t pid = -1;
  int terminal = -1;
  std::string output;  // everything the program wrote to its terminal
};

fs::path editor_binary() { return fs::path(MYR_BUILD_DATA_DIR) / "myr"; }

// Starts the editor on an 80 x 25 pseudo-terminal in the current directory.
Editor start_editor() {
  Editor editor;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  editor.pid = forkpty(&editor.terminal, nullptr, nullptr, &size);
  if (editor.pid == 0) {
    setenv("TERM", "xterm", 1);
    std::string binary = editor_binary().string();
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return editor;
}

// Reads what the program writes until `text` has appeared (after the first
// `from` bytes) or it went quiet for good (the terminal closed or ten
// seconds passed).
bool read_until(Editor& editor, const std::string& text, size_t from = 0) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (editor.output.find(text, from) == std::string::npos) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    pollfd ready{editor.terminal, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char bytes[4096];
    ssize_t count = read(editor.terminal, bytes, sizeof bytes);
    if (count <= 0) return false;
    editor.output.append(bytes, static_cast<size_t>(count));
  }
  return true;
}

// Takes what the program writes for `ms` milliseconds.
void drain(Editor& editor, int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    pollfd ready{editor.terminal, POLLIN, 0};
    if (poll(&ready, 1, 20) <= 0) continue;
    char bytes[4096];
    ssize_t count = read(editor.terminal, bytes, sizeof bytes);
    if (count <= 0) return;
    editor.output.append(bytes, static_cast<size_t>(count));
  }
}

void type(const Editor& editor, const std::string& keys) {
  ASSERT_EQ(write(editor.terminal, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

// Answers the configuration screen and, when the editor asks for the title
// of its first board, gives one.
void enter_editor(Editor& editor) {
  type(editor, "c");
  ASSERT_TRUE(read_until(editor, "Pattern")) << "the editor's legend shows";
  drain(editor, 400);
  if (editor.output.find("Room's Title:") != std::string::npos) type(editor, "Hall\r");
  drain(editor, 200);
}

// A step off the player, a plot and a step on: the world then has an
// unsaved change. On the blank floor of a new world the plotted wall is
// waited for; on a busy board, a moment.
enum class Floor : uint8_t { kBlank, kBusy };
void make_a_change(Editor& editor, Floor floor = Floor::kBlank) {
  size_t from = editor.output.size();
  type(editor, "\x1b[C \x1b[C");
  if (floor == Floor::kBusy) {
    drain(editor, 500);
    return;
  }
  ASSERT_TRUE(read_until(editor, "\u2588", from)) << "the plot shows";
}

int wait_for_exit(const Editor& editor) {
  int status = 0;
  waitpid(editor.pid, &status, 0);
  return status;
}

enum class Reading : uint8_t { kGoesOn, kStopped };

// Waits for the editor to end, reading what it writes meanwhile unless the
// terminal has stopped reading; a program still running after 20 seconds is
// killed and reported as hung (-1).
int wait_for_exit_or_kill(Editor& editor, Reading reading = Reading::kGoesOn) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  while (waitpid(editor.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      kill(editor.pid, SIGKILL);
      waitpid(editor.pid, &status, 0);
      return -1;
    }
    if (reading == Reading::kGoesOn) {
      drain(editor, 20);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  return status;
}

// Loads a rescue file into this process and checks that it holds together.
void expect_loadable(const std::string& file_name, int16_t last_board) {
  ScreenTest test;
  clear_board();
  ASSERT_TRUE(load_world(file_name.substr(0, file_name.size() - 4), kWorldExtension)) << file_name;
  EXPECT_EQ(board_store.last_board, last_board);
  EXPECT_EQ(world_consistency_problem(), nullptr);
}

// Nothing but the named files is left in the directory: no hidden file of
// a write cut short.
void expect_only(std::vector<std::string> names) {
  std::vector<std::string> found = directory_names();
  std::sort(found.begin(), found.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(found, names);
}

// Opens the world list with L and loads the first world in it.
void load_first_world(Editor& editor) {
  type(editor, "l");
  ASSERT_TRUE(read_until(editor, "MYR Worlds")) << "the world list opens";
  drain(editor, 200);
  size_t from = editor.output.size();
  type(editor, "\r");
  ASSERT_TRUE(read_until(editor, "Board 0", from)) << "the world is loaded";
  drain(editor, 200);
}

// A world of 256 full boards, about 5 MB, saved as BIG.MYR.
void save_big_world() {
  ScreenTest test;
  fixtures::full_world(kMaxBoards, 150);
  ASSERT_TRUE(save_world("BIG", kWorldExtension));
  ASSERT_GT(fs::file_size("BIG.MYR"), static_cast<uintmax_t>(5'000'000));
}

class SignalRescueTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!fs::exists(editor_binary())) GTEST_SKIP() << "the editor is not built at " << editor_binary();
  }
  TempDirectory directory;
};

TEST_P(SignalRescueTest, AnUnsavedChangeIsRescuedAndTheTerminalGivenBack) {
  int signal_number = GetParam();
  Editor editor = start_editor();
  ASSERT_GT(editor.pid, 0);
  ASSERT_TRUE(read_until(editor, "Video mode:")) << editor.output;
  enter_editor(editor);
  make_a_change(editor);
  kill(editor.pid, signal_number);
  std::string said = "myr: the unsaved world was saved to RESCUE1.MYR";
  EXPECT_TRUE(read_until(editor, said)) << editor.output.substr(editor.output.size() > 400 ? editor.output.size() - 400 : 0);
  int status = wait_for_exit(editor);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << "ended by the signal, status " << status;
  size_t leave = editor.output.rfind("\x1b[?1049l");
  size_t line = editor.output.rfind(said);
  EXPECT_NE(leave, std::string::npos) << "the alternate screen was left";
  EXPECT_LT(leave, line) << "the line is written after the terminal is given back, where the author reads it";
  EXPECT_TRUE(fs::exists("RESCUE1.MYR"));
  EXPECT_GT(fs::file_size("RESCUE1.MYR"), static_cast<uintmax_t>(kWorldFirstBlockSize));
  close(editor.terminal);
}

TEST_P(SignalRescueTest, NothingUnsavedWritesNothing) {
  Editor editor = start_editor();
  ASSERT_TRUE(read_until(editor, "Video mode:"));
  enter_editor(editor);
  kill(editor.pid, GetParam());
  wait_for_exit(editor);
  EXPECT_TRUE(directory_names().empty());
  close(editor.terminal);
}

// Two requests to end close together, on a world large enough that the
// second comes while the rescue is being written: the rescue is finished
// and whole, and the program ends by the first signal.
class SecondSignalTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!fs::exists(editor_binary())) GTEST_SKIP() << "the editor is not built at " << editor_binary();
  }
  TempDirectory directory;
};

TEST_P(SecondSignalTest, TheRescueIsWrittenWholeAndTold) {
  save_big_world();
  Editor editor = start_editor();
  ASSERT_TRUE(read_until(editor, "Video mode:"));
  enter_editor(editor);
  load_first_world(editor);
  make_a_change(editor, Floor::kBusy);
  kill(editor.pid, SIGTERM);
  std::this_thread::sleep_for(std::chrono::microseconds(GetParam()));
  kill(editor.pid, SIGTERM);
  int status = wait_for_exit_or_kill(editor);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "ended by the signal, status " << status;
  EXPECT_NE(editor.output.find("myr: the unsaved world was saved to RESCUE1.MYR"), std::string::npos);
  expect_only({"BIG.MYR", "RESCUE1.MYR"});
  expect_loadable("RESCUE1.MYR", kMaxBoardNumber);
  close(editor.terminal);
}

INSTANTIATE_TEST_SUITE_P(Gaps, SecondSignalTest, ::testing::Values(500, 1000),
                         [](const ::testing::TestParamInfo<int>& gap) { return std::to_string(gap.param) + "Microseconds"; });

// A terminal that stops reading (a frozen remote link): the editor's output
// fills it, and SIGTERM must still be seen and the world rescued.
TEST(FrozenTerminalTest, ASignalIsSeenAndTheWorldRescued) {
  if (!fs::exists(editor_binary())) GTEST_SKIP() << "the editor is not built at " << editor_binary();
  TempDirectory directory;
  Editor editor = start_editor();
  ASSERT_TRUE(read_until(editor, "Video mode:"));
  enter_editor(editor);
  make_a_change(editor);
  // From here nothing is read. Each resize makes the editor draw the whole
  // screen again (some 3 kB), far more than the terminal holds unread.
  for (int round = 0; round < 120; ++round) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(80 + round % 2);
    size.ws_row = 25;
    ioctl(editor.terminal, TIOCSWINSZ, &size);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(editor.pid, SIGTERM);
  int status = wait_for_exit_or_kill(editor, Reading::kStopped);
  EXPECT_NE(status, -1) << "the editor hung on its terminal";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "ended by the signal, status " << status;
  expect_only({"RESCUE1.MYR"});
  expect_loadable("RESCUE1.MYR", 1);
  close(editor.terminal);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalRescueTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& case_info) { return case_info.param == SIGTERM ? "Term" : "Hangup"; });

}  // namespace
