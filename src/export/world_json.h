#pragma once
// The world's lossless text form: the header by name, then each board
// (export/board_form.h). A board whose stored bytes are not the ones the
// editor would pack it to (written by another program, or damaged) carries
// them too, as "stored", and is written back with them as long as its other
// fields still describe it; once those are edited it is packed afresh. So a
// world exported and imported again gives the very bytes a save writes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <string_view>

#include "export/form_fields.h"

// The world in memory as its text form, the store as a save would write it.
// The current board stays open.
TextForm world_form();
// The header alone as its text form (every member but "boards").
TextForm world_header_form();
// The bytes board n is stored as.
std::vector<uint8_t> stored_board_bytes(int16_t n);
// The same, laid out for reading and for line diffs.
std::string world_json();
// The same text handed to `write` a board at a time, so that the text of a
// large world is never held whole; false (at once) when `write` is.
bool write_world_json(const std::function<bool(std::string_view)>& write);

struct JsonImport {
  bool ok = false;
  int line = 0;      // where the fault is, from 1
  int column = 0;
  std::string what;  // e.g. BOARD 3: actor 12: "x" must be 0..61
};

// Replaces the world in memory by the one the JSON text describes, with its
// current board open. On a fault nothing is written anywhere, but the world
// in memory is gone: the caller makes a new one.
JsonImport import_world_json(std::string_view text);
// The same for a text read a piece at a time (read_json_pieces), so that a
// large world's text is never held whole; false on any fault, which
// import_world_json of the whole text then names.
bool import_world_json_pieces(const std::function<size_t(char*, size_t)>& source);

// Pieces of an import for a world put together in memory (a merge): board n
// of the store as its form describes it, or as the bytes given; the header
// as its form describes it. The forms' texts are read in form_text_coding;
// a fault raises a FormFault.
void import_board_form(const TextForm& form, const std::string& pointer, int16_t n);
void put_board_bytes(int16_t n, const std::vector<uint8_t>& bytes);
void import_header_form(const TextForm& form, int last_board);
