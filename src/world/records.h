#pragma once
// The records of the world being edited: cells, actors, program texts, board
// settings, the open board, the world header and the board store, with their
// stored byte layouts (33, 86 and 275 bytes) encoded field by field.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/text_field.h"

constexpr int kBoardWidth = 60;         // visible columns 1..60
constexpr int kBoardHeight = 25;        // visible rows 1..25
constexpr int kMaxActorIndex = 151;     // the table holds 0..151
constexpr int kActorLimit = 150;        // adding stops at actor_count 150
constexpr int kMaxBoards = 256;
constexpr int kMaxBoardNumber = 255;
constexpr int kMaxPackedBoardSize = 65500;
constexpr int kMaxProgramLength = 32767;

// One board cell. The pair also travels as one 16-bit value, element low.
struct Cell {
  uint8_t element = 0;  // element number, 0..53 when valid
  uint8_t colour = 0;   // colour attribute, or the character for text elements
  bool operator==(const Cell&) const = default;
  uint16_t word() const { return static_cast<uint16_t>(element | (colour << 8)); }
};

// A program text, shared by identity between the actors that use it.
using ProgramText = std::shared_ptr<std::vector<uint8_t>>;

inline ProgramText make_program(std::vector<uint8_t> bytes) {
  return std::make_shared<std::vector<uint8_t>>(std::move(bytes));
}

struct Actor {
  static constexpr int kStoredSize = 33;
  uint8_t x = 0;                    // column 1..60
  uint8_t y = 0;                    // row 1..25; 0 = not on the visible board
  int16_t step_x = 0;               // direction, -1..1
  int16_t step_y = 0;
  int16_t cycle = 0;                // action interval
  uint8_t param1 = 0;
  uint8_t param2 = 0;               // bit 7 may hold the bullet type
  uint8_t param3 = 0;               // a passage's destination board
  int16_t link_a = -1;              // another actor's index, -1 = none
  int16_t link_b = -1;
  uint8_t under_element = 0;        // what the actor covers
  uint8_t under_colour = 0;
  ProgramText program;              // in memory only; never read from a file
  int16_t program_pos = 0;
  int16_t program_length = 0;       // 0 = no program; stored -k shares actor k's
  std::array<uint8_t, 8> reserved{};  // carried unchanged

  // Writes the 33 stored bytes; the 4-byte reference field is written as zeros.
  void encode(uint8_t* out) const;
  // Reads the 33 stored bytes; the reference field is ignored and the actor
  // is left without a program text.
  void decode(const uint8_t* in);
};

// The default template for actors created without copying another one.
inline const Actor kDefaultActor{};

struct BoardSettings {
  static constexpr int kStoredSize = 86;
  uint8_t max_shots = 255;
  uint8_t is_dark = 0;
  uint8_t exit_north = 0;           // board numbers, 0 = none
  uint8_t exit_south = 0;
  uint8_t exit_west = 0;
  uint8_t exit_east = 0;
  uint8_t reenter_when_zapped = 0;
  TextField<58> message;
  uint8_t reenter_x = 0;
  uint8_t reenter_y = 0;
  int16_t time_limit = 0;           // seconds, 0 = none
  std::array<uint8_t, 16> reserved{};

  void encode(uint8_t* out) const;
  void decode(const uint8_t* in);
  // The exits in the order north, south, west, east.
  uint8_t& exit(int direction);
};

// The one open board. Cells are indexed [x 0..61][y 0..26]; the ring at
// x 0 and 61, y 0 and 26 is the border.
struct BoardState {
  TextField<50> name;
  Cell cells[kBoardWidth + 2][kBoardHeight + 2];
  int16_t actor_count = 0;          // highest index in use
  Actor actors[kMaxActorIndex + 1];
  BoardSettings settings;
};

struct WorldHeader {
  static constexpr int kStoredSize = 275;
  int16_t ammo = 0;
  int16_t gems = 0;
  std::array<uint8_t, 7> keys{};    // keys 1..7 at index 0..6; non-zero = held
  int16_t health = 100;
  int16_t current_board = 0;
  int16_t torches = 0;
  int16_t torch_ticks = 0;          // above 0: a torch is lit
  int16_t aux_word_1 = 0;
  int16_t reserved_word = 0;
  int16_t tally = 0;
  TextField<20> world_name;
  std::array<TextField<20>, 10> flags;  // slots 1..10 at index 0..9
  int16_t board_time = 0;
  int16_t aux_word_2 = 0;
  uint8_t saved_game = 0;
  std::array<uint8_t, 14> reserved_tail{};

  void encode(uint8_t* out) const;
  void decode(const uint8_t* in);
};

// One stored block of memory. The size is not part of the handle: every
// operation is given it, from the board store's sizes table.
struct MemBlock {
  uint8_t kind = 0;                 // 0 holds nothing, 1 holds memory
  std::shared_ptr<uint8_t[]> data;  // shared so that copied handles stay valid
};

struct BoardStore {
  int16_t last_board = 0;
  std::array<MemBlock, kMaxBoards> blocks;
  std::array<uint16_t, kMaxBoards> sizes{};
};

extern BoardState board;              // the open board
extern WorldHeader world_header;
extern BoardStore board_store;
extern TextField<50> world_file_name;     // last loaded world, no extension
extern std::string world_file_extension;  // its extension in the letter case stored
extern TextField<50> transfer_file_name;  // default board transfer name
extern bool editing_catalog;              // the editing catalog is installed

// True when (x, y) lies on the board including its border ring.
inline bool on_board_grid(int x, int y) {
  return x >= 0 && x <= kBoardWidth + 1 && y >= 0 && y <= kBoardHeight + 1;
}
// True when (x, y) is one of the 60 x 25 visible cells.
inline bool on_visible_board(int x, int y) {
  return x >= 1 && x <= kBoardWidth && y >= 1 && y <= kBoardHeight;
}
