// An in-memory stand-in for the file system under the output files, with a
// failure on demand.
//
// One flat directory of files by name. A temporary file is there from its
// creation, holding its bytes from its close on; renames, second names and
// removals act on the names as a disk would. A failpoint makes one call fail
// with EIO, once: the creation (open), the n-th write (0-based), the flush,
// the close, keeping the earlier file, the rename or the directory flush of
// one named output file.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/outputfile.h"

namespace zoomqt::testkit {

struct failpoint {
  enum class call { open, write, flush, close, keep, rename, syncdirectory };
  std::string file;
  call what = call::open;
  long index = 0;  // for writes: which one
};

class memoryfilesystem final : public filesystem {
 public:
  explicit memoryfilesystem(std::optional<failpoint> fail = std::nullopt) : failure(std::move(fail)) {}
  ~memoryfilesystem() override;

  bool examine(const std::string& name, outputtarget& target) override;
  std::FILE* create(const outputtarget& target, std::string* temporary) override;
  std::FILE* open(const std::string& name) override;
  bool write(std::FILE* f, const void* data, std::size_t size) override;
  bool flush(std::FILE* f) override;
  bool close(std::FILE* f) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool keep(const std::string& path, std::string* kept) override;
  bool placenew(const std::string& from, const std::string& to) override;
  bool remove(const std::string& path) override;
  bool syncdirectory(const std::string& path) override;

  // The bytes under a name; empty if there is no such file.
  std::vector<unsigned char> contents(const std::string& name) const;
  // A file put there beforehand, as an earlier run would have left it.
  void put(const std::string& name, std::vector<unsigned char> bytes) { disk[name] = std::move(bytes); }
  // Every name in the directory.
  std::vector<std::string> names() const;
  bool opened(const std::string& name) const { return writes.count(name) != 0; }
  long writecount(const std::string& name) const;
  // The bytes of all writes to the named file since it was last opened.
  std::size_t writtenbytes(const std::string& name) const;
  // A name that is a directory: it cannot take a file.
  std::set<std::string> directories;
  // Calls that arrived with a stream no open had answered.
  int strayCalls = 0;
  std::vector<std::string> openorder, closeorder;

 private:
  struct openfile {
    std::string name;  // the output file's name
    std::string path;  // where its bytes are, under that name or a temporary one
    char* buffer = nullptr;
    std::size_t size = 0;
  };
  std::FILE* start(const std::string& name, const std::string& path);
  openfile* find(std::FILE* f);
  bool failing(const std::string& name, failpoint::call what, long index = 0);

  std::optional<failpoint> failure;
  std::map<std::FILE*, std::unique_ptr<openfile>> files;  // stable addresses for open_memstream
  std::map<std::string, std::vector<unsigned char>> disk;
  std::map<std::string, long> writes;
  std::map<std::string, std::size_t> written;
  int serial = 0;
};

}  // namespace zoomqt::testkit
