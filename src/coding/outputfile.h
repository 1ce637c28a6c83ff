// The file layer of the coding stage. Output files are opened with mode
// "wb" and written through stdio, byte by byte as the coder produces them.
// Every open, write and close is checked: the first failure ends the run
// with an outputerror that names the file and the system's reason, and
// nothing is written through a stream that failed to open.
#pragma once

#include <cstddef>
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
  void putbyte(unsigned char byte) { write(&byte, 1); }
  void close();
  bool isopen() const { return file != nullptr; }
  const std::string& name() const { return filename; }

 private:
  [[noreturn]] void fail();
  filesystem* fs = nullptr;
  std::FILE* file = nullptr;
  std::string filename;
};

}  // namespace zoomqt
