// Checked output files over the filesystem seam.
#include "coding/outputfile.h"

#include <cerrno>
#include <cstring>

namespace zoomqt {

namespace {

// Carries an outputfile's bytes to stdio and turns a failed open, write or close into an
// outputerror. Direct writes and close first send the gathered bytes through passon, which keeps
// the stream in order.
class stdiofs final : public filesystem {
 public:
  std::FILE* open(const char* name) override { return std::fopen(name, "wb"); }
  bool write(std::FILE* f, const void* data, std::size_t size) override {
    return std::fwrite(data, 1, size, f) == size;
  }
  bool close(std::FILE* f) override { return std::fclose(f) == 0; }
};

}  // namespace

filesystem& stdiofilesystem() {
  static stdiofs fs;  // stateless
  return fs;
}

outputfile::~outputfile() {
  if (file != nullptr) fs->close(file);
}

void outputfile::fail() {
  const int error = errno;
  throw outputerror(filename, error != 0 ? std::strerror(error) : "unknown error");
}

void outputfile::open(filesystem& filesys, const char* name) {
  fs = &filesys;
  filename = name;
  // Cleared before the call, so that fail cannot report a reason left by an earlier one.
  errno = 0;
  file = fs->open(name);
  if (file == nullptr) fail();
}

void outputfile::passon() {
  const std::size_t size = used;
  used = 0;  // after a failure nothing more goes out
  errno = 0;
  if (size != 0 && !fs->write(file, buffer.data(), size)) fail();
}

void outputfile::write(const void* data, std::size_t size) {
  passon();
  errno = 0;
  if (!fs->write(file, data, size)) fail();
}

void outputfile::close() {
  passon();
  std::FILE* f = file;
  // Cleared before the result is known: if the close fails and fail throws, the destructor must
  // not close the same stream again.
  file = nullptr;
  errno = 0;
  if (!fs->close(f)) fail();
}

}  // namespace zoomqt
