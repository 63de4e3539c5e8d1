#include "export/png_file.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "export/deflate_pieces.h"
#include "export/font.h"
#include "export/raster.h"
#include "platform/pc_palette.h"

namespace {

// Pictures of text screens are large runs of few colours: the fastest
// deflate level without row filters packs them well. The rows are
// compressed in pieces of about this many bytes, side by side; smaller
// pieces would lose more of what each could refer back to.
constexpr int kCompressionLevel = 1;
constexpr size_t kPieceBytes = 256 << 10;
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

struct ImageHead {
  png_uint_32 width, height;
  bool indexed;
};

// Everything libpng may jump out of lives here, with no C++ objects that a
// jump would skip destroying. libpng writes the file's chunks; the image
// data is compressed already, so each piece goes out as an IDAT chunk as it
// stands, and the end chunk is written the same way (png_write_end would
// refuse a file whose image data libpng did not compress itself).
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

// Closes the file, keeping it only when all of it was written.
bool close_written(std::FILE* file, bool encoded, const ErrorText& png_error, const std::string& path,
                   std::string& error) {
  int write_errno = std::ferror(file) ? errno : 0;
  bool closed = std::fclose(file) == 0;
  if (encoded && closed) return true;
  if (write_errno == 0 && !closed) write_errno = errno;
  error = write_errno != 0 ? std::strerror(write_errno) : png_error.text;
  std::remove(path.c_str());
  return false;
}

}  // namespace

// The image data as the file holds it: each pixel row its filter byte and
// its pixels, compressed a run of cell rows to a piece, each piece as soon
// as its rows are ready.
struct PngWriter::State {
  const CellPicture& picture;
  int scale;
  std::string path;
  std::FILE* file = nullptr;
  int open_errno = 0;
  size_t line = 0, band_bytes = 0;
  int rows_per_piece = 1;
  std::mutex lock;
  std::condition_variable ready_changed;
  int ready = 0;
  std::unique_ptr<PieceDeflater> deflater;

  State(const CellPicture& cells, int picture_scale, const std::string& file_path)
      : picture(cells), scale(picture_scale), path(file_path) {
    line = 1 + packed_row_bytes(picture.columns, scale);
    band_bytes = line * pixel_rows_per_cell(scale);
    rows_per_piece = static_cast<int>(std::max<size_t>(1, kPieceBytes / band_bytes));
  }
  void wait_for(int rows) {
    std::unique_lock<std::mutex> held(lock);
    ready_changed.wait(held, [&] { return ready >= rows; });
  }
  void make_piece(size_t piece, std::vector<uint8_t>& bytes) {
    int first = static_cast<int>(piece) * rows_per_piece;
    int rows = std::min(rows_per_piece, picture.rows - first);
    wait_for(first + rows);
    bytes.assign(band_bytes * rows, kNoFilter);
    for (int r = 0; r < rows; ++r) draw_packed_rows(picture, first + r, scale, &bytes[r * band_bytes + 1], line);
  }
};

PngWriter::PngWriter(const CellPicture& picture, int scale, const std::string& path)
    : state_(std::make_unique<State>(picture, scale, path)) {
  state_->file = std::fopen(path.c_str(), "wb");
  if (state_->file == nullptr) {
    state_->open_errno = errno;
    return;
  }
  size_t count = (static_cast<size_t>(picture.rows) + state_->rows_per_piece - 1) / state_->rows_per_piece;
  state_->deflater = std::make_unique<PieceDeflater>(
      count, [state = state_.get()](size_t piece, std::vector<uint8_t>& bytes) { state->make_piece(piece, bytes); },
      DeflateSettings{.level = kCompressionLevel});
}

PngWriter::~PngWriter() {
  if (state_->file == nullptr) return;
  rows_ready(state_->picture.rows);
  state_->deflater.reset();
  std::fclose(state_->file);
  std::remove(state_->path.c_str());
}

void PngWriter::rows_ready(int rows) {
  {
    std::lock_guard<std::mutex> held(state_->lock);
    state_->ready = std::max(state_->ready, rows);
  }
  state_->ready_changed.notify_all();
}

bool PngWriter::finish(std::string& error) {
  if (state_->file == nullptr) {
    error = std::strerror(state_->open_errno);
    return false;
  }
  rows_ready(state_->picture.rows);
  std::vector<std::vector<uint8_t>> pieces = state_->deflater->finish();
  const CellPicture& picture = state_->picture;
  ImageHead head{.width = static_cast<png_uint_32>(picture.columns * kGlyphWidth / state_->scale),
                 .height = static_cast<png_uint_32>(picture.rows * kGlyphHeight / state_->scale),
                 .indexed = state_->scale == 1};
  ErrorText png_error;
  std::snprintf(png_error.text, sizeof png_error.text, "%s", std::strerror(ENOMEM));  // unless libpng says more
  bool encoded = !pieces.empty() && encode(state_->file, head, pieces.data(), pieces.size(), png_error);
  return close_written(std::exchange(state_->file, nullptr), encoded, png_error, state_->path, error);
}

bool write_png(const CellPicture& picture, int scale, const std::string& path, std::string& error) {
  return PngWriter(picture, scale, path).finish(error);
}
