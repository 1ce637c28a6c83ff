// The screen file's operations on a POSIX system.
//
// The writer's two locks: a flock, exclusive, that keeps out a second
// writer (as every earlier build's writer holds it), and an open file
// description lock (F_OFD_SETLK) for writing over the whole file, which is
// the one readers ask about. F_OFD_GETLK only asks: unlike a shared flock
// taken and dropped to test the first, it never holds anything a writer
// that is starting could find in its way. Both go with the writer's open
// file, so they end when the writer does, however it ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "screenfile/screenfileio.h"

namespace zoomqt {

namespace {

std::string reason(int error) { return std::strerror(error); }

// Refuses what is not a regular file, before anything reads or writes it.
bool regularfile(int fd, std::string* why) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    *why = reason(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = "not a regular file";
    return false;
  }
  return true;
}

// The descriptor an open gave, once it is known to be a regular file, back
// to blocking reads and writes; -1 with the reason in *why otherwise.
int regularopened(int fd, std::string* why) {
  if (fd < 0) {
    *why = reason(errno);
    return -1;
  }
  if (!regularfile(fd, why)) {
    ::close(fd);
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// The writer's lock over the whole file, or the question whether another
// holds it.
struct flock wholefile(short type) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = 0;
  l.l_len = 0;  // to the end, however long the file grows
  return l;
}

// A file that was there is taken only from this program's own user: one
// that another user planted (in a shared directory such as /tmp, say) would
// otherwise let that user hold the run through the request word.
bool ownedbythisuser(int fd, std::string* why) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    *why = reason(errno);
    return false;
  }
  if (st.st_uid != geteuid()) {
    *why = "owned by another user (left as it was)";
    return false;
  }
  return true;
}

// The writer's locks, taken without waiting; false with the reason.
bool lockforwriter(int fd, std::string* why) {
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *why = errno == EWOULDBLOCK ? "in use by another program" : reason(errno);
    return false;
  }
  struct flock l = wholefile(F_WRLCK);
  if (fcntl(fd, F_OFD_SETLK, &l) != 0) {
    *why = errno == EAGAIN || errno == EACCES ? "in use by another program" : reason(errno);
    return false;
  }
  return true;
}

}  // namespace

screenfilehandle::screenfilehandle(screenfilehandle&& other) noexcept : fd(std::exchange(other.fd, -1)) {}

screenfilehandle& screenfilehandle::operator=(screenfilehandle&& other) noexcept {
  if (this != &other) {
    close();
    fd = std::exchange(other.fd, -1);
  }
  return *this;
}

screenfilehandle::~screenfilehandle() { close(); }

void screenfilehandle::close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool screenfilehandle::openwriter(const std::string& path, bool* created, std::string* why) {
  close();
  // Exclusive creation first, so that this program knows whether the file
  // is its own (and so removable when set-up fails).
  int f = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  *created = f >= 0;
  if (f < 0 && errno == EEXIST) f = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  f = regularopened(f, why);
  if (f < 0) return false;
  // Nothing reads or writes the file before it is known to be this user's
  // and the locks are ours: a writer already drawing on it stays unharmed.
  if ((!*created && !ownedbythisuser(f, why)) || !lockforwriter(f, why)) {
    ::close(f);
    if (*created) unlink(path.c_str());
    return false;
  }
  fd = f;
  return true;
}

bool screenfilehandle::openreader(const std::string& path, bool writable, std::string* why) {
  close();
  fd = regularopened(::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC), why);
  return fd >= 0;
}

std::optional<bool> screenfilehandle::writerlocked() const {
  struct flock l = wholefile(F_RDLCK);
  if (fd < 0 || fcntl(fd, F_OFD_GETLK, &l) != 0) return std::nullopt;
  return l.l_type != F_UNLCK;
}

std::optional<std::uint64_t> screenfilehandle::size() const {
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::size_t> screenfilehandle::readat(std::uint64_t offset, void* into, std::size_t count,
                                                    std::string* why) const {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = pread(fd, static_cast<char*>(into) + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = reason(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool screenfilehandle::writeat(std::uint64_t offset, const void* from, std::size_t count, std::string* why) const {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n =
        pwrite(fd, static_cast<const char*>(from) + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *why = n < 0 ? reason(errno) : "nothing written";
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool screenfilehandle::reserve(std::uint64_t bytes, std::string* why) const {
  int error = ftruncate(fd, static_cast<off_t>(bytes)) == 0 ? posix_fallocate(fd, 0, static_cast<off_t>(bytes)) : errno;
  if (error == EOPNOTSUPP) error = 0;  // a file system without reservation
  if (error != 0) *why = reason(error);
  return error == 0;
}

bool screenfilehandle::resize(std::uint64_t bytes) const { return ftruncate(fd, static_cast<off_t>(bytes)) == 0; }

void removescreenfile(const std::string& path) { unlink(path.c_str()); }

std::int32_t thisprocessid() { return static_cast<std::int32_t>(getpid()); }

bool processexists(std::int32_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace zoomqt
