#pragma once
// Writing pictures of cells as PNG files through libpng.
#include <string>

#include "export/cell_picture.h"

// Draws the cells at the scale (1, 2, 4 or 8) straight into the file: at
// full size a 4-bit PNG in the PC palette, shrunk 8-bit RGB. False with
// `error` set (the system's words) when the file cannot be written; a
// failed write leaves no file.
bool write_png(const CellPicture& picture, int scale, const std::string& path, std::string& error);
