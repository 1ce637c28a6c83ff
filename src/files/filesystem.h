// The seam under every file the system writes: the run's three output files
// and every export and screenshot of the tools. The system form calls the
// operating system; a test form can fail any single call. Each call answers
// false (or nullptr) with errno set on failure.
//
// A file is replaced in a fixed sequence: its bytes go to a new temporary
// file beside the target, created exclusively under an unpredictable name;
// the file is flushed to disk and closed; it is renamed over the target, and
// the directory is flushed. A target that is not a regular file (a device, a
// FIFO, a terminal) is written in place instead, as plain stdio would.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace zoomqt {

// Where the bytes for a name go.
struct outputtarget {
  enum class kind {
    absent,   // nothing there yet: a new file is put in place
    regular,  // a regular file, replaced whole, its permission bits kept
    inplace,  // a device, FIFO or the like: written through the name
  };
  kind what = kind::absent;
  std::string path;   // the name with every link followed: the file replaced
  unsigned mode = 0;  // of the regular file replaced
};

class filesystem {
 public:
  virtual ~filesystem() = default;
  // Follows the name's links and says what is there. Fails (EISDIR,
  // EACCES, ...) when the name cannot take the file at all.
  virtual bool examine(const std::string& name, outputtarget& target) = 0;
  // A new, empty temporary file beside target.path, open for writing bytes,
  // with the permission bits the target will have; its path in *temporary.
  virtual std::FILE* create(const outputtarget& target, std::string* temporary) = 0;
  // The name itself opened with mode "wb": for targets written in place.
  virtual std::FILE* open(const std::string& name) = 0;
  virtual bool write(std::FILE* f, const void* data, std::size_t size) = 0;
  // Everything written so far on the disk (buffers flushed, then fsync).
  virtual bool flush(std::FILE* f) = 0;
  virtual bool close(std::FILE* f) = 0;
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  // A second name for the file at path, fresh and unpredictable, in its
  // directory: the earlier file kept while its replacement goes in.
  virtual bool keep(const std::string& path, std::string* kept) = 0;
  // Puts the file at from under the name to, only if nothing has that name
  // (else fails with EEXIST); from is gone afterwards.
  virtual bool placenew(const std::string& from, const std::string& to) = 0;
  virtual bool remove(const std::string& path) = 0;
  // The directory that holds path flushed to disk, so renames in it last.
  virtual bool syncdirectory(const std::string& path) = 0;
};

// The operating system's files.
filesystem& stdiofilesystem();

// The directory part of a path ("." for a bare name).
std::string directoryof(const std::string& path);

// A fresh random suffix for temporary names: 16 hexadecimal digits.
std::string randomsuffix();

}  // namespace zoomqt
