// PNG files read back as stored, for checking exports.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zoomqt::testkit {

struct decodedpng {
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourtype = 0;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> pixels;
};

// Reads a PNG back as it is stored, without any transformation.
inline bool decodepng(const std::string& path, decodedpng& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handlers given, libpng reports an error in any later call by jumping back here,
  // so a damaged file ends in false with the structs and the file released.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.depth = png_get_bit_depth(png, info);
  out.colourtype = png_get_color_type(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  // Without a palette chunk, colours and count keep their null and 0, and the palette comes out
  // empty.
  png_get_PLTE(png, info, &colours, &count);
  out.palette.assign(colours, colours + count);
  png_bytepp rows = png_get_rows(png, info);
  // Takes one byte per pixel, as 8-bit palette indices are stored. Rows are appended, so
  // out.pixels must be empty on entry; they belong to info and must be copied before it is
  // destroyed.
  for (png_uint_32 y = 0; y < out.height; ++y) out.pixels.insert(out.pixels.end(), rows[y], rows[y] + out.width);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

}  // namespace zoomqt::testkit
