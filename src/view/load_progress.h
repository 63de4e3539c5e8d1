#pragma once
// The spinning progress shown at (69, 5) after "Loading....." (or
// "Editing.....") while every board of the world is read or visited.
#include <cstdint>

// One frame of the progress.
struct LoadProgressFrame {
  const char* text;
  uint8_t colour;
};
constexpr int kLoadProgressFrames = 8;
constexpr LoadProgressFrame kLoadProgress[kLoadProgressFrames] = {
    {.text = "....|", .colour = 0x14},   // 0
    {.text = "...*/", .colour = 0x1C},   // 1
    {.text = "..*.-", .colour = 0x15},   // 2
    {.text = ".*..\\", .colour = 0x1D},  // 3
    {.text = "*...|", .colour = 0x16},   // 4
    {.text = "..../", .colour = 0x1E},   // 5
    {.text = "....-", .colour = 0x17},   // 6
    {.text = "....\\", .colour = 0x1F},  // 7
};
static_assert(sizeof(kLoadProgress) / sizeof(kLoadProgress[0]) == kLoadProgressFrames);

// Draws frame `progress` and advances it, modulo 8.
void show_load_progress(int& progress);
