// The file layer of the coding stage. Output files are opened with mode
// "wb" and written through stdio. The coder hands over its bytes one at a
// time with putbyte, which only stores the byte in the file's own buffer;
// the buffer goes to the file layer in writes of OUTPUTBUFFER bytes and at
// close, and a direct write first passes on what the buffer holds.
// Every open, write and close is checked: the first failure ends the run
// with an outputerror that names the file and the system's reason, and
// nothing is written through a stream that failed to open.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace zoomqt {

class outputerror : public std::runtime_error {
 public:
  outputerror(const std::string& file, const std::string& reason)
      : std::runtime_error(file + ": " + reason), file(file) {}
  std::string file;
};

// The seam under the output files. The standard form calls stdio; a test
// form can fail any call. Each call answers false with errno set on failure.
class filesystem {
 public:
  virtual ~filesystem() = default;
  virtual std::FILE* open(const char* name) = 0;  // mode "wb"; nullptr on failure
  virtual bool write(std::FILE* f, const void* data, std::size_t size) = 0;
  virtual bool close(std::FILE* f) = 0;
};

// stdio as it stands.
filesystem& stdiofilesystem();

// Bytes a file gathers from putbyte before they go to the file layer.
inline constexpr std::size_t OUTPUTBUFFER = 16384;

// One output file. Closed on destruction if still open, without a check:
// that only happens when the run is already ending with an error.
class outputfile {
 public:
  outputfile() = default;
  outputfile(const outputfile&) = delete;
  outputfile& operator=(const outputfile&) = delete;
  ~outputfile();

  void open(filesystem& fs, const char* name);
  void write(const void* data, std::size_t size);
  void putbyte(unsigned char byte) {
    if (used == buffer.size()) passon();
    buffer[used++] = byte;
  }
  // The n (0 to 8) highest bytes of bytes, the highest first, handed over as
  // n calls of putbyte would. All eight are stored where there is room, so
  // that how many count is the only thing that varies.
  void putbytes(std::uint64_t bytes, unsigned n) {
    if (buffer.size() - used < 8) {
      for (unsigned i = 0; i < n; ++i) putbyte(static_cast<unsigned char>(bytes >> (56 - 8 * i)));
      return;
    }
    for (unsigned i = 0; i < 8; ++i) buffer[used + i] = static_cast<unsigned char>(bytes >> (56 - 8 * i));
    used += n;
  }
  void close();
  // Bytes handed over with putbyte that the file layer has not yet seen.
  std::size_t buffered() const { return used; }
  bool isopen() const { return file != nullptr; }
  const std::string& name() const { return filename; }

 private:
  [[noreturn]] void fail();
  void passon();  // the buffer to the file layer, in one write
  filesystem* fs = nullptr;
  std::FILE* file = nullptr;
  std::string filename;
  std::array<unsigned char, OUTPUTBUFFER> buffer{};
  std::size_t used = 0;
};

}  // namespace zoomqt
