#include "export/png_file.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "export/deflate_pieces.h"
#include "export/font.h"
#include "export/raster.h"
#include "platform/terminal/colour_mode.h"

namespace {

// Pictures of text screens are large runs of few colours: the fastest
// deflate level without row filters packs them well. The rows are
// compressed in pieces of about this many bytes, side by side; smaller
// pieces would lose more of what each could refer back to.
constexpr int kCompressionLevel = 1;
constexpr size_t kPieceBytes = 1 << 20;
constexpr uint8_t kNoFilter = 0;

struct ErrorText {
  char text[200] = "";
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
  std::snprintf(error->text, sizeof error->text, "%s", message);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void set_palette(png_structp png, png_infop info) {
  png_color palette[16];
  for (int c = 0; c < 16; ++c) {
    RgbColour rgb = pc_palette(c);
    palette[c] = png_color{rgb.red, rgb.green, rgb.blue};
  }
  png_set_PLTE(png, info, palette, 16);
}

// The image data as the file holds it: each pixel row its filter byte and
// its pixels, compressed a run of cell rows to a piece.
std::vector<std::vector<uint8_t>> compressed_rows(const CellPicture& picture, int scale) {
  size_t line = 1 + packed_row_bytes(picture.columns, scale);
  int band = pixel_rows_per_cell(scale);
  size_t band_bytes = line * band;
  int rows_per_piece = static_cast<int>(std::max<size_t>(1, kPieceBytes / band_bytes));
  size_t count = (static_cast<size_t>(picture.rows) + rows_per_piece - 1) / rows_per_piece;
  auto make = [&](size_t piece, std::vector<uint8_t>& bytes) {
    int first = static_cast<int>(piece) * rows_per_piece;
    int rows = std::min(rows_per_piece, picture.rows - first);
    bytes.assign(band_bytes * rows, kNoFilter);
    for (int r = 0; r < rows; ++r) draw_packed_rows(picture, first + r, scale, &bytes[r * band_bytes + 1], line);
  };
  return deflate_in_pieces(count, make, DeflateSettings{.level = kCompressionLevel});
}

struct ImageHead {
  png_uint_32 width, height;
  bool indexed;
};

// Everything libpng may jump out of lives here, with no C++ objects that a
// jump would skip destroying. libpng writes the file's chunks; the image
// data is already compressed, so it goes out as IDAT chunks as it stands.
bool encode(std::FILE* file, const ImageHead& head, const std::vector<uint8_t>* pieces, size_t count,
            ErrorText& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, head.width, head.height, head.indexed ? 4 : 8,
               head.indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (head.indexed) set_palette(png, info);
  png_write_info(png, info);
  static const png_byte kData[5] = "IDAT", kEnd[5] = "IEND";
  for (size_t i = 0; i < count; ++i) png_write_chunk(png, kData, pieces[i].data(), pieces[i].size());
  png_write_chunk(png, kEnd, nullptr, 0);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png(const CellPicture& picture, int scale, const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  std::vector<std::vector<uint8_t>> pieces = compressed_rows(picture, scale);
  ImageHead head{.width = static_cast<png_uint_32>(picture.columns * kGlyphWidth / scale),
                 .height = static_cast<png_uint_32>(picture.rows * kGlyphHeight / scale),
                 .indexed = scale == 1};
  ErrorText png_error;
  bool encoded = !pieces.empty() && encode(file, head, pieces.data(), pieces.size(), png_error);
  if (pieces.empty()) std::snprintf(png_error.text, sizeof png_error.text, "%s", std::strerror(ENOMEM));
  int write_errno = std::ferror(file) ? errno : 0;
  bool closed = std::fclose(file) == 0;
  if (encoded && closed) return true;
  if (write_errno == 0 && !closed) write_errno = errno;
  error = write_errno != 0 ? std::strerror(write_errno) : png_error.text;
  std::remove(path.c_str());
  return false;
}
