// An in-memory stand-in for the output files, with failures on demand.
//
// Every file opened is kept by name; its bytes are there once it is closed.
// A failpoint makes one call fail with EIO: the open, the n-th write (0-based)
// or the close of one named file.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "coding/outputfile.h"

namespace zoomqt::testkit {

struct failpoint {
  enum class call { open, write, close };
  std::string file;
  call what = call::open;
  long index = 0;  // for writes: which one
};

class memoryfilesystem final : public filesystem {
 public:
  explicit memoryfilesystem(std::optional<failpoint> fail = std::nullopt) : failure(std::move(fail)) {}
  ~memoryfilesystem() override;

  std::FILE* open(const char* name) override;
  bool write(std::FILE* f, const void* data, std::size_t size) override;
  bool close(std::FILE* f) override;

  // The bytes of a closed file; empty if it never was closed.
  std::vector<unsigned char> contents(const std::string& name) const;
  bool opened(const std::string& name) const { return writes.count(name) != 0; }
  long writecount(const std::string& name) const;
  // Calls that arrived with a stream no open had answered.
  int strayCalls = 0;
  std::vector<std::string> openorder, closeorder;

 private:
  struct openfile {
    std::string name;
    char* buffer = nullptr;
    std::size_t size = 0;
  };
  openfile* find(std::FILE* f);
  bool failing(const std::string& name, failpoint::call what, long index) const;

  std::optional<failpoint> failure;
  std::map<std::FILE*, std::unique_ptr<openfile>> files;  // stable addresses for open_memstream
  std::map<std::string, std::vector<unsigned char>> closed;
  std::map<std::string, long> writes;
};

}  // namespace zoomqt::testkit
