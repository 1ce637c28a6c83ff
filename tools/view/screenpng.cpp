// PNG output through libpng.
#include "view/screenpng.h"

#include <png.h>

#include <cstdint>
#include <vector>

#include "coding/atomicwrite.h"
#include "display/rgb8.h"

namespace zoomqt {

namespace {

void appendbytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void noflush(png_structp) {}

// libpng reports errors through a longjmp; this keeps it out of C++ frames
// with destructors by doing all libpng work in one plain function.
bool encode(std::vector<std::uint8_t>& out, const screensnapshot& screen, std::string* why) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    *why = "out of memory";
    return false;
  }
  png_color colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = {expandcomponent(screen.palette[i].red), expandcomponent(screen.palette[i].green),
                  expandcomponent(screen.palette[i].blue)};
  png_bytep rows[SCREENHEIGHT];
  for (int y = 0; y < SCREENHEIGHT; ++y)
    rows[y] = const_cast<png_bytep>(screen.pixels.data() + std::size_t{SCREENWIDTH} * y);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *why = "PNG encoding failed";
    return false;
  }
  png_set_write_fn(png, &out, appendbytes, noflush);
  png_set_IHDR(png, info, SCREENWIDTH, SCREENHEIGHT, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 256);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The reason alone: callers name the file themselves.
std::string reasonof(const exporterror& e, const std::string& path) {
  const std::string message = e.what();
  const std::string prefix = path + ": ";
  return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

}  // namespace

bool writescreenpng(const screensnapshot& screen, const std::string& path, std::string* why) {
  std::vector<std::uint8_t> bytes;
  if (!encode(bytes, screen, why)) return false;
  try {
    writefileatomically(path, bytes);
  } catch (const exporterror& e) {
    *why = reasonof(e, path);
    return false;
  }
  return true;
}

bool writenewscreenpng(const screensnapshot& screen, const std::string& dir, const std::string& prefix,
                       std::string* written, std::string* why) {
  std::vector<std::uint8_t> bytes;
  if (!encode(bytes, screen, why)) return false;
  try {
    *written = writeunderfreshname(dir + "/" + prefix + "-", ".png", bytes);
  } catch (const exporterror& e) {
    *why = e.what();
    return false;
  }
  return true;
}

}  // namespace zoomqt
