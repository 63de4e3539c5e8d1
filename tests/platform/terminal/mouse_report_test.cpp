// The terminal mouse's reports as the key decoder reads them from bytes,
// and the choice of what to ask the terminal for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/mouse_report.h"

namespace {

using PA = PointerAction;
using PB = PointerButton;

// What the decoder gave: a key as "k<code>", a report as its fields.
std::vector<std::string> decode(const std::string& bytes, bool old_form = false, bool one_byte_a_feed = false,
                                bool time_out = false) {
  KeyDecoder decoder(nullptr);
  // The form is chosen before the first byte goes in, so the whole input is read under one
  // setting.
  decoder.expect_old_mouse_reports(old_form);
  if (one_byte_a_feed) {
    // Feeding single bytes makes each sequence span several reads, so the decoder has to keep its
    // partial state between calls.
    for (char c : bytes) decoder.feed(reinterpret_cast<const uint8_t*>(&c), 1);
  } else {
    decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  if (time_out) decoder.flush_timeout();
  std::vector<std::string> out;
  TerminalKey key;
  // Keys and reports come out of one queue, so the list also shows their order relative to each
  // other.
  while (decoder.next(key)) {
    if (!key.pointer) {
      // A two-byte key is folded into one number above 127 from its second byte; a one-byte key is
      // its own code, so 'a' gives k97. The at() throws on an empty key instead of reading past
      // its end.
      int code = key.pc_bytes.size() == 2 ? 128 + key.pc_bytes[1] : key.pc_bytes.at(0);
      out.push_back("k" + std::to_string(code));
      continue;
    }
    const PointerEvent& p = *key.pointer;
    // Both tables are indexed by the enumerator's value, so their order must follow PointerAction
    // and PointerButton; a value inserted in either enum shifts the names here.
    constexpr const char* kActions[] = {"none", "press", "drag", "release", "wheel-up", "wheel-down"};
    constexpr const char* kButtons[] = {"-", "left", "middle", "right"};
    std::string text = std::string(kActions[static_cast<int>(p.action)]) + " " + kButtons[static_cast<int>(p.button)] +
                       " " + std::to_string(p.x) + "," + std::to_string(p.y);
    if (p.shift) text += " shift";
    if (p.alt) text += " alt";
    if (p.ctrl) text += " ctrl";
    out.push_back(text);
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(MouseReport, ExtendedReportsOfEveryKind) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines expected;
  };
  // The three numbers are button, column and row. Cells count from 1 in the bytes and from 0 in
  // the event, so 10;5 becomes 9,4, and a column of 0 has no cell. A final m instead of M means
  // release. In the button number 4, 8 and 16 add shift, alt and ctrl, 32 marks a drag and 64 the
  // wheel: 32 is thus a left drag.
  const Case cases[] = {
      {"left press", "\x1b[<0;10;5M", {"press left 9,4"}},
      {"middle press", "\x1b[<1;1;1M", {"press middle 0,0"}},
      {"right release", "\x1b[<2;80;25m", {"release right 79,24"}},
      {"left drag", "\x1b[<32;20;9M", {"drag left 19,8"}},
      {"wheel up and down", "\x1b[<64;3;4M\x1b[<65;3;4M", {"wheel-up - 2,3", "wheel-down - 2,3"}},
      {"shift, alt and ctrl", "\x1b[<4;2;2M\x1b[<8;2;2M\x1b[<16;2;2M", {"press left 1,1 shift", "press left 1,1 alt", "press left 1,1 ctrl"}},
      {"horizontal wheel ignored", "\x1b[<66;3;4M", {}},
      {"a report between typed keys", "a\x1b[<0;2;3Mb", {"k97", "press left 1,2", "k98"}},
      {"a cell outside the window's numbering", "\x1b[<0;0;5M", {}},
      {"a cell no terminal has", "\x1b[<0;1;99990M", {}},
      {"malformed: a letter inside ends it as an unknown sequence", "\x1b[<0;1x;5Mz", {"k59", "k53", "k77", "k122"}},
      {"malformed: four numbers", "\x1b[<0;1;2;3Mz", {"k122"}},
      {"malformed: too few numbers", "\x1b[<0;5Mq", {"k113"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.bytes), c.expected) << c.what;
    // The same bytes must give the same result however the reads split them.
    EXPECT_EQ(decode(c.bytes, false, true), c.expected) << c.what << ", one byte a read";
  }
}

TEST(MouseReport, AReportCutShortIsSwallowedWhole) {
  EXPECT_EQ(decode("\x1b[<0;12", false, false, false), Lines{}) << "waits for the rest";
  EXPECT_EQ(decode("\x1b[<0;12", false, false, true), Lines{}) << "dropped at the time-out, never typed";
  EXPECT_EQ(decode("\x1b[<0;12;7", false, true, true), Lines{});
  // Forty digits are more than the decoder accepts in a report. It must still swallow up to the
  // final M, or the leftover digits would come out as typed k49 keys.
  std::string overlong = "\x1b[<" + std::string(40, '1') + "M";
  EXPECT_EQ(decode(overlong + "x"), Lines{"k120"}) << "an overlong report is dropped, the key after it kept";
}

TEST(MouseReport, TheOldFormOnlyWhenAskedFor) {
  // Button byte 32 + 0 (left), column 32 + 10, row 32 + 5.
  std::string press = std::string("\x1b[M") + char(32) + char(42) + char(37);
  // Code 35 is 32 + 3, a release that does not say which button, hence the "-" in the expected
  // text.
  std::string release = std::string("\x1b[M") + char(35) + char(42) + char(37);
  // The parentheses keep the commas of the braced list from splitting the macro's arguments.
  EXPECT_EQ(decode(press + release, true), (Lines{"press left 9,4", "release - 9,4"}));
  // Four bytes hold ESC, [, M and the button, with both coordinates still to come.
  EXPECT_EQ(decode(press.substr(0, 4), true, false, true), Lines{}) << "cut short: dropped";
  // The old form has no closing byte: it is exactly three bytes after the M, so the k that follows
  // is a key again.
  EXPECT_EQ(decode(press + "k", true, true), (Lines{"press left 9,4", "k107"}));
  // Not asked for, "ESC [ M" is no key of ours, and the bytes after it stay typed.
  EXPECT_EQ(decode("\x1b[Mab"), (Lines{"k97", "k98"}));
}

TEST(MouseReport, WhatTheTerminalIsAskedFor) {
  struct Case {
    const char* myr_mouse;
    const char* term;
    bool kmous;
    MouseReporting expected;
  };
  // A setting of "0" or "1" overrides the terminal: "1" gives kButtons even on linux, which
  // otherwise gets kBasic. With no setting the name counts before the flag, since screen and tmux
  // get kButtons with kmous false.
  const Case cases[] = {
      {nullptr, "xterm-256color", true, MouseReporting::kButtons},
      {nullptr, "screen-256color", false, MouseReporting::kButtons},
      {nullptr, "tmux-256color", false, MouseReporting::kButtons},
      {nullptr, "linux", true, MouseReporting::kBasic},
      {nullptr, "vt100", false, MouseReporting::kOff},
      {nullptr, nullptr, false, MouseReporting::kOff},
      {"0", "xterm", true, MouseReporting::kOff},
      {"1", "vt100", false, MouseReporting::kButtons},
      {"1", "linux", true, MouseReporting::kButtons},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_mouse_reporting(c.myr_mouse, c.term, c.kmous), c.expected) << (c.term ? c.term : "(none)");
  }
  // Mode 1002 asks for presses, releases and drags, and 1006 for the extended form of the reports.
  EXPECT_EQ(mouse_reporting_on(MouseReporting::kButtons), "\x1b[?1002h\x1b[?1006h");
  EXPECT_EQ(mouse_reporting_on(MouseReporting::kOff), "");
}

}  // namespace
