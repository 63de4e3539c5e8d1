#include "platform/terminal/terminal_backend.h"

#include <poll.h>
#include <unistd.h>

#include <memory>

// FIXME: a bare stand-in until the presenter, the key decoder and raw mode
// are in place: it reads bytes as they come and shows nothing.
namespace {
class TerminalBackend : public Backend {
 public:
  void present() override {}
  bool key_available() override {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0;
  }
  uint8_t read_char() override {
    uint8_t c = 0;
    if (::read(STDIN_FILENO, &c, 1) != 1) return 27;
    return c;
  }
  bool shift_down() override { return false; }
  void wait_for_input(int ticks) override {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    ::poll(&fd, 1, ticks * 55);
  }
  void delay_ms(int ms) override { ::poll(nullptr, 0, ms); }
  void tone_on(int) override {}
  void tone_off() override {}
};
}  // namespace

Backend& install_terminal_backend() {
  static std::unique_ptr<TerminalBackend> instance = std::make_unique<TerminalBackend>();
  backend = instance.get();
  return *instance;
}
