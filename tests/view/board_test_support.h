#pragma once
// Small fixtures for tests of the board view, the glyphs and the actors: an
// open board with nothing on it but the player, and a log of every write
// that reaches the screen.
#include <cstdint>
#include <string_view>
#include <vector>

#include "elements/catalog.h"
#include "platform/video.h"
#include "world/records.h"

// Every visible cell empty with colour 0, the player alone at (px, py).
inline void empty_board(int px = 30, int py = 12) {
  for (int x = 1; x <= kBoardWidth; ++x) {
    for (int y = 1; y <= kBoardHeight; ++y) board.cells[x][y] = Cell{};
  }
  board.actor_count = 0;
  board.actors[0] = Actor{};
  board.actors[0].x = static_cast<uint8_t>(px);
  board.actors[0].y = static_cast<uint8_t>(py);
  board.cells[px][py] = Cell{kPlayer, 0x1F};
}

// Fills the whole grid and all 152 actor records with arbitrary bytes, as a
// damaged stored board might hold them, and claims every record in use.
inline void scramble_board(uint32_t seed) {
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (int x = 0; x <= kBoardWidth + 1; ++x) {
    for (int y = 0; y <= kBoardHeight + 1; ++y) board.cells[x][y] = Cell{next(), next()};
  }
  board.actor_count = kMaxActorIndex;
  for (Actor& actor : board.actors) {
    actor.x = next();
    actor.y = static_cast<uint8_t>(next() % 30);
    actor.step_x = static_cast<int16_t>(next() * 300 - 30000);
    actor.step_y = static_cast<int16_t>(next() - 128);
    actor.param1 = next();
    actor.link_a = static_cast<int16_t>(next() - 128);
    actor.under_element = next();
  }
}

// One screen_write as the writer saw it: screen position, colour, text.
struct ScreenWrite {
  int x;
  int y;
  uint8_t colour;
  std::string text;
};

inline std::vector<ScreenWrite>& screen_write_log() {
  static std::vector<ScreenWrite> log;
  return log;
}

// Installs a colour writer that logs each write before storing it.
inline void log_screen_writes() {
  screen_write_log().clear();
  video.writer = [](uint8_t x, uint8_t y, uint8_t colour, std::string_view text) {
    screen_write_log().push_back({x, y, colour, std::string(text)});
    write_colour_direct(x, y, colour, text);
  };
}
