// The checks, by std::filesystem and, for the right to write, access(2).
#include "common/outputpaths.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zoomqt {

namespace {

namespace fs = std::filesystem;

class systemfacts final : public pathfacts {
 public:
  found at(const std::string& path) const override {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    switch (status.type()) {
      case fs::file_type::not_found: return {};
      case fs::file_type::none: return {kind::none, ec ? ec.value() : EIO};
      case fs::file_type::directory: return {kind::directory};
      case fs::file_type::regular: return {kind::regular};
      default: return {kind::other};
    }
  }
  // The right to make files in a directory (to write, and on POSIX to enter
  // it), or to write a file; on Windows access knows only writing.
  int writable(const std::string& path) const override {
#ifdef _WIN32
    const int mode = W_OK;
#else
    std::error_code ec;
    const int mode = fs::is_directory(path, ec) ? W_OK | X_OK : W_OK;
#endif
    return access(path.c_str(), mode) == 0 ? 0 : errno;
  }
};

// The name without the slashes that end it ("out/" is "out", "/" stays).
std::string trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The directory a name is made in, as the user wrote it: "." for a bare name.
std::string parentof(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

std::string reason(int error) { return std::string(" (") + std::strerror(error) + ")"; }

// A new name in parent: the parent must be a directory that takes files.
std::optional<std::string> newname(const std::string& parent, const pathfacts& facts) {
  const pathfacts::found there = facts.at(parent);
  if (there.error != 0) return "cannot reach " + parent + reason(there.error);
  switch (there.what) {
    case pathfacts::kind::none: return "no directory " + parent + " (create it first: mkdir -p " + parent + ")";
    case pathfacts::kind::directory: break;
    default: return parent + " is not a directory";
  }
  if (const int error = facts.writable(parent); error != 0) return "cannot write in " + parent + reason(error);
  return std::nullopt;
}

// A name that could not be looked at: its directory's problem, else the
// system's reason.
std::string unreachable(const std::string& path, int error, const pathfacts& facts) {
  return newname(parentof(path), facts).value_or("cannot reach it" + reason(error));
}

std::optional<std::string> fileproblem(const std::string& name, const pathfacts& facts) {
  if (name == "-") return std::nullopt;
  const std::string path = trimmed(name);
  const pathfacts::found there = facts.at(path);
  if (there.error != 0) return unreachable(path, there.error, facts);
  if (there.what == pathfacts::kind::directory) return std::string("is a directory; name a file");
  if (name.back() == '/') return std::string("names a directory; name a file");
  if (there.what == pathfacts::kind::other) {  // a device or FIFO, written in place
    if (const int error = facts.writable(path); error != 0) return "cannot be written" + reason(error);
    return std::nullopt;
  }
  return newname(parentof(path), facts);  // new, or replaced by a new file beside it
}

std::optional<std::string> filledproblem(const std::string& name, const pathfacts& facts) {
  const std::string path = trimmed(name);
  const pathfacts::found there = facts.at(path);
  if (there.error != 0) return unreachable(path, there.error, facts);
  switch (there.what) {
    case pathfacts::kind::none: return newname(parentof(path), facts);  // made when the work starts
    case pathfacts::kind::directory:
      if (const int error = facts.writable(path); error != 0) return "cannot write in it" + reason(error);
      return std::nullopt;
    default: return std::string("is not a directory");
  }
}

}  // namespace

const pathfacts& systempaths() {
  static const systemfacts facts;  // holds no state
  return facts;
}

std::optional<std::string> outputproblem(const std::string& path, outputkind kind, const pathfacts& facts) {
  if (path.empty()) return std::string("an empty name");
  return kind == outputkind::file ? fileproblem(path, facts) : filledproblem(path, facts);
}

std::optional<std::string> firstoutputproblem(const std::vector<namedoutput>& outputs, const pathfacts& facts) {
  for (const namedoutput& output : outputs)
    if (!output.path.empty())
      if (auto why = outputproblem(output.path, output.kind, facts)) return outputrefusal(output.option, output.path, *why);
  return std::nullopt;
}

std::optional<std::string> directoryproblem(const std::string& dir, const pathfacts& facts) {
  if (const int error = facts.writable(dir); error != 0) return std::strerror(error);
  return std::nullopt;
}

std::optional<std::string> makeoutputdirectory(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::nullopt;
  if (!fs::create_directory(path, ec) && ec) return "cannot make the directory (" + ec.message() + ")";
  return std::nullopt;
}

}  // namespace zoomqt
