// Output paths checked before any work starts, by one rule in every tool, so
// that a name that cannot be written is said at once in one line rather
// than after the work:
// - a file goes into a directory that must exist (a missing one is refused
//   with the hint to create it, never made on the way) and take new files;
//   what stands at the name is replaced by a new file beside it, except a
//   device or FIFO, which is written in place and so must be writable;
// - a directory that a tool fills (its pictures) may be missing itself and
//   is then made, as mkdir makes one: only its parent must exist.
//
// Each check answers nothing when the path will do, or the reason, said
// after the option and the path that named it (outputrefusal):
//
//   --gif /no/such/a.gif: no directory /no/such (create it first: mkdir -p /no/such)
//   --gif out: is a directory; name a file
//   --gif out/: names a directory; name a file
//   --gif plain/a.gif: plain is not a directory
//   --gif /ro/a.gif: cannot write in /ro (Read-only file system)
//   --gif /root/x/a.gif: cannot reach /root/x (Permission denied)
//   --gif /dev/locked: cannot be written (Permission denied)
//   --frames plain: is not a directory
//   --frames shots: cannot write in it (Permission denied)
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zoomqt {

// A file written whole ("-" is standard output), or a directory of files.
enum class outputkind { file, directory };

// What the checks ask of the file system; a test answers for one of its own.
class pathfacts {
 public:
  enum class kind { none, directory, regular, other };
  struct found {
    kind what = kind::none;
    int error = 0;  // the errno when path could not be looked at (what is none); 0 when it was
  };
  virtual ~pathfacts() = default;
  // What stands at path (followed through symbolic links).
  virtual found at(const std::string& path) const = 0;
  // 0 when path (a directory, or a file written in place) can be written
  // into, else the errno that says why not.
  virtual int writable(const std::string& path) const = 0;
};

// The system's own file system.
const pathfacts& systempaths();

// Why path cannot take the output, in words that follow "OPTION PATH: ", or
// none when it can.
std::optional<std::string> outputproblem(const std::string& path, outputkind kind,
                                         const pathfacts& facts = systempaths());

// Why no file can be made in the directory dir, as the system says it
// ("Read-only file system"), or none.
std::optional<std::string> directoryproblem(const std::string& dir, const pathfacts& facts = systempaths());

// Makes the directory that outputproblem took as a directory to fill, when
// it is missing; answers the reason when it cannot.
std::optional<std::string> makeoutputdirectory(const std::string& path);

// The same line every tool says for a refused output: "OPTION PATH: why".
inline std::string outputrefusal(const std::string& option, const std::string& path, const std::string& why) {
  return option + " " + path + ": " + why;
}

// An output a tool was asked for: the option that named it, its path (empty
// when it was not asked for) and its kind.
struct namedoutput {
  const char* option;
  std::string path;
  outputkind kind;
};

// The first of the outputs, in their order, that cannot be written, as its
// refusal's line, or none.
std::optional<std::string> firstoutputproblem(const std::vector<namedoutput>& outputs,
                                              const pathfacts& facts = systempaths());

}  // namespace zoomqt
