// The printer channel: a byte stream to a file or into a command.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"

PrinterChannel printer;

namespace {

struct sigaction saved_pipe_action;

bool on_path(const std::string& command) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string rest(path);
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find(':', start);
    if (end == std::string::npos) end = rest.size();
    std::string directory = rest.substr(start, end - start);
    if (directory.empty()) directory = ".";
    if (access((directory + "/" + command).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

FILE* stream() { return static_cast<FILE*>(printer.stream); }

// A leading "~/" names the home folder, as it would typed at a shell.
std::string expand_home(const std::string& path) {
  if (path.rfind("~/", 0) != 0) return path;
  std::string home = home_folder();
  if (home.empty()) return path;
  return home + path.substr(1);
}

}  // namespace

void printer_init() {
  printer = PrinterChannel{};
  const char* setting = std::getenv("MYR_PRINTER");
  std::string chosen = setting ? setting : "";
  if (!chosen.empty() && chosen[0] == '|') {
    printer.kind = PrinterKind::kPipe;
    printer.destination = chosen.substr(1);
  } else if (!chosen.empty()) {
    printer.destination = expand_home(chosen);
  } else {
    // Whether lpr is installed is looked up when something is first
    // printed: a search along the PATH is a dozen look-ups at every start.
    printer.look_for_command = true;
  }
}

bool printer_open() {
  if (printer.stream != nullptr) return true;
  if (printer.look_for_command) {
    printer.look_for_command = false;
    if (on_path("lpr")) {
      printer.kind = PrinterKind::kPipe;
      printer.destination = "lpr";
    }
  }
  if (printer.kind == PrinterKind::kFile) {
    printer.stream = std::fopen(printer.destination.c_str(), "ab");
    return printer.stream != nullptr;
  }
  // A command that ends early must not take the editor with it, and what it
  // prints must not land on the editor's screen.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &saved_pipe_action);
  std::string command = "(" + printer.destination + "\n) >/dev/null 2>&1";
  printer.stream = popen(command.c_str(), "w");
  if (printer.stream == nullptr) sigaction(SIGPIPE, &saved_pipe_action, nullptr);
  return printer.stream != nullptr;
}

bool printer_write(std::string_view text) {
  if (printer.stream == nullptr) return false;
  return std::fwrite(text.data(), 1, text.size(), stream()) == text.size();
}

bool printer_write_char(uint8_t character) {
  if (printer.stream == nullptr) return false;
  return std::fputc(character, stream()) != EOF;
}

bool printer_write_line(std::string_view text) { return printer_write(text) && printer_write("\r\n"); }

bool printer_close() {
  if (printer.stream == nullptr) return false;
  bool ok = false;
  if (printer.kind == PrinterKind::kFile) {
    ok = std::fclose(stream()) == 0;
  } else {
    int status = pclose(stream());
    ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    sigaction(SIGPIPE, &saved_pipe_action, nullptr);
  }
  printer.stream = nullptr;
  return ok;
}
