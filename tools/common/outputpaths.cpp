// The checks by std::filesystem and, for the right to write, access(2).
#include "common/outputpaths.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zoomqt {

namespace {

namespace fs = std::filesystem;

// The right to make files in a directory (to write, and on POSIX to enter
// it), or to write a file; on Windows access knows only writing.
bool maywrite(const std::string& path, bool directory) {
#ifdef _WIN32
  (void)directory;
  return access(path.c_str(), W_OK) == 0;
#else
  return access(path.c_str(), directory ? W_OK | X_OK : W_OK) == 0;
#endif
}

// The directory a name lies in, as the user wrote it ("." for a bare name).
std::string parentof(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

std::optional<std::string> writabledirectory(const std::string& dir) {
  std::error_code ec;
  const fs::file_status status = fs::status(dir, ec);
  if (!fs::exists(status)) {
    if (ec && ec != std::errc::no_such_file_or_directory) return dir + ": " + ec.message();
    return "no directory " + dir + " (create it first: mkdir -p " + dir + ")";
  }
  if (!fs::is_directory(status)) return dir + " is not a directory";
  if (!maywrite(dir, true)) return "cannot write in " + dir + " (" + std::strerror(errno) + ")";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> checkoutputfile(const std::string& path) {
  if (path == "-") return std::nullopt;
  if (path.empty()) return std::string("an empty name");
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::is_directory(status)) return std::string("is a directory; name a file");
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    // A device or FIFO is written in place: it needs only to be writable.
    if (!maywrite(path, false)) return std::string("cannot be written (") + std::strerror(errno) + ")";
    return std::nullopt;
  }
  if (path.back() == '/') return std::string("names a directory; name a file");
  return writabledirectory(parentof(path));
}

std::optional<std::string> checkoutputdirectory(const std::string& path) {
  if (path.empty()) return std::string("an empty name");
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) return std::string("is not a directory");
    if (!maywrite(path, true)) return std::string("cannot write in it (") + std::strerror(errno) + ")";
    return std::nullopt;
  }
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  return writabledirectory(parentof(trimmed));
}

std::optional<std::string> makeoutputdirectory(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::nullopt;
  if (!fs::create_directory(path, ec) && ec) return "cannot make the directory (" + ec.message() + ")";
  return std::nullopt;
}

}  // namespace zoomqt
