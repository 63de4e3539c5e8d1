#include "panels/debug_command.h"

#include <string>

#include "panels/panel_files.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/video.h"
#include "view/board_view.h"
#include "view/sidebar.h"
#include "view/sidebar_colours.h"
#include "world/actors.h"
#include "world/records.h"
#include "world/world.h"

uint8_t game_speed = 4;
bool debug_mode = false;

namespace {

constexpr int kCommandColumn = 63;
constexpr int kCommandRow = 5;
constexpr int kCommandWidth = 11;
constexpr int kCommandMaxLength = 50;
constexpr int16_t kClosingTonePriority = 10;
constexpr int kMaxGameSpeed = 8;

// A command that changed the world leaves it to be saved: quitting must not
// lose it silently.
void mark_debug_change() { mark_world_changed(); }

// The value of one hexadecimal digit, or -1.
int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads decimal digits (at most 32767, or 32768 when negated) or, after "$",
// up to four hex digits taken as 16 bits. False when the text is not wholly
// such a number.
bool read_magnitude(std::string_view digits, bool negative, int& value) {
  bool hex = !digits.empty() && digits.front() == '$';
  if (hex) digits.remove_prefix(1);
  if (digits.empty()) return false;
  int base = hex ? 16 : 10;
  int limit = hex ? 0xFFFF : (negative ? 32768 : 32767);
  value = 0;
  for (char c : digits) {
    int digit = hex_digit_value(c);
    if (digit < 0 || digit >= base) return false;
    value = value * base + digit;
    if (value > limit) return false;
  }
  return true;
}

}  // namespace

bool starts_with(std::string_view command, std::string_view keyword) {
  return command.substr(0, keyword.size()) == keyword;
}

int16_t read_integer(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  text.remove_prefix(first);
  bool negative = text.front() == '-';
  if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
  int magnitude = 0;
  if (!read_magnitude(text, negative, magnitude)) return 0;
  return static_cast<int16_t>(negative ? -magnitude : magnitude);
}

int16_t amount_after(std::string_view command, int keyword_length, int16_t fallback) {
  size_t start = static_cast<size_t>(keyword_length) + 1;
  if (command.size() < start + 1) return fallback;
  return read_integer(command.substr(start));
}

int key_colour_index(std::string_view command, int keyword_length) {
  size_t start = static_cast<size_t>(keyword_length) + 1;
  if (command.size() <= start) return -1;
  std::string name = upper_case(command.substr(start));
  for (int k = 1; k <= 7; ++k) {
    if (name == clean_word(key_colour_names[k - 1])) return k;
  }
  return -1;
}

