// Sections: key tables; sequence grammar; CSI and SS3 meanings; the
// decoder proper (single bytes, escapes, bytes above 127).
#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "platform/cp437_glyphs.h"
#include "platform/terminal/mouse_report.h"

namespace {

constexpr uint8_t kEscape = 0x1B;
// A sequence that runs on this long without ending is garbage.
constexpr size_t kLongestSequence = 32;

// Numbered keys of the "ESC [ n ~" family (VT220, xterm, Linux console,
// rxvt; rxvt also ends them with "$" for Shift).
struct NumberedKey {
  int number;
  KeyCode key;
};
constexpr std::array<NumberedKey, 18> kNumberedKeys{{
    {.number = 1, .key = KEY_HOME},
    {.number = 2, .key = KEY_INSERT},
    {.number = 3, .key = KEY_DELETE},
    {.number = 4, .key = KEY_END},
    {.number = 5, .key = KEY_PAGE_UP},
    {.number = 6, .key = KEY_PAGE_DOWN},
    {.number = 7, .key = KEY_HOME},
    {.number = 8, .key = KEY_END},
    {.number = 11, .key = KEY_F1},
    {.number = 12, .key = KEY_F2},
    {.number = 13, .key = KEY_F3},
    {.number = 14, .key = KEY_F4},
    {.number = 15, .key = KEY_F5},
    {.number = 17, .key = KEY_F6},
    {.number = 18, .key = KEY_F7},
    {.number = 19, .key = KEY_F8},
    {.number = 20, .key = KEY_F9},
    {.number = 21, .key = KEY_F10},
}};

// Keys named by the final letter of a CSI or SS3 sequence.
struct LetterKey {
  char letter;
  KeyCode key;
  bool shift;   // rxvt's lower-case letters are the Shift forms
};
constexpr std::array<LetterKey, 14> kLetterKeys{{
    {.letter = 'A', .key = KEY_UP, .shift = false},
    {.letter = 'B', .key = KEY_DOWN, .shift = false},
    {.letter = 'C', .key = KEY_RIGHT, .shift = false},
    {.letter = 'D', .key = KEY_LEFT, .shift = false},
    {.letter = 'H', .key = KEY_HOME, .shift = false},
    {.letter = 'F', .key = KEY_END, .shift = false},
    {.letter = 'P', .key = KEY_F1, .shift = false},
    {.letter = 'Q', .key = KEY_F2, .shift = false},
    {.letter = 'R', .key = KEY_F3, .shift = false},
    {.letter = 'S', .key = KEY_F4, .shift = false},
    {.letter = 'a', .key = KEY_UP, .shift = true},
    {.letter = 'b', .key = KEY_DOWN, .shift = true},
    {.letter = 'c', .key = KEY_RIGHT, .shift = true},
    {.letter = 'd', .key = KEY_LEFT, .shift = true},
}};

// The PC's scan codes of the Alt combinations, one keyboard row a line.
struct AltRow {
  std::string_view keys;
  uint8_t first_scan;
};
constexpr std::array<AltRow, 4> kAltRows{{
    {.keys = "QWERTYUIOP", .first_scan = 16},
    {.keys = "ASDFGHJKL", .first_scan = 30},
    {.keys = "ZXCVBNM", .first_scan = 44},
    {.keys = "1234567890", .first_scan = 120},
}};

// The key of Alt with a character, if the PC has one.
std::optional<KeyCode> alt_key(uint8_t c) {
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  for (const AltRow& row : kAltRows) {
    size_t at = row.keys.find(static_cast<char>(c));
    // The key is the scan code OR 128: Alt-9 and Alt-0 have scan codes of
    // 128 and more.
    if (at != std::string_view::npos) return static_cast<KeyCode>((row.first_scan + at) | 0x80);
  }
  return std::nullopt;
}

std::optional<KeyCode> numbered_key(int number) {
  for (const NumberedKey& row : kNumberedKeys) {
    if (row.number == number) return row.key;
  }
  return std::nullopt;
}

const LetterKey* letter_key(uint8_t letter) {
  for (const LetterKey& row : kLetterKeys) {
    if (row.letter == static_cast<char>(letter)) return &row;
  }
  return nullptr;
}

// The two introducers of a control sequence: "ESC [" and "ESC O".
enum class Introducer : uint8_t { kCsi, kSs3 };

// Length of the control sequence at the start of s, counted from its
// introducer at s[1]; 0 while it is unfinished.
size_t control_sequence_extent(std::string_view s, Introducer introducer) {
  const bool csi = introducer == Introducer::kCsi;
  for (size_t i = 2; i < s.size(); ++i) {
    auto b = static_cast<uint8_t>(s[i]);
    if (i > kLongestSequence) return i;  // overlong: the caller drops the rest
    bool final = (b >= 0x40 && b <= 0x7E) || (csi && b == '$');
    if (final) return i + 1;
    bool inner = csi ? (b >= 0x20 && b <= 0x3F) : (b >= 0x30 && b <= 0x3F);
    if (!inner) return i;  // broken off: the bytes before it are dropped
  }
  return 0;
}

// Length of the escape sequence at the start of s (s[0] is Escape and s[1]
// exists); 0 while it is unfinished.
size_t escape_extent(std::string_view s) {
  if (s[1] == '[') {
    // The Linux console's "ESC [ [ A" function keys.
    if (s.size() >= 3 && s[2] == '[') return s.size() >= 4 ? 4 : 0;
    return control_sequence_extent(s, Introducer::kCsi);
  }
  if (s[1] == 'O') return control_sequence_extent(s, Introducer::kSs3);
  return 2;
}

// The parameters and final byte of one control sequence.
struct ControlSequence {
  bool csi = false;
  bool private_marker = false;       // "<", "=", ">", "?" before the numbers
  std::array<int, 3> numbers{};      // absent numbers read as 0
  int count = 0;
  uint8_t final = 0;
};

ControlSequence parse_control_sequence(std::string_view seq) {
  ControlSequence parsed;
  parsed.csi = seq[1] == '[';
  parsed.final = static_cast<uint8_t>(seq.back());
  for (size_t i = 2; i + 1 < seq.size(); ++i) {
    char c = seq[i];
    if (c >= '0' && c <= '9') {
      if (parsed.count == 0) parsed.count = 1;
      int& n = parsed.numbers[parsed.count - 1];
      n = std::min(n * 10 + (c - '0'), 9999);
    } else if (c == ';') {
      if (parsed.count == 0) parsed.count = 1;
      if (parsed.count < static_cast<int>(parsed.numbers.size())) ++parsed.count;
    } else {
      parsed.private_marker = true;
    }
  }
  return parsed;
}

// Shift in an xterm modifier number (1 + bits: 1 Shift, 2 Alt, 4 Ctrl).
bool modifier_shift(int modifier) { return modifier > 1 && ((modifier - 1) & 1) != 0; }
bool modifier_ctrl(int modifier) { return modifier > 1 && ((modifier - 1) & 4) != 0; }

// The key of a character sent with modifiers ("CSI c ; m u" or xterm's
// "CSI 27 ; m ; c ~"): only here can Ctrl-Backspace be told from Backspace.
std::optional<TerminalKey> modified_character(int c, int modifier);

TerminalKey pc_key(KeyCode key, bool shift) {
  if (key >= 128) return TerminalKey{{0, static_cast<uint8_t>(key - 128)}, shift, false, std::nullopt};
  return TerminalKey{{key}, shift, false, std::nullopt};
}

std::optional<TerminalKey> modified_character(int c, int modifier) {
  bool shift = modifier_shift(modifier), ctrl = modifier_ctrl(modifier);
  if (c == 127 || c == 8) return pc_key(ctrl ? KEY_CTRL_BACKSPACE : KEY_BACKSPACE, shift);
  if (c == 9) return pc_key(shift ? KEY_SHIFT_TAB : KEY_TAB, shift);
  if (c == 13 || c == 27) return pc_key(static_cast<KeyCode>(c), shift);
  if (ctrl && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return pc_key(ctrl_key(static_cast<char>(c)), shift);
  if (c >= 32 && c < 127) return pc_key(static_cast<KeyCode>(c), shift);
  return std::nullopt;
}

// The application keypad's SS3 forms: Enter and the characters.
std::optional<TerminalKey> keypad_key(uint8_t final) {
  constexpr std::string_view kKeypad = "*+,-./0123456789";  // from "j" on
  if (final == 'M') return pc_key(KEY_ENTER, false);
  if (final >= 'j' && final < 'j' + kKeypad.size()) return pc_key(static_cast<KeyCode>(kKeypad[final - 'j']), false);
  return std::nullopt;
}

// What a CSI or SS3 sequence means; nothing for sequences no key sends.
std::optional<TerminalKey> control_sequence_key(const ControlSequence& s) {
  if (s.private_marker) return std::nullopt;
  int modifier = s.count >= 2 ? s.numbers[1] : 0;
  if (!s.csi && s.count == 1) modifier = s.numbers[0];  // old xterm "ESC O 2 P"
  if (const LetterKey* row = letter_key(s.final)) {
    if (s.csi && row->key >= KEY_F1 && row->key <= KEY_F4 && s.count < 2) return std::nullopt;
    // In SS3 the lower-case letters are rxvt's Ctrl arrows: no Shift.
    return pc_key(row->key, (s.csi && row->shift) || modifier_shift(modifier));
  }
  if (!s.csi) return keypad_key(s.final);
  if (s.final == 'Z') return pc_key(KEY_SHIFT_TAB, true);
  if (s.final == 'u' && s.count >= 1) return modified_character(s.numbers[0], s.count >= 2 ? s.numbers[1] : 1);
  if (s.final == '~' && s.numbers[0] == 27 && s.count == 3) return modified_character(s.numbers[2], s.numbers[1]);
  if (s.final == '~' || s.final == '$' || s.final == '^' || s.final == '@') {
    std::optional<KeyCode> key = numbered_key(s.numbers[0]);
    if (!key) return std::nullopt;
    return pc_key(*key, s.final == '$' || s.final == '@' || modifier_shift(modifier));
  }
  return std::nullopt;
}

// The key of "ESC [ [ A" .. "ESC [ [ E".
std::optional<TerminalKey> linux_function_key(uint8_t letter) {
  if (letter < 'A' || letter > 'E') return std::nullopt;
  return pc_key(static_cast<KeyCode>(KEY_F1 + (letter - 'A')), false);
}

// Bytes a character of UTF-8 starting with `lead` takes; 0 when `lead`
// starts none.
size_t utf8_length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool utf8_continuation(uint8_t b) { return b >= 0x80 && b <= 0xBF; }

// The code point of a complete UTF-8 character of `length` bytes.
char32_t utf8_code_point(std::string_view bytes, size_t length) {
  constexpr uint8_t kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t point = static_cast<uint8_t>(bytes[0]) & kLeadMask[length];
  for (size_t i = 1; i < length; ++i) point = point << 6 | (static_cast<uint8_t>(bytes[i]) & 0x3F);
  return point;
}

// The code page 437 character a typed character beyond ASCII stands for.
std::optional<KeyCode> code_page_character(char32_t point) {
  for (int glyph = 128; glyph < 255; ++glyph) {
    if (glyph_code_point(static_cast<uint8_t>(glyph)) == point) return static_cast<KeyCode>(glyph);
  }
  return std::nullopt;
}

// The marks a terminal puts around pasted text once bracketed paste is on.
// Between them every byte is text, never a command or a key sequence.
struct PasteMark {
  std::string_view bytes;
  bool starts;  // the start of a paste, else its end
};
constexpr PasteMark kPasteMarks[] = {
    {.bytes = "\x1b[200~", .starts = true},   // start
    {.bytes = "\x1b[201~", .starts = false},  // end
};

static_assert(!kPasteMarks[1].starts, "the second mark ends a paste");

// The paste mark `seq` is, or null.
const PasteMark* paste_mark(std::string_view seq) {
  for (const PasteMark& mark : kPasteMarks) {
    if (mark.bytes == seq) return &mark;
  }
  return nullptr;
}

// What a pasted control character becomes: line ends and Tab are typed,
// the rest (Escape above all) would act as commands and are dropped.
std::optional<KeyCode> pasted_control(uint8_t b) {
  if (b == '\r' || b == '\n') return KEY_ENTER;
  if (b == '\t') return KEY_TAB;
  return std::nullopt;
}

}  // namespace

KeyDecoder::KeyDecoder(const char* term) : learned_(read_terminfo_keys(term).sequences) {}

void KeyDecoder::feed(const uint8_t* bytes, size_t count, int64_t arrived_us) {
  if (arrived_us - last_arrival_us_ >= kSequencePauseUs) decode(Unfinished::kTakeAsTyped);
  last_arrival_us_ = std::max(last_arrival_us_, arrived_us);
  pending_.append(reinterpret_cast<const char*>(bytes), count);
  decode(Unfinished::kWait);
}

bool KeyDecoder::next(TerminalKey& key) {
  if (ready_.empty()) return false;
  key = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

bool KeyDecoder::waiting_for_more() const { return !pending_.empty(); }

void KeyDecoder::flush_timeout() { decode(Unfinished::kTakeAsTyped); }

void KeyDecoder::emit(KeyCode key, bool shift) {
  ready_.push_back(pc_key(key, shift));
  ready_.back().pasted = in_paste_;
}

void KeyDecoder::decode(Unfinished unfinished) {
  while (!pending_.empty()) {
    size_t used = decode_front(unfinished);
    if (used == 0) return;
    pending_.erase(0, used);
  }
}

size_t KeyDecoder::decode_front(Unfinished unfinished) {
  if (in_paste_) return decode_pasted(unfinished);
  auto b = static_cast<uint8_t>(pending_[0]);
  if (discarding_) {
    // The rest of an overlong sequence, up to and with its final byte.
    if (b >= 0x20 && b <= 0x7E) {
      discarding_ = b < 0x40;
      return 1;
    }
    discarding_ = false;
  }
  if (b == kEscape) return decode_escape(unfinished);
  if (b >= 0x80) return decode_high_byte(unfinished);
  if (b == '\n' || b == '\r') {
    emit(KEY_ENTER);
  } else if (b == 127 || b == 8) {
    emit(KEY_BACKSPACE);
  } else if (b != 0) {
    // Ctrl-Space sends 0, which the PC reads as an extended-key prefix:
    // dropped. Ctrl-A and Ctrl-B pass as 1 and 2 for the input layer.
    emit(b);
  }
  return 1;
}

size_t KeyDecoder::decode_escape(Unfinished unfinished) {
  const bool timed_out = unfinished == Unfinished::kTakeAsTyped;
  std::string_view s = pending_;
  if (s.size() == 1 || s[1] == '\x1b') {
    if (s.size() == 1 && !timed_out) return 0;
    emit(KEY_ESCAPE);
    return 1;
  }
  MouseReport mouse = read_mouse_report(s, old_mouse_reports_);
  if (mouse.result == MouseReport::Result::kIncomplete) {
    // A report cut short by the time-out is swallowed whole, never typed.
    return timed_out ? s.size() : 0;
  }
  if (mouse.result == MouseReport::Result::kComplete) {
    if (mouse.event) ready_.push_back(TerminalKey{{}, false, false, mouse.event});
    return mouse.length;
  }
  size_t extent = escape_extent(s);
  if (extent == 0) {
    if (!timed_out) return 0;
    // Escape and one more key typed quickly: take them as Alt or as typed;
    // a longer unfinished sequence is dropped whole.
    extent = s.size() == 2 ? 2 : s.size();
    if (s.size() > 2) return extent;
  }
  if (extent > kLongestSequence) {
    discarding_ = true;
    return extent;
  }
  std::string_view seq = s.substr(0, extent);
  if (const PasteMark* mark = paste_mark(seq)) {
    in_paste_ = mark->starts;
    paste_after_cr_ = false;
    return extent;
  }
  for (const LearnedSequence& learned : learned_) {
    if (learned.bytes == seq) {
      ready_.push_back(pc_key(learned.key, learned.shift));
      return extent;
    }
  }
  if (extent == 2) {
    std::optional<KeyCode> alt = alt_key(static_cast<uint8_t>(s[1]));
    if (alt) {
      emit(*alt);
      return 2;
    }
    emit(KEY_ESCAPE);
    return 1;
  }
  bool linux_function = seq.size() == 4 && seq[1] == '[' && seq[2] == '[';
  std::optional<TerminalKey> key = linux_function ? linux_function_key(static_cast<uint8_t>(seq[3]))
                                                  : control_sequence_key(parse_control_sequence(seq));
  if (key) ready_.push_back(*key);
  return extent;
}

size_t KeyDecoder::decode_high_byte(Unfinished unfinished) {
  const bool timed_out = unfinished == Unfinished::kTakeAsTyped;
  auto lead = static_cast<uint8_t>(pending_[0]);
  size_t length = utf8_length(lead);
  if (length > 0) {
    size_t have = 1;
    while (have < length && have < pending_.size() && utf8_continuation(static_cast<uint8_t>(pending_[have]))) ++have;
    if (have == length) {
      // A character the code page lacks is dropped.
      std::optional<KeyCode> character = code_page_character(utf8_code_point(pending_, length));
      if (character) emit(*character);
      return length;
    }
    if (have == pending_.size() && !timed_out) return 0;
  }
  // Not UTF-8: a meta byte, the terminal's other form of Alt.
  std::optional<KeyCode> alt = alt_key(static_cast<uint8_t>(lead & 0x7F));
  if (alt) emit(*alt);
  return 1;
}

// Inside a paste: text up to the end mark, which may arrive split across
// reads and is then waited for.
size_t KeyDecoder::decode_pasted(Unfinished unfinished) {
  const bool timed_out = unfinished == Unfinished::kTakeAsTyped;
  std::string_view s = pending_;
  auto b = static_cast<uint8_t>(s[0]);
  bool after_cr = paste_after_cr_;
  paste_after_cr_ = b == '\r';
  if (b == kEscape) {
    std::string_view end = kPasteMarks[1].bytes;
    if (s.substr(0, end.size()) == end) {
      in_paste_ = false;
      return end.size();
    }
    if (s.size() < end.size() && end.substr(0, s.size()) == s && !timed_out) {
      paste_after_cr_ = after_cr;
      return 0;
    }
    return 1;
  }
  // Characters beyond ASCII are dropped with the control characters: the
  // editors type only ASCII, and a code page character's code would reach
  // them as a key (box drawing's 200 is the Up arrow's code).
  if (b >= 32 && b < 127) {
    emit(b);
  } else if (std::optional<KeyCode> key = pasted_control(b); key && !(b == '\n' && after_cr)) {
    emit(*key);
  }
  return 1;
}
