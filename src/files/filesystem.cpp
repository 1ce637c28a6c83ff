// The operating system's files: POSIX, and Windows for the cross build.
#include "files/filesystem.h"

#include <cerrno>
#include <cstdint>
#include <random>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <filesystem>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zoomqt {

std::string directoryof(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string randomsuffix() {
  std::random_device entropy;
  const std::uint64_t value = (std::uint64_t{entropy()} << 32) ^ entropy();
  static constexpr char digits[] = "0123456789abcdef";
  std::string suffix(16, '0');
  for (int i = 0; i < 16; ++i) suffix[i] = digits[(value >> (4 * i)) & 15];
  return suffix;
}

namespace {

// Tries fresh names until one is free: make(name) answers true when it took
// the name, false with errno EEXIST when the name was taken, false otherwise.
template <typename Make>
bool freshname(const std::string& prefix, std::string* name, Make make) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    const std::string candidate = prefix + randomsuffix();
    if (make(candidate)) {
      *name = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

#ifndef _WIN32

// Follows the links of name one at a time, as the kernel would, up to the
// first name that is not a link (or does not exist).
bool followlinks(const std::string& name, std::string* path) {
  std::string at = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(at.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      *path = at;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      *path = at;
      return true;
    }
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(at.c_str(), link.data(), link.size());
    if (n < 0) return false;
    link.resize(static_cast<std::size_t>(n));
    at = !link.empty() && link[0] == '/' ? link : directoryof(at) + "/" + link;
  }
  errno = ELOOP;
  return false;
}

class posixfs final : public filesystem {
 public:
  bool examine(const std::string& name, outputtarget& target) override {
    if (name.empty()) return errno = ENOENT, false;
    struct stat st {};
    if (stat(name.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      // Nothing there, or a link to nothing: the file goes where the links end.
      target = {outputtarget::kind::absent, {}, 0};
      return followlinks(name, &target.path);
    }
    if (S_ISDIR(st.st_mode)) return errno = EISDIR, false;
    target = {outputtarget::kind::inplace, name, 0};
    if (!S_ISREG(st.st_mode)) return true;
    // A link the kernel resolves by itself (/dev/stdout to a redirected
    // file) names an open file, not a place: written in place.
    std::string path;
    struct stat found {};
    if (!followlinks(name, &path) || lstat(path.c_str(), &found) != 0 || found.st_dev != st.st_dev ||
        found.st_ino != st.st_ino)
      return true;
    // A file that could not be opened for writing is not replaced either.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
    target = {outputtarget::kind::regular, path, static_cast<unsigned>(st.st_mode & 0777)};
    return true;
  }

  std::FILE* create(const outputtarget& target, std::string* temporary) override {
    int fd = -1;
    // Created like fopen's files (0666 less the umask), never through a link.
    const bool made = freshname(target.path + ".part-", temporary, [&fd](const std::string& candidate) {
      fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      return fd >= 0;
    });
    if (!made) return nullptr;
    std::FILE* f = nullptr;
    if (target.what != outputtarget::kind::regular || fchmod(fd, target.mode) == 0) f = fdopen(fd, "wb");
    if (f == nullptr) {
      const int error = errno;
      ::close(fd);
      unlink(temporary->c_str());
      errno = error;
    }
    return f;
  }

  std::FILE* open(const std::string& name) override { return std::fopen(name.c_str(), "wb"); }
  bool write(std::FILE* f, const void* data, std::size_t size) override {
    return std::fwrite(data, 1, size, f) == size;
  }
  bool flush(std::FILE* f) override { return std::fflush(f) == 0 && fsync(fileno(f)) == 0; }
  bool close(std::FILE* f) override { return std::fclose(f) == 0; }
  bool rename(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str()) == 0;
  }
  bool keep(const std::string& path, std::string* kept) override {
    return freshname(path + ".old-", kept,
                     [&path](const std::string& candidate) { return link(path.c_str(), candidate.c_str()) == 0; });
  }
  bool placenew(const std::string& from, const std::string& to) override {
    // link() never replaces a name, even one taken a moment ago by another program.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
  }
  bool remove(const std::string& path) override { return unlink(path.c_str()) == 0; }
  bool syncdirectory(const std::string& path) override {
    const int fd = ::open(directoryof(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems have nothing to flush for a directory and say so.
    const bool synced = fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
  }
};

using systemfs = posixfs;

#else

std::wstring widen(const std::string& s) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
  std::wstring w(n > 0 ? static_cast<std::size_t>(n) : 1, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
  w.resize(w.size() - 1);
  return w;
}

bool windowsfailure() {
  const DWORD error = GetLastError();
  errno = error == ERROR_ACCESS_DENIED                                     ? EACCES
          : error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ? ENOTSUP
                                                                            : EIO;
  return false;
}

// No links are followed here: Windows names a target, the rename replaces it.
class windowsfs final : public filesystem {
 public:
  bool examine(const std::string& name, outputtarget& target) override {
    if (name.empty()) return errno = ENOENT, false;
    std::error_code ec;
    const auto status = std::filesystem::status(std::filesystem::u8path(name), ec);
    target = {outputtarget::kind::absent, name, 0};
    if (status.type() == std::filesystem::file_type::not_found) return true;
    if (ec) return errno = EIO, false;
    if (status.type() == std::filesystem::file_type::directory) return errno = EISDIR, false;
    if (status.type() != std::filesystem::file_type::regular) target.what = outputtarget::kind::inplace;
    else target.what = outputtarget::kind::regular;
    return true;
  }
  std::FILE* create(const outputtarget& target, std::string* temporary) override {
    int fd = -1;
    const bool made = freshname(target.path + ".part-", temporary, [&fd](const std::string& candidate) {
      fd = _wopen(widen(candidate).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
      return fd >= 0;
    });
    if (!made) return nullptr;
    std::FILE* f = _fdopen(fd, "wb");
    if (f == nullptr) {
      const int error = errno;
      _close(fd);
      _wremove(widen(*temporary).c_str());
      errno = error;
    }
    return f;
  }
  std::FILE* open(const std::string& name) override { return _wfopen(widen(name).c_str(), L"wb"); }
  bool write(std::FILE* f, const void* data, std::size_t size) override {
    return std::fwrite(data, 1, size, f) == size;
  }
  bool flush(std::FILE* f) override { return std::fflush(f) == 0 && _commit(_fileno(f)) == 0; }
  bool close(std::FILE* f) override { return std::fclose(f) == 0; }
  bool rename(const std::string& from, const std::string& to) override {
    return MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? true
               : windowsfailure();
  }
  bool keep(const std::string& path, std::string* kept) override {
    return freshname(path + ".old-", kept, [&path](const std::string& candidate) {
      if (CreateHardLinkW(widen(candidate).c_str(), widen(path).c_str(), nullptr)) return true;
      if (GetLastError() == ERROR_ALREADY_EXISTS) return errno = EEXIST, false;
      return windowsfailure();
    });
  }
  bool placenew(const std::string& from, const std::string& to) override {
    if (MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return errno = EEXIST, false;
    return windowsfailure();
  }
  bool remove(const std::string& path) override { return _wremove(widen(path).c_str()) == 0; }
  // MOVEFILE_WRITE_THROUGH has already put each rename on the disk.
  bool syncdirectory(const std::string&) override { return true; }
};

using systemfs = windowsfs;

#endif

}  // namespace

filesystem& stdiofilesystem() {
  static systemfs fs;  // stateless
  return fs;
}

}  // namespace zoomqt
