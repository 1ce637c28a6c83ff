// The one rule for output paths as the tests of every tool hold it: a row is
// a path, the kind of output it is given to (a file, or a directory a tool
// fills), and what every tool says of it. The rule's own test and each
// tool's refusals read these rows, so that the tools cannot drift apart.
//
// DIR stands for a scratch directory set up by makeoutputtree: it holds the
// directory "there" and the file "plain", and nothing else.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zoomqt::testkit {

struct outputpathcase {
  const char* what;
  const char* path;  // DIR: the scratch directory
  bool directory;    // given as a directory to fill, else as a file
  const char* says;  // the reason after "OPTION PATH: "; empty: the path will do
};

inline const std::vector<outputpathcase> OUTPUTPATHCASES{
    {"a new file in a directory that is there", "DIR/there/a.gif", false, ""},
    {"a file that is there, replaced", "DIR/plain", false, ""},
    {"standard output", "-", false, ""},
    {"a device, written in place", "/dev/null", false, ""},
    {"a file in a missing directory", "DIR/no/a.gif", false, "no directory DIR/no (create it first: mkdir -p DIR/no)"},
    {"a file two missing directories down", "DIR/no/such/a.gif", false,
     "no directory DIR/no/such (create it first: mkdir -p DIR/no/such)"},
    {"a directory named as a file", "DIR/there", false, "is a directory; name a file"},
    {"a directory named as a file, ending /", "DIR/there/", false, "is a directory; name a file"},
    {"a missing name ending /", "DIR/new/", false, "names a directory; name a file"},
    {"a file under a file", "DIR/plain/a.gif", false, "DIR/plain is not a directory"},
    {"a directory that is there", "DIR/there", true, ""},
    {"a missing directory whose parent is there", "DIR/there/new", true, ""},
    {"the same, ending /", "DIR/there/new/", true, ""},
    {"a missing directory and its parent", "DIR/no/new", true, "no directory DIR/no (create it first: mkdir -p DIR/no)"},
    {"the same, ending /", "DIR/no/new/", true, "no directory DIR/no (create it first: mkdir -p DIR/no)"},
    {"a file as a directory", "DIR/plain", true, "is not a directory"},
    {"a directory under a file", "DIR/plain/new", true, "DIR/plain is not a directory"},
};

// The tree the rows speak of, in dir.
inline void makeoutputtree(const std::filesystem::path& dir) {
  std::filesystem::create_directory(dir / "there");
  std::ofstream(dir / "plain") << "x";
}

// text with every DIR the scratch directory dir.
inline std::string inscratch(std::string text, const std::string& dir) {
  for (auto at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at + dir.size()))
    text.replace(at, 3, dir);
  return text;
}

}  // namespace zoomqt::testkit
