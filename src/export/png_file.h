#pragma once
// Writing pixel images as PNG files through libpng.
#include <string>

#include "export/raster.h"

// Writes the image to the file: an indexed image as a 4-bit PNG in the PC
// palette, an RGB image as 8-bit RGB. False with `error` set (the system's
// words) when the file cannot be written; a failed write leaves no file.
bool write_png(const PixelImage& image, const std::string& path, std::string& error);
