// The built editor on a pseudo-terminal of its own, ended by SIGTERM or
// SIGHUP after an unsaved change: it must write a rescue file, give the
// terminal back and say where the world went.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_directory.h"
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

// Reads what the program writes until `text` has appeared or it went quiet
// for good (the terminal closed or ten seconds passed).
bool read_until(Editor& editor, const std::string& text) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (editor.output.find(text) == std::string::npos) {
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

int wait_for_exit(const Editor& editor) {
  int status = 0;
  waitpid(editor.pid, &status, 0);
  return status;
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
  type(editor, "\x1b[C ");  // a step off the player, then a plot: the world is changed
  drain(editor, 300);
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

INSTANTIATE_TEST_SUITE_P(Signals, SignalRescueTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& case_info) { return case_info.param == SIGTERM ? "Term" : "Hangup"; });

}  // namespace
