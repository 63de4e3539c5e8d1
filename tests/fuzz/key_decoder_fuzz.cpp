// Feeds arbitrary terminal bytes to the key decoder in arbitrary pieces,
// arriving close together or a pause apart, with timeouts between some of
// them, with and without the old form of
// mouse reports: every key it gives must be one character or a prefix 0 and
// a scan code, every mouse report a cell of the 80 x 25 screen or beyond
// it but never before it, a key inside a bracketed paste only text, and a
// timeout must leave nothing pending.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/terminal/key_decoder.h"

namespace {

void take_keys(KeyDecoder& decoder) {
  TerminalKey key;
  while (decoder.next(key)) {
    if (key.pointer) {
      if (!key.pc_bytes.empty() || key.pointer->x < 0 || key.pointer->y < 0) std::abort();
      if (key.pointer->action == PointerAction::kNone) std::abort();
      continue;
    }
    bool single = key.pc_bytes.size() == 1 && key.pc_bytes[0] != 0;
    bool extended = key.pc_bytes.size() == 2 && key.pc_bytes[0] == 0;
    if (!single && !extended) std::abort();
    // Pasted text is text: printable ASCII, Enter and Tab, never a key.
    uint8_t c = key.pc_bytes[0];
    if (key.pasted && !(single && ((c >= 32 && c < 127) || c == KEY_ENTER || c == KEY_TAB))) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder decoder(nullptr);
  if (size > 0) decoder.expect_old_mouse_reports((data[0] & 0x80) != 0);
  size_t at = 0;
  int64_t now_us = 0;
  while (at < size) {
    // The first byte of each piece sets its length, whether it arrived a
    // pause after the one before, and whether a timeout follows.
    uint8_t control = data[at++];
    size_t piece = std::min<size_t>(control & 0x0F, size - at);
    now_us += (control & 0x20) ? kSequencePauseUs : 1'000;
    decoder.feed(data + at, piece, now_us);
    at += piece;
    if (control & 0x10) {
      decoder.flush_timeout();
      if (decoder.waiting_for_more()) std::abort();
    }
    take_keys(decoder);
  }
  decoder.flush_timeout();
  if (decoder.waiting_for_more()) std::abort();
  take_keys(decoder);
  return 0;
}
