// The operating system's files: POSIX (Linux, and WebAssembly's emulated
// files), and Windows for the cross build.
//
// Commit locks: on POSIX an flock on the directory itself, open read-only;
// on Windows a named mutex for the directory's file identity, which the
// system hands on (abandoned) when its holder dies. Claims: on POSIX an
// exclusive flock on the temporary file, through a descriptor of its own
// that lives until the claim is let go; a test for one takes a shared flock
// without waiting. Windows keeps no claims here (unknown), so a temporary
// file is never taken for a dead program's there.
#include "files/filesystem.h"

#include <cerrno>
#include <cstdint>
#include <random>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zoomqt {

std::string directoryof(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string basenameof(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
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

// Runs call, keeping its errno across the closing of fd.
template <typename Call>
bool thenclose(int fd, Call call) {
  const bool done = call();
  const int error = errno;
  ::close(fd);
  errno = error;
  return done;
}

class posixfs final : public filesystem {
 public:
  bool examine(const std::string& name, outputtarget& target) override {
    if (name.empty()) return errno = ENOENT, false;
    struct stat st {};
    if (stat(name.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      // Nothing there, or a link to nothing: the file goes where the links end.
      target = {};
      return followlinks(name, &target.path) && directoryowner(target);
    }
    if (S_ISDIR(st.st_mode)) return errno = EISDIR, false;
    target = {};
    target.what = outputtarget::kind::inplace;
    target.path = name;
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
    target.what = outputtarget::kind::regular;
    target.path = path;
    target.mode = static_cast<unsigned>(st.st_mode & 0777);
    target.owner = static_cast<unsigned>(st.st_uid);
    target.group = static_cast<unsigned>(st.st_gid);
    return directoryowner(target);
  }

  bool resolve(const std::string& name, std::string* path) override { return followlinks(name, path); }

  std::FILE* create(const std::string& path) override {
    // Created like fopen's files (0666 less the umask), never through a link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "wb");
    if (f == nullptr) {
      const int error = errno;
      ::close(fd);
      unlink(path.c_str());
      errno = error;
    }
    return f;
  }
  bool setmode(std::FILE* f, unsigned mode) override { return fchmod(fileno(f), static_cast<mode_t>(mode)) == 0; }
  bool setowner(std::FILE* f, unsigned owner, unsigned group) override {
    return fchown(fileno(f), static_cast<uid_t>(owner), static_cast<gid_t>(group)) == 0;
  }
  unsigned effectiveuser() override { return static_cast<unsigned>(geteuid()); }
  bool ownerof(const std::string& path, unsigned* owner) override {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return false;
    *owner = static_cast<unsigned>(st.st_uid);
    return true;
  }

  std::FILE* open(const std::string& name) override { return std::fopen(name.c_str(), "wb"); }
  bool write(std::FILE* f, const void* data, std::size_t size) override {
    return std::fwrite(data, 1, size, f) == size;
  }
  bool flush(std::FILE* f) override { return std::fflush(f) == 0 && fsync(fileno(f)) == 0; }
  bool close(std::FILE* f) override { return std::fclose(f) == 0; }
  bool read(const std::string& path, std::vector<unsigned char>& bytes) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    return thenclose(fd, [&] {
      struct stat st {};
      if (fstat(fd, &st) != 0) return false;
      if (!S_ISREG(st.st_mode)) return errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL, false;
      bytes.clear();
      unsigned char buffer[65536];
      for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.insert(bytes.end(), buffer, buffer + n);
      }
    });
  }
  bool rename(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str()) == 0;
  }
  bool link(const std::string& from, const std::string& to) override {
    return ::link(from.c_str(), to.c_str()) == 0;
  }
  bool placenew(const std::string& from, const std::string& to) override {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    // One step where the file system can (vfat too, which has no links).
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
    // link() never replaces a name, even one taken a moment ago by another program.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
  }
  bool remove(const std::string& path) override { return unlink(path.c_str()) == 0; }
  bool syncdirectory(const std::string& path) override {
    const int fd = ::open(directoryof(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems have nothing to flush for a directory and say so.
    return thenclose(fd, [fd] { return fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == ENOSYS; });
  }
  bool list(const std::string& dir, std::vector<std::string>& names) override {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return false;
    names.clear();
    errno = 0;
    while (const dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    const int error = errno;
    closedir(d);
    errno = error;
    return error == 0;
  }

  lockstate lock(const std::string& dir, filetoken* token) override {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lockstate::unsupported;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      *token = fd;
      return lockstate::held;
    }
    const bool busy = errno == EWOULDBLOCK || errno == EAGAIN;
    ::close(fd);
    return busy ? lockstate::busy : lockstate::unsupported;
  }
  void unlock(filetoken token) override {
    if (token != NOTOKEN) ::close(static_cast<int>(token));
  }

  filetoken claim(std::FILE* f) override {
    // A descriptor of its own: the claim outlives the stream's fclose.
    const int fd = fcntl(fileno(f), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return NOTOKEN;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    ::close(fd);
    return NOTOKEN;
  }
  void unclaim(filetoken token) override { unlock(token); }
  claimstate claimed(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return claimstate::unknown;
    claimstate state = claimstate::unknown;
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) state = claimstate::unclaimed;
    else if (errno == EWOULDBLOCK || errno == EAGAIN) state = claimstate::claimed;
    ::close(fd);
    return state;
  }

 private:
  static bool directoryowner(outputtarget& target) {
    struct stat dir {};
    if (stat(directoryof(target.path).c_str(), &dir) != 0) return false;
    target.directoryowner = static_cast<unsigned>(dir.st_uid);
    target.directorygroup = static_cast<unsigned>(dir.st_gid);
    return true;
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
          : error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS     ? EEXIST
          : error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND  ? ENOENT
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
    target = {};
    target.path = name;
    if (status.type() == std::filesystem::file_type::not_found) return true;
    if (ec) return errno = EIO, false;
    if (status.type() == std::filesystem::file_type::directory) return errno = EISDIR, false;
    if (status.type() != std::filesystem::file_type::regular) target.what = outputtarget::kind::inplace;
    else target.what = outputtarget::kind::regular;
    return true;
  }
  bool resolve(const std::string& name, std::string* path) override {
    *path = name;
    return true;
  }
  std::FILE* create(const std::string& path) override {
    const int fd = _wopen(widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* f = _fdopen(fd, "wb");
    if (f == nullptr) {
      const int error = errno;
      _close(fd);
      _wremove(widen(path).c_str());
      errno = error;
    }
    return f;
  }
  // Windows keeps a read-only flag, not modes, and no owners this layer sets.
  bool setmode(std::FILE*, unsigned) override { return true; }
  bool setowner(std::FILE*, unsigned, unsigned) override { return true; }
  unsigned effectiveuser() override { return NOOWNERS; }
  bool ownerof(const std::string&, unsigned* owner) override {
    *owner = NOOWNERS;
    return true;
  }
  std::FILE* open(const std::string& name) override { return _wfopen(widen(name).c_str(), L"wb"); }
  bool write(std::FILE* f, const void* data, std::size_t size) override {
    return std::fwrite(data, 1, size, f) == size;
  }
  bool flush(std::FILE* f) override { return std::fflush(f) == 0 && _commit(_fileno(f)) == 0; }
  bool close(std::FILE* f) override { return std::fclose(f) == 0; }
  bool read(const std::string& path, std::vector<unsigned char>& bytes) override {
    std::FILE* f = _wfopen(widen(path).c_str(), L"rb");
    if (f == nullptr) return false;
    bytes.clear();
    unsigned char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    const bool good = std::ferror(f) == 0;
    std::fclose(f);
    return good ? true : (errno = EIO, false);
  }
  bool rename(const std::string& from, const std::string& to) override {
    return MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? true
               : windowsfailure();
  }
  bool link(const std::string& from, const std::string& to) override {
    return CreateHardLinkW(widen(to).c_str(), widen(from).c_str(), nullptr) ? true : windowsfailure();
  }
  bool placenew(const std::string& from, const std::string& to) override {
    return MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_WRITE_THROUGH) ? true : windowsfailure();
  }
  bool remove(const std::string& path) override { return _wremove(widen(path).c_str()) == 0; }
  // MOVEFILE_WRITE_THROUGH has already put each rename on the disk.
  bool syncdirectory(const std::string&) override { return true; }
  bool list(const std::string& dir, std::vector<std::string>& names) override {
    std::error_code ec;
    names.clear();
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(dir), ec)) {
      const auto name = entry.path().filename().u8string();
      names.emplace_back(name.begin(), name.end());
    }
    return ec ? (errno = EIO, false) : true;
  }

  // A mutex named after the directory's volume and file index: the same
  // directory under any of its names, and handed on when its holder dies.
  lockstate lock(const std::string& dir, filetoken* token) override {
    const HANDLE d = CreateFileW(widen(dir).c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (d == INVALID_HANDLE_VALUE) return lockstate::unsupported;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(d, &info) != 0;
    CloseHandle(d);
    if (!known) return lockstate::unsupported;
    wchar_t name[96];
    swprintf(name, 96, L"Local\\zoomqt-commit-%08lx-%08lx%08lx", static_cast<unsigned long>(info.dwVolumeSerialNumber),
             static_cast<unsigned long>(info.nFileIndexHigh), static_cast<unsigned long>(info.nFileIndexLow));
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (mutex == nullptr) return lockstate::unsupported;
    const DWORD waited = WaitForSingleObject(mutex, 0);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
      *token = reinterpret_cast<filetoken>(mutex);
      return lockstate::held;
    }
    CloseHandle(mutex);
    return waited == WAIT_TIMEOUT ? lockstate::busy : lockstate::unsupported;
  }
  void unlock(filetoken token) override {
    if (token == NOTOKEN) return;
    const HANDLE mutex = reinterpret_cast<HANDLE>(token);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
  filetoken claim(std::FILE*) override { return NOTOKEN; }
  void unclaim(filetoken) override {}
  claimstate claimed(const std::string&) override { return claimstate::unknown; }
};

using systemfs = windowsfs;

#endif

}  // namespace

filesystem& stdiofilesystem() {
  static systemfs fs;  // stateless
  return fs;
}

}  // namespace zoomqt
