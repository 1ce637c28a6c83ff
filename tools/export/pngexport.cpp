// libpng writing into memory.
#include "export/pngexport.h"

#include <png.h>

#include "files/outputerror.h"

namespace zoomqt {

namespace {

// Writes one indexed picture as a PNG into a vector. encodepng sets up the header, palette and row
// pointers, and png_write_png then pushes the encoded bytes through appendbytes, which finds the
// vector through libpng's io pointer.
void appendbytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Given no flush function, libpng would use its own, which takes the io pointer for a FILE.
void noflush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> encodepng(const indexedpicture& picture, const palette8& palette) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // A null info covers both failures, as it stays null when png could not be made.
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw outputerror("libpng could not start");
  }
  std::vector<png_color> colours(256);
  for (int i = 0; i < 256; ++i) colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
  // The rows point into the picture's own pixels, which must outlive the write. Both vectors are
  // built before setjmp, so a longjmp back to it skips no destructor of theirs.
  std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y)
    rows[y] = const_cast<png_bytep>(picture.pixels.data() + static_cast<std::size_t>(y) * picture.width);
  // libpng reports its errors by longjmp; nothing here owns a resource
  // beyond the two structures freed below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw outputerror("libpng could not write the picture");
  }
  png_set_write_fn(png, &out, appendbytes, noflush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours.data(), 256);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace zoomqt
