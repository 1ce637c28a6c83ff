// Reading a shared screen.
#include "display/screenreader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zoomqt {

screenreader::~screenreader() {
  if (map != nullptr) munmap(map, SCREENFILESIZE);
}

// An earlier mapping is replaced only after the new file has passed every check, so a failed call
// leaves the reader on the screen it had.
bool screenreader::open(const std::string& path, std::string* why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  // The size is checked before mapping because touching a mapped page beyond the end of the file
  // would raise SIGBUS.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(SCREENFILESIZE)) {
    close(fd);
    *why = "not a zoomqt screen file";
    return false;
  }
  // Read-only pages, shared: what the writer stores shows here at once.
  void* m = mmap(nullptr, SCREENFILESIZE, PROT_READ, MAP_SHARED, fd, 0);
  // Saved first, since close may overwrite errno; the mapping itself outlives the descriptor.
  const int error = errno;
  close(fd);
  if (m == MAP_FAILED) {
    *why = std::strerror(error);
    return false;
  }
  const auto& h = *static_cast<const screenheader*>(m);
  if (std::memcmp(h.magic, SCREENMAGIC, sizeof h.magic) != 0) {
    munmap(m, SCREENFILESIZE);
    *why = "not a zoomqt screen file";
    return false;
  }
  // Keeps the reads of the remaining header fields from being moved ahead of the magic's.
  std::atomic_thread_fence(std::memory_order_acquire);
  if (h.version != SCREENVERSION || h.pixeloffset != SCREENPIXELOFFSET || h.width != SCREENWIDTH ||
      h.height != SCREENHEIGHT) {
    munmap(m, SCREENFILESIZE);
    *why = "unsupported screen file version or size";
    return false;
  }
  if (map != nullptr) munmap(map, SCREENFILESIZE);
  map = static_cast<std::uint8_t*>(m);
  return true;
}

// Needs an open reader, as state and snapshot do: header() dereferences map unchecked.
std::uint64_t screenreader::generation() const {
  return generationof(header()).load(std::memory_order_acquire);
}

std::uint32_t screenreader::state() const { return stateof(header()).load(std::memory_order_acquire); }

bool screenreader::snapshot(screensnapshot& out) const {
  const std::uint64_t before = generation();
  out.state = state();
  out.writerpid = header().writerpid;
  std::memcpy(out.palette.data(), header().palette, sizeof header().palette);
  std::memcpy(out.pixels.data(), map + SCREENPIXELOFFSET, out.pixels.size());
  // Keeps the copies above from drifting past the second generation read, which would let a change
  // during the copy go unnoticed.
  std::atomic_thread_fence(std::memory_order_acquire);
  out.generation = generation();
  return out.generation == before;
}

bool readscreenfile(const std::string& path, screensnapshot& out, std::string* why) {
  screenreader reader;
  if (!reader.open(path, why)) return false;
  // Stops at the first copy whose generation held still, after eight tries at most. False is
  // answered only when the file cannot be opened as a screen.
  for (int attempt = 0; attempt < 8; ++attempt)
    if (reader.snapshot(out)) return true;
  return true;  // still moving: the last copy is the screen as it stands
}

}  // namespace zoomqt
