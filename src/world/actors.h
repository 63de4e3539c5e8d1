#pragma once
// Keeping the open board's actor table consistent with its cells: placing,
// removing, finding and moving actors, and clearing a cell. Every operation
// that changes a visible cell redraws it.
#include <cstdint>

#include "world/records.h"

// How the actor operations show a cell they changed. The program connects
// the board view here when it is put together; while none is connected
// (the tools), nothing is drawn.
using CellRedraw = void (*)(int x, int y);
void set_cell_redraw(CellRedraw redraw);

// Places a new actor at (x, y) from `templ` (33 bytes copied, then position,
// cycle, under-cell and program position set), with its own copy of the
// template's program. A template claiming a program but holding no text
// gives an actor without one. Does nothing when the table is full or (x, y)
// is off the board grid.
void add_actor(int16_t x, int16_t y, uint8_t element, uint8_t colour, int16_t cycle,
               const Actor& templ);
// Removes actor i (1..actor_count): its under-cell comes back, links to it
// become -1, links above it move down with the records. Actor 0's links are
// never touched. Other indices are ignored.
void remove_actor(int16_t i);
// The lowest actor index standing on (x, y), or -1.
int16_t find_actor_at(int16_t x, int16_t y);
// A redraw of the whole board looks actors up by square hundreds of times
// (objects, bombs, transporters...), and none moves meanwhile. While one of
// these lives, find_actor_at answers for the squares of the grid from a
// table of them built once, instead of going through every actor for each.
// Nothing may add, remove or move an actor while it lives.
struct ActorSquareIndex {
  ActorSquareIndex();
  ~ActorSquareIndex();
  ActorSquareIndex(const ActorSquareIndex&) = delete;
  ActorSquareIndex& operator=(const ActorSquareIndex&) = delete;
};
// Makes room on (x, y): removes the actor there, or empties a non-floor cell.
// Returns false (changing nothing) when the player stands there. The cell is
// redrawn in every case.
bool erase_at(int16_t x, int16_t y);
// Moves actor i to (nx, ny), the cell it leaves getting back what lay under
// it. When the player moves on a dark board with a torch lit, the light
// follows it.
void move_actor(int16_t i, int16_t nx, int16_t ny);
// Drops actor i's program text unless another actor (1..actor_count) uses the
// same text; the text is freed with its last user. program_length is kept.
void release_program(int16_t i);
