#pragma once
// The world map as a picture: every board of the world
// layout (world/world_layout.h) under a caption band giving its number
// and title.
#include <string>

#include "export/cell_picture.h"
#include "world/world_layout.h"

// The rows of cells a board's caption band takes at the scale: one row of
// text while cells are large enough to read, else a band of its own where
// each letter is drawn at full size in block characters.
int caption_rows(int scale);
// The caption band of board n, `columns` cells wide, at the scale.
CellPicture caption_band(int n, const std::string& title, int columns, int scale);

// The map in cells at the scale, each board in the look under its caption;
// black where no board is.
CellPicture world_map_picture(const WorldLayout& layout, BoardLook look, int scale = 1);
// The map drawn into a PNG file at the scale, its rows compressed while the
// boards below them are still being drawn. As write_png.
bool write_world_map_png(const WorldLayout& layout, BoardLook look, int scale, const std::string& path,
                         std::string& error);
// The name of board n's page or picture: "BOARD007" plus the extension.
std::string board_file_name(int n, const char* extension);
// "Board 3: Dock", or "Board 0: Title screen" for an untitled title board.
std::string board_caption(int n, const std::string& title);
