#include "platform/terminal/key_decoder.h"

// FIXME: bytes pass through one by one; no sequences are decoded yet.
KeyDecoder::KeyDecoder(const char*) {}

void KeyDecoder::feed(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) ready_.push_back(TerminalKey{{bytes[i]}, false});
}

bool KeyDecoder::next(TerminalKey& key) {
  if (ready_.empty()) return false;
  key = ready_.front();
  ready_.pop_front();
  return true;
}

bool KeyDecoder::waiting_for_more() const { return false; }
void KeyDecoder::flush_timeout() {}
