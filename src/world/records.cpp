/*
 * Holds the single open board, the world header and the board store, and converts actors, board
 * settings and the header to and from fixed byte layouts. Each encode and decode pair uses the
 * same offsets, so a change to one must be made in the other. Neither checks the buffer: the
 * caller supplies at least kStoredSize bytes.
 */
#include "world/records.h"

#include <cassert>
#include <cstring>

#include "world/byte_order.h"
#include "world/world_files.h"

BoardState board;
WorldHeader world_header;
BoardStore board_store;
TextField<50> world_file_name;
std::string world_file_extension = kWorldExtension;
TextField<50> transfer_file_name;
bool editing_catalog = false;

void Actor::encode(uint8_t* out) const {
  out[0] = x;
  out[1] = y;
  put_i16(out + 2, step_x);
  put_i16(out + 4, step_y);
  put_i16(out + 6, cycle);
  out[8] = param1;
  out[9] = param2;
  out[10] = param3;
  put_i16(out + 11, link_a);
  put_i16(out + 13, link_b);
  out[15] = under_element;
  out[16] = under_colour;
  // Bytes 17..20 are the reference field; a memory address means nothing in a file, and zeros let
  // equal actors give equal bytes.
  std::memset(out + 17, 0, 4);
  put_i16(out + 21, program_pos);
  put_i16(out + 23, program_length);
  std::memcpy(out + 25, reserved.data(), reserved.size());
}

void Actor::decode(const uint8_t* in) {
  x = in[0];
  y = in[1];
  step_x = get_i16(in + 2);
  step_y = get_i16(in + 4);
  cycle = get_i16(in + 6);
  param1 = in[8];
  param2 = in[9];
  param3 = in[10];
  link_a = get_i16(in + 11);
  link_b = get_i16(in + 13);
  under_element = in[15];
  under_colour = in[16];
  // The old text must go, since the length read below does not belong to it. Until the caller
  // attaches a text, program_length may be positive, or -k for a share, while program is null.
  program.reset();
  program_pos = get_i16(in + 21);
  program_length = get_i16(in + 23);
  std::memcpy(reserved.data(), in + 25, reserved.size());
}

void BoardSettings::encode(uint8_t* out) const {
  out[0] = max_shots;
  out[1] = is_dark;
  out[2] = exit_north;
  out[3] = exit_south;
  out[4] = exit_west;
  out[5] = exit_east;
  out[6] = reenter_when_zapped;
  // The message takes the 59 bytes 7..65, which puts reenter_x at 66.
  message.encode(out + 7);
  out[66] = reenter_x;
  out[67] = reenter_y;
  put_i16(out + 68, time_limit);
  std::memcpy(out + 70, reserved.data(), reserved.size());
}

void BoardSettings::decode(const uint8_t* in) {
  max_shots = in[0];
  is_dark = in[1];
  exit_north = in[2];
  exit_south = in[3];
  exit_west = in[4];
  exit_east = in[5];
  reenter_when_zapped = in[6];
  message.decode(in + 7);
  reenter_x = in[66];
  reenter_y = in[67];
  time_limit = get_i16(in + 68);
  std::memcpy(reserved.data(), in + 70, reserved.size());
}

// Returns a reference, so a caller can set an exit as well as read it. Directions 0..3 follow the
// order of stored bytes 2..5. With asserts compiled out, any other value selects exit_east.
uint8_t& BoardSettings::exit(int direction) {
  assert(direction >= 0 && direction < 4 && "exit direction is north, south, west or east");
  switch (direction) {
    case 0: return exit_north;
    case 1: return exit_south;
    case 2: return exit_west;
    default: return exit_east;
  }
}

void WorldHeader::encode(uint8_t* out) const {
  put_i16(out + 0, ammo);
  put_i16(out + 2, gems);
  std::memcpy(out + 4, keys.data(), keys.size());
  put_i16(out + 11, health);
  put_i16(out + 13, current_board);
  put_i16(out + 15, torches);
  put_i16(out + 17, torch_ticks);
  put_i16(out + 19, aux_word_1);
  put_i16(out + 21, reserved_word);
  put_i16(out + 23, tally);
  world_name.encode(out + 25);
  // Each flag takes 21 bytes: index 9 starts at 46 + 189 = 235 and ends at 255, just before
  // board_time at 256.
  for (int i = 0; i < 10; ++i) flags[i].encode(out + 46 + 21 * i);
  put_i16(out + 256, board_time);
  put_i16(out + 258, aux_word_2);
  out[260] = saved_game;
  std::memcpy(out + 261, reserved_tail.data(), reserved_tail.size());
}

void WorldHeader::decode(const uint8_t* in) {
  ammo = get_i16(in + 0);
  gems = get_i16(in + 2);
  std::memcpy(keys.data(), in + 4, keys.size());
  health = get_i16(in + 11);
  current_board = get_i16(in + 13);
  torches = get_i16(in + 15);
  torch_ticks = get_i16(in + 17);
  aux_word_1 = get_i16(in + 19);
  reserved_word = get_i16(in + 21);
  tally = get_i16(in + 23);
  world_name.decode(in + 25);
  for (int i = 0; i < 10; ++i) flags[i].decode(in + 46 + 21 * i);
  board_time = get_i16(in + 256);
  aux_word_2 = get_i16(in + 258);
  saved_game = in[260];
  std::memcpy(reserved_tail.data(), in + 261, reserved_tail.size());
}
