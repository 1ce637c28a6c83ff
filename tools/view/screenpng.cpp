// PNG output through libpng.
#include "view/screenpng.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/rgb8.h"

namespace zoomqt {

namespace {

// libpng reports errors through a longjmp; this keeps it out of C++ frames
// with destructors by doing all libpng work in one plain function.
bool encode(std::FILE* file, const screensnapshot& screen, std::string* why) {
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
  errno = 0;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *why = errno != 0 ? std::strerror(errno) : "PNG encoding failed";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, SCREENWIDTH, SCREENHEIGHT, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 256);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Encodes into a fresh temporary file in dir; answers its name.
bool writetemporary(const screensnapshot& screen, const std::string& dir, std::string* temp, std::string* why) {
  std::string pattern = (dir.empty() ? std::string(".") : dir) + "/.zoomqt-view-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  // mkstemp makes the file private; a PNG gets the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    *why = std::strerror(errno);
    close(fd);
    unlink(pattern.c_str());
    return false;
  }
  const bool encoded = encode(file, screen, why);
  const bool closed = std::fclose(file) == 0;  // flushes: a full disk shows here
  if (encoded && !closed) *why = std::strerror(errno);
  if (!encoded || !closed) {
    unlink(pattern.c_str());
    return false;
  }
  *temp = pattern;
  return true;
}

std::string directoryof(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

bool writescreenpng(const screensnapshot& screen, const std::string& path, std::string* why) {
  std::string temp;
  if (!writetemporary(screen, directoryof(path), &temp, why)) return false;
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    *why = std::strerror(errno);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

bool writenewscreenpng(const screensnapshot& screen, const std::string& dir, const std::string& prefix,
                       std::string* written, std::string* why) {
  std::string temp;
  if (!writetemporary(screen, dir, &temp, why)) return false;
  // link() fails on an existing name, so no file is ever replaced, even by
  // another program choosing names at the same time.
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "-%03d.png", n);
    const std::string path = dir + "/" + prefix + name;
    if (link(temp.c_str(), path.c_str()) == 0) {
      unlink(temp.c_str());
      *written = path;
      return true;
    }
    if (errno != EEXIST) {
      *why = std::strerror(errno);
      unlink(temp.c_str());
      return false;
    }
  }
  unlink(temp.c_str());
  *why = "no free screenshot name left";
  return false;
}

}  // namespace zoomqt
