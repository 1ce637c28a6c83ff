// Output paths checked against the file system.
#include "view/viewerpaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zoomqt {

namespace {

class systemfacts final : public pathfacts {
 public:
  kind kindof(const std::string& path) const override {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return kind::none;
    return S_ISDIR(st.st_mode) ? kind::directory : S_ISREG(st.st_mode) ? kind::regular : kind::other;
  }
  int writable(const std::string& path) const override {
    struct stat st {};
    const bool directory = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return access(path.c_str(), directory ? W_OK | X_OK : W_OK) == 0 ? 0 : errno;
  }
};

// The name without the slashes that end it ("out/" is "out", "/" stays).
std::string trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The directory a name is made in: "." for a bare name.
std::string parentof(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new name in parent: the parent must be a directory that takes files.
std::optional<std::string> newname(const std::string& parent, const pathfacts& facts) {
  switch (facts.kindof(parent)) {
    case pathfacts::kind::none: return "there is no directory " + parent + " (create it first: mkdir -p " + parent + ")";
    case pathfacts::kind::directory: break;
    default: return parent + " is not a directory";
  }
  if (const int error = facts.writable(parent); error != 0)
    return "cannot write in " + parent + ": " + std::strerror(error);
  return std::nullopt;
}

}  // namespace

const pathfacts& systempaths() {
  static const systemfacts facts;  // holds no state
  return facts;
}

std::optional<std::string> directoryproblem(const std::string& dir, const pathfacts& facts) {
  if (const int error = facts.writable(dir); error != 0) return std::strerror(error);
  return std::nullopt;
}

std::optional<std::string> outputproblem(const std::string& name, outputkind kind, const pathfacts& facts) {
  if (kind == outputkind::file && name == "-") return std::nullopt;
  const std::string path = trimmed(name);
  const std::string parent = parentof(path);
  switch (facts.kindof(path)) {
    case pathfacts::kind::none: return newname(parent, facts);
    case pathfacts::kind::directory:
      if (kind == outputkind::file) return std::string("is a directory");
      return directoryproblem(path, facts);
    case pathfacts::kind::regular:
      if (kind == outputkind::directory) return std::string("is not a directory");
      return newname(parent, facts);  // replaced by a new file beside it
    case pathfacts::kind::other:
      if (kind == outputkind::directory) return std::string("is not a directory");
      return directoryproblem(path, facts);  // written in place
  }
  return std::nullopt;
}

}  // namespace zoomqt
