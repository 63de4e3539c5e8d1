#pragma once
// Writing pictures of cells as PNG files through libpng: at full size a
// 4-bit PNG in the PC palette, shrunk (scale 2, 4 or 8) 8-bit RGB.
#include <memory>
#include <string>

#include "export/cell_picture.h"

// Draws the cells at the scale straight into the file. False with `error`
// set (the system's words) when the file cannot be written; a failed write
// leaves no file.
bool write_png(const CellPicture& picture, int scale, const std::string& path, std::string& error);

// Writes a picture while its cells are still being drawn, top rows first:
// the rows marked ready are drawn into pixels and compressed on worker
// threads while the caller goes on drawing the rest.
class PngWriter {
 public:
  // The picture's size is final; its cells may change until marked ready.
  PngWriter(const CellPicture& picture, int scale, const std::string& path);
  ~PngWriter();  // an unfinished write leaves no file
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;
  // Cell rows 0 .. rows - 1 will not change again.
  void rows_ready(int rows);
  // Every row is ready: writes the file, as write_png does.
  bool finish(std::string& error);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
