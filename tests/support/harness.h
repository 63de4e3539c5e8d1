#pragma once
// The screen-test harness: runs real code of the program on the headless
// backend with keys scripted as an author types them, then reads the cell
// buffer back.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/headless/headless_backend.h"

// How a scripted run ended.
enum class RunEnd { kReturned, kScriptEnded };

class Script {
 public:
  explicit Script(HeadlessBackend& headless) : headless_(headless) {}
  Script& key(uint8_t code) { headless_.push_key(code, false); return *this; }
  Script& shift(uint8_t code) { headless_.push_key(code, true); return *this; }
  // Each character typed as its own key.
  Script& type(std::string_view text);
  // Keys that arrive all at once: typed ahead in a burst, or pasted.
  Script& burst(std::string_view text) { headless_.push_burst(text, HeadlessBackend::Burst::kTyped); return *this; }
  // One key typed ahead: it arrives with the keys before it.
  Script& ahead(uint8_t code, bool shift = false) { headless_.push_key(code, shift, HeadlessBackend::Arrival::kWithThoseBefore); return *this; }
  Script& paste(std::string_view text) { headless_.push_burst(text, HeadlessBackend::Burst::kPasted); return *this; }
  Script& wait(int ticks) { headless_.push_wait(ticks); return *this; }
  // A report of the terminal's mouse at screen cell (x, y), from 0.
  Script& pointer(PointerAction action, PointerButton button, int x, int y) {
    PointerEvent event;
    event.action = action;
    event.button = button;
    event.x = static_cast<int16_t>(x);
    event.y = static_cast<int16_t>(y);
    headless_.push_pointer(event);
    return *this;
  }
  // A press and release of the button at (x, y).
  Script& click(int x, int y, PointerButton button = PointerButton::kLeft) {
    pointer(PointerAction::kPress, button, x, y);
    return pointer(PointerAction::kRelease, button, x, y);
  }
  // Runs between the keys around it, after the program took the previous key.
  Script& then(std::function<void()> call) { headless_.push_call(std::move(call)); return *this; }

 private:
  HeadlessBackend& headless_;
};

// A fresh program state for a screen test: headless backend installed, the
// cell buffer blank, the layers initialised, the io buffer obtained and a
// blank world created.
class ScreenTest {
 public:
  ScreenTest();
  HeadlessBackend& headless;
  Script script;

  // Runs body until it returns or the script runs out.
  RunEnd run(const std::function<void()>& body);
};

// Text of `length` cells from (x, y) of the screen, characters as bytes.
std::string screen_text(int x, int y, int length);
// The attribute of the cell at (x, y).
uint8_t screen_attr(int x, int y);
// The whole screen as 25 lines of 80 characters, for failure messages.
std::string screen_dump();
