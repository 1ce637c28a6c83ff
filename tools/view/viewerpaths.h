// Where a tool's outputs go, checked before any work starts, so that a
// name that cannot be written is said at once in one line rather than after
// a whole run. The same rules for every tool: a missing parent directory is
// refused, with the hint to create it, never made.
#pragma once

#include <optional>
#include <string>

namespace zoomqt {

// A file written whole ("-" is standard output; a device or FIFO is written
// in place), or a directory the tool fills (made when its parent is there).
enum class outputkind { file, directory };

// What the checks ask of the file system; a test answers for one of its own.
class pathfacts {
 public:
  enum class kind { none, directory, regular, other };
  virtual ~pathfacts() = default;
  virtual kind kindof(const std::string& path) const = 0;
  // 0 when path (a directory, or a file written in place) can be written
  // into, else the errno that says why not.
  virtual int writable(const std::string& path) const = 0;
};

// The system's own file system.
const pathfacts& systempaths();

// Why path cannot take the output, in words that follow "PATH: ", or none
// when it can.
std::optional<std::string> outputproblem(const std::string& path, outputkind kind,
                                         const pathfacts& facts = systempaths());

// Why no file can be written into the directory dir, or none.
std::optional<std::string> directoryproblem(const std::string& dir, const pathfacts& facts = systempaths());

}  // namespace zoomqt
