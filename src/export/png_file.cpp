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

// libpng writes the file's chunks, and may jump out of any call to it: each
// call is made from a function of its own with no C++ objects that a jump
// would skip destroying. The image data is compressed already, so each
// piece goes out as an IDAT chunk as it stands, and the end chunk is
// written the same way (png_write_end would refuse a file whose image data
// libpng did not compress itself).
struct PngStream {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ErrorText error;
  int write_errno = 0;  // what the failed write found, on whichever thread made it
  bool ok = false;      // every chunk so far written
  ~PngStream() {
    if (png != nullptr) png_destroy_write_struct(&png, &info);
  }
};

// Notes what made a call to libpng fail: a write the system refused, or
// libpng's own word (already in stream.error).
bool failed(PngStream& stream) {
  if (std::ferror(stream.file)) stream.write_errno = errno;
  return false;
}

// The signature and the header chunks.
bool start_stream(PngStream& stream, std::FILE* file, const ImageHead& head) {
  stream.file = file;
  stream.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &stream.error, on_png_error, on_png_warning);
  if (stream.png == nullptr) return false;
  stream.info = png_create_info_struct(stream.png);
  if (stream.info == nullptr || setjmp(png_jmpbuf(stream.png))) return failed(stream);
  png_init_io(stream.png, file);
  png_set_IHDR(stream.png, stream.info, head.width, head.height, head.indexed ? 4 : 8,
               head.indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (head.indexed) set_palette(stream.png, stream.info);
  png_write_info(stream.png, stream.info);
  return true;
}

bool write_chunk(PngStream& stream, const png_byte* type, const uint8_t* data, size_t size) {
  if (setjmp(png_jmpbuf(stream.png))) return failed(stream);
  png_write_chunk(stream.png, type, data, size);
  return true;
}

const png_byte kDataChunk[5] = "IDAT", kEndChunk[5] = "IEND";

// Closes the file, keeping it only when all of it was written.
bool close_written(std::FILE* file, bool encoded, const PngStream& stream, const std::string& path,
                   std::string& error) {
  int write_errno = stream.write_errno;
  bool closed = std::fclose(file) == 0;
  if (encoded && closed) return true;
  if (write_errno == 0 && !closed) write_errno = errno;
  error = write_errno != 0 ? std::strerror(write_errno) : stream.error.text;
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
  // The file is opened by the first to need it: the worker handing the
  // first piece on, or finish() when there is none. Opening it for writing
  // empties the file of that name, which takes a while for a large one.
  bool opened = false;
  std::FILE* file = nullptr;
  int open_errno = 0;
  size_t line = 0, band_bytes = 0;
  int rows_per_piece = 1;
  std::mutex lock;
  std::condition_variable ready_changed;
  int ready = 0;
  PngStream stream;  // written by whichever worker hands a piece on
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
  // The head goes out first, then each piece of the image data as soon as
  // it and those before it are compressed, while the rest are still drawn.
  void open_file() {
    if (opened) return;
    opened = true;
    file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
      open_errno = errno;
      return;
    }
    std::snprintf(stream.error.text, sizeof stream.error.text, "%s", std::strerror(ENOMEM));  // unless libpng says more
    stream.ok = start_stream(stream, file, head());
  }
  void take_piece(std::vector<uint8_t>& bytes) {
    open_file();
    if (stream.ok) stream.ok = write_chunk(stream, kDataChunk, bytes.data(), bytes.size());
  }
  ImageHead head() const {
    return ImageHead{.width = static_cast<png_uint_32>(picture.columns * kGlyphWidth / scale),
                     .height = static_cast<png_uint_32>(picture.rows * kGlyphHeight / scale),
                     .indexed = scale == 1};
  }
};

PngWriter::PngWriter(const CellPicture& picture, int scale, const std::string& path)
    : state_(std::make_unique<State>(picture, scale, path)) {
  State& state = *state_;
  size_t count = (static_cast<size_t>(picture.rows) + state.rows_per_piece - 1) / state.rows_per_piece;
  state.deflater = std::make_unique<PieceDeflater>(
      count, [&state](size_t piece, std::vector<uint8_t>& bytes) { state.make_piece(piece, bytes); },
      [&state](size_t, std::vector<uint8_t>& bytes) { state.take_piece(bytes); },
      DeflateSettings{.level = kCompressionLevel});
}

PngWriter::~PngWriter() {
  rows_ready(state_->picture.rows);
  state_->deflater.reset();
  if (state_->file == nullptr) return;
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
  rows_ready(state_->picture.rows);
  bool compressed = state_->deflater->finish();
  state_->open_file();
  if (state_->file == nullptr) {
    error = std::strerror(state_->open_errno);
    return false;
  }
  PngStream& stream = state_->stream;
  bool encoded = compressed && stream.ok && write_chunk(stream, kEndChunk, nullptr, 0);
  return close_written(std::exchange(state_->file, nullptr), encoded, stream, state_->path, error);
}

bool write_png(const CellPicture& picture, int scale, const std::string& path, std::string& error) {
  return PngWriter(picture, scale, path).finish(error);
}