namespace {

// What a command does once its keyword matched; `value` is false and `sign`
// -1 after a "NO" prefix.
struct CommandArguments {
  std::string_view command;  // upper-cased, "NO" prefix removed
  bool value;
  int sign;
};

enum class RuleMatch : uint8_t { kBeginsWith, kEquals };

struct DebugRule;
using RuleAction = void (*)(const DebugRule& rule, const CommandArguments& arguments);

struct DebugRule {
  std::string_view keyword;
  RuleMatch match;
  bool only_when_true;                    // "NO" before it does nothing
  RuleAction action;
  int16_t WorldHeader::*counter = nullptr;  // the counter an amount changes
  int16_t default_amount = 0;
  int direction = 1;                      // -1: the amount is taken off
};

// Adds (or takes off) the amount written after the keyword; counters wrap.
void change_counter(const DebugRule& rule, const CommandArguments& arguments) {
  int amount = amount_after(arguments.command, static_cast<int>(rule.keyword.size()), rule.default_amount);
  int16_t& counter = world_header.*rule.counter;
  counter = static_cast<int16_t>(counter + amount * arguments.sign * rule.direction);
  mark_debug_change();
}

void set_keys(const DebugRule& rule, const CommandArguments& arguments) {
  int k = key_colour_index(arguments.command, static_cast<int>(rule.keyword.size()));
  uint8_t held = arguments.value ? 1 : 0;
  if (k >= 1) {
    world_header.keys[k - 1] = held;
  } else {
    world_header.keys.fill(held);
  }
  mark_debug_change();
}

void set_dark(const DebugRule&, const CommandArguments& arguments) {
  board.settings.is_dark = arguments.value ? 1 : 0;
  redraw_board();
  mark_debug_change();
}

void set_display_blink(const DebugRule&, const CommandArguments& arguments) { set_blink(arguments.value); }

void set_debug_mode(const DebugRule&, const CommandArguments& arguments) { debug_mode = arguments.value; }

// A speed written after the keyword is taken as it stands; without one (or
// with one out of range) the slider asks for it.
void set_game_speed(const DebugRule& rule, const CommandArguments& arguments) {
  int speed = amount_after(arguments.command, static_cast<int>(rule.keyword.size()), -1);
  if (speed >= 0 && speed <= kMaxGameSpeed) {
    game_speed = static_cast<uint8_t>(speed);
  } else {
    int chosen = game_speed;
    prompt_slider(PromptUse::kEdit, kCommandColumn, 3, "Game speed:;FS", chosen);
    game_speed = static_cast<uint8_t>(chosen);
    sidebar_clear_row(3);
  }
  sound_state.sound_blocked = false;
  input.key = 0;
}

// Clears the four cells around the player. A player on the board's edge has
// a neighbour on the border ring, which must keep its edge element and lies
// outside the drawn board, so such a neighbour is left alone.
void zap_around_player(const DebugRule&, const CommandArguments&) {
  const Actor& player = board.actors[0];
  for (int direction = 0; direction < 4; ++direction) {
    int x = player.x + direction_dx[direction];
    int y = player.y + direction_dy[direction];
    if (!on_visible_board(x, y)) continue;
    zap_cell(x, y);
    board.cells[x][y].element = 0;
    draw_cell(x, y);
  }
  mark_debug_change();
}

constexpr DebugRule debug_rules[] = {
    {.keyword = "HEALTH", .match = RuleMatch::kBeginsWith, .only_when_true = false, .action = change_counter, .counter = &WorldHeader::health, .default_amount = 50},
    {.keyword = "AMMO", .match = RuleMatch::kBeginsWith, .only_when_true = false, .action = change_counter, .counter = &WorldHeader::ammo, .default_amount = 5},
    {.keyword = "KEYS", .match = RuleMatch::kBeginsWith, .only_when_true = false, .action = set_keys},
    {.keyword = "TORCHES", .match = RuleMatch::kBeginsWith, .only_when_true = false, .action = change_counter, .counter = &WorldHeader::torches, .default_amount = 3},
    {.keyword = "TIME", .match = RuleMatch::kBeginsWith, .only_when_true = false, .action = change_counter, .counter = &WorldHeader::board_time, .default_amount = 30, .direction = -1},
    {.keyword = "GEMS", .match = RuleMatch::kBeginsWith, .only_when_true = false, .action = change_counter, .counter = &WorldHeader::gems, .default_amount = 5},
    {.keyword = "DARK", .match = RuleMatch::kEquals, .only_when_true = false, .action = set_dark},
    {.keyword = "BLINK", .match = RuleMatch::kEquals, .only_when_true = false, .action = set_display_blink},
    {.keyword = "DEBUG", .match = RuleMatch::kEquals, .only_when_true = false, .action = set_debug_mode},
    {.keyword = "SPEED", .match = RuleMatch::kBeginsWith, .only_when_true = true, .action = set_game_speed},
    {.keyword = "ZAP", .match = RuleMatch::kEquals, .only_when_true = true, .action = zap_around_player},
};

bool rule_matches(const DebugRule& rule, const CommandArguments& arguments) {
  if (rule.only_when_true && !arguments.value) return false;
  if (rule.match == RuleMatch::kEquals) return arguments.command == rule.keyword;
  return starts_with(arguments.command, rule.keyword);
}

// The keyword commands, after the "NO" prefix has been taken off.
void run_keyword_command(std::string_view command) {
  CommandArguments arguments{command, true, 1};
  if (command.size() >= 2 && starts_with(command, "NO")) {
    arguments = {command.substr(2), false, -1};
  }
  for (const DebugRule& rule : debug_rules) {
    if (rule_matches(rule, arguments)) {
      rule.action(rule, arguments);
      return;
    }
  }
}

void run_command(std::string_view command) {
  if (command.empty()) return;
  if (command.front() == '?') {
    std::string_view name = command.substr(1);
    show_file(name.empty() ? "CHEAT" : name, "View file");
  } else if (command.front() == '+') {
    set_flag(command.substr(1));
    mark_debug_change();
  } else if (command.front() == '-') {
    clear_flag(command.substr(1));
    mark_debug_change();
  } else {
    run_keyword_command(command);
  }
}

}  // namespace

std::string debug_command() {
  sidebar_clear_row(4);
  sidebar_clear_row(5);
  std::string command;
  prompt_text(kCommandColumn, kCommandRow, kYellowOnBlue, 0x0F, kCommandWidth, kCommandMaxLength, FieldMode::kAny, command);
  command = upper_case(command);
  run_command(command);
  sound_play(kClosingTonePriority, ToneSequence{'\x27', '\x04'});
  sidebar_clear_row(4);
  sidebar_clear_row(5);
  return command;
}

void zap_cell(int x, int y) {
  int i = find_actor_at(x, y);
  if (i < 0) {
    board.cells[x][y].element = 0;
    draw_cell(x, y);
    return;
  }
  uint8_t element = board.cells[x][y].element;
  if (element == kBullet) {
    sound_play(3, ToneSequence{'\x20', '\x01'});
  } else if (element != kObject) {
    sound_play(3, ToneSequence{'\x40', '\x01', '\x10', '\x01', '\x50', '\x01', '\x30', '\x01'});
  }
  remove_actor(i);
}
