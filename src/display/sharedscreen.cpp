// The shared screen's writer side.
#include "display/sharedscreen.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace zoomqt {

namespace {

std::string reason(int error) { return std::strerror(error); }

class sharedscreen final : public screenstore {
 public:
  sharedscreen(int fd, void* map) : fd(fd), map(static_cast<std::uint8_t*>(map)) {
    // The generation goes on from a screen already in the file, so that a
    // reader watching the file across two writers never sees it go back.
    const auto* old = reinterpret_cast<const screenheader*>(map);
    const std::uint64_t carried =
        std::memcmp(old->magic, SCREENMAGIC, sizeof old->magic) == 0 ? old->generation + 1 : 0;
    screenheader& h = *new (map) screenheader{};
    h.generation = carried;
    h.version = SCREENVERSION;
    h.pixeloffset = SCREENPIXELOFFSET;
    h.width = SCREENWIDTH;
    h.height = SCREENHEIGHT;
    h.writerpid = static_cast<std::int32_t>(getpid());
    // The magic goes in last: a reader that finds it finds the rest too.
    std::atomic_thread_fence(std::memory_order_release);
    std::memcpy(h.magic, SCREENMAGIC, sizeof h.magic);
    stateof(h).store(SCREENDRAWING, std::memory_order_release);
  }
  sharedscreen(const sharedscreen&) = delete;
  sharedscreen& operator=(const sharedscreen&) = delete;

  // The mapping stays in the file: its last state is what a reader finds
  // after the writer has gone. Closing the descriptor releases the lock.
  ~sharedscreen() override {
    stateof(header()).store(SCREENENDED, std::memory_order_release);
    generationof(header()).fetch_add(1, std::memory_order_release);
    munmap(map, SCREENFILESIZE);
    close(fd);
  }

  std::uint8_t* pixels() override { return map + SCREENPIXELOFFSET; }
  rgb* palette() override { return header().palette; }
  void changed() override { generationof(header()).fetch_add(1, std::memory_order_release); }

 private:
  screenheader& header() { return *reinterpret_cast<screenheader*>(map); }
  int fd;
  std::uint8_t* map;
};

}  // namespace

std::unique_ptr<screenstore> makesharedscreen(const std::string& path, std::string* why) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *why = reason(errno);
    return nullptr;
  }
  // Nothing touches the file before the lock is ours: a writer already
  // drawing on it stays unharmed.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    *why = error == EWOULDBLOCK ? "in use by another program" : reason(error);
    return nullptr;
  }
  // Reserve the blocks now, so that a full disk is a failure here and not
  // a fault in the middle of the run.
  int error = ftruncate(fd, SCREENFILESIZE) == 0 ? posix_fallocate(fd, 0, SCREENFILESIZE) : errno;
  if (error == EOPNOTSUPP) error = 0;
  void* map = error == 0 ? mmap(nullptr, SCREENFILESIZE, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  if (error == 0 && map == MAP_FAILED) error = errno;
  if (error != 0) {
    close(fd);
    *why = reason(error);
    return nullptr;
  }
  return std::make_unique<sharedscreen>(fd, map);
}

}  // namespace zoomqt
