#include "export/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/terminal/colour_mode.h"

namespace {

// Pictures of text screens are large runs of few colours: the fastest
// deflate level without row filters packs them well, and a large buffer
// keeps the chunks few.
constexpr int kCompressionLevel = 1;
constexpr size_t kCompressionBuffer = 1 << 20;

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

// The rows as libpng takes them: indexed pixels packed two to a byte.
std::vector<uint8_t> packed_rows(const PixelImage& image, size_t& stride) {
  if (image.form == PixelImage::Form::kRgb) {
    stride = static_cast<size_t>(image.width) * 3;
    return {};
  }
  stride = (static_cast<size_t>(image.width) + 1) / 2;
  std::vector<uint8_t> packed(stride * image.height, 0);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* in = image.pixels.data() + static_cast<size_t>(y) * image.width;
    uint8_t* out = packed.data() + y * stride;
    int x = 0;
    for (; x + 1 < image.width; x += 2) out[x / 2] = static_cast<uint8_t>(in[x] << 4 | in[x + 1]);
    if (x < image.width) out[x / 2] = static_cast<uint8_t>(in[x] << 4);
  }
  return packed;
}

// Everything libpng may jump out of lives here, with no C++ objects that a
// jump would skip destroying.
bool encode(std::FILE* file, const PixelImage& image, png_bytep* rows, ErrorText& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, kCompressionLevel);
  png_set_compression_buffer_size(png, kCompressionBuffer);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  bool indexed = image.form == PixelImage::Form::kIndexed;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
               indexed ? 4 : 8, indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (indexed) set_palette(png, info);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png(const PixelImage& image, const std::string& path, std::string& error) {
  size_t stride = 0;
  std::vector<uint8_t> packed = packed_rows(image, stride);
  const uint8_t* base = packed.empty() ? image.pixels.data() : packed.data();
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) rows[y] = const_cast<png_bytep>(base + y * stride);

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  ErrorText png_error;
  bool encoded = encode(file, image, rows.data(), png_error);
  int write_errno = std::ferror(file) ? errno : 0;
  bool closed = std::fclose(file) == 0;
  if (encoded && closed) return true;
  if (write_errno == 0 && !closed) write_errno = errno;
  error = write_errno != 0 ? std::strerror(write_errno) : png_error.text;
  std::remove(path.c_str());
  return false;
}
