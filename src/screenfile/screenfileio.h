// The file operations the screen file needs, behind one small class, so
// that the format and the stores above stay the same on every system. This
// is the POSIX form (screenfileio_posix.cpp); reads and writes go through
// pread and pwrite, never a mapping, so a file cut short under a program
// makes a short read or a failed write, never a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zoomqt {

class screenfilehandle {
 public:
  screenfilehandle() = default;
  screenfilehandle(const screenfilehandle&) = delete;
  screenfilehandle& operator=(const screenfilehandle&) = delete;
  screenfilehandle(screenfilehandle&& other) noexcept;
  screenfilehandle& operator=(screenfilehandle&& other) noexcept;
  ~screenfilehandle();

  // For the writer: opens path for reading and writing, creating it when
  // there is nothing there, and takes its locks without waiting: the
  // exclusive flock that keeps a second writer out, and the writer's lock
  // that readers ask about (writerlocked). Refuses anything but a regular
  // file, and a file that was there unless this program's user owns it
  // (asked of the opened file, so no name swapped in meanwhile can pass);
  // a refused file is left as it was. *created says whether this call made
  // the file.
  bool openwriter(const std::string& path, bool* created, std::string* why);
  // For a reader: opens path read-only (or, for the one word a reader
  // writes, also for writing) without ever blocking (a FIFO named as the
  // file would otherwise hang the open) and refuses anything but a regular
  // file. Takes no lock.
  bool openreader(const std::string& path, bool writable, std::string* why);

  bool isopen() const { return fd >= 0; }
  // Whether a writer holds its lock on the file now, asked without taking
  // any lock, so that asking can never stand in the way of a writer that is
  // starting; nothing where the system cannot say.
  std::optional<bool> writerlocked() const;
  // The file's size now, or nothing when it cannot be asked.
  std::optional<std::uint64_t> size() const;
  // Reads count bytes at offset; answers how many came (fewer at the end
  // of the file), or nothing on an error with the reason in *why.
  std::optional<std::size_t> readat(std::uint64_t offset, void* into, std::size_t count, std::string* why) const;
  // Writes all count bytes at offset; false with the reason in *why.
  bool writeat(std::uint64_t offset, const void* from, std::size_t count, std::string* why) const;
  // Sets the size and reserves the blocks, so a full disk shows here.
  bool reserve(std::uint64_t bytes, std::string* why) const;
  // Sets the size back, releasing blocks a failed reserve took.
  bool resize(std::uint64_t bytes) const;
  void close();

 private:
  int fd = -1;
};

// The blocks the screen file takes on its disk, reserved at set-up so that a
// full disk is a failure there and not in the middle of a run. The writer
// reserves them through this seam when it is given one (a test's disk that
// is full), else with screenfilehandle::reserve on the system's disk.
class screenfilespace {
 public:
  virtual ~screenfilespace() = default;
  // Sets the size of file to bytes and reserves its blocks; false with the
  // reason in *why when the disk cannot give them.
  virtual bool reserve(const screenfilehandle& file, std::uint64_t bytes, std::string* why) = 0;
};

// Removes a file this program created and must not leave behind.
void removescreenfile(const std::string& path);

// This process's id, as the header records it.
std::int32_t thisprocessid();

// Whether a process with this id exists (one of another user's included).
bool processexists(std::int32_t pid);

}  // namespace zoomqt
