// Where outputs may go, checked before any work: the rules for a file and a
// directory of files against a file system the test describes, the same
// rules against the real one in a fresh directory, and the viewer's options
// checked in their order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "view/viewerpaths.h"
#include "testkit/tempdir.h"
#include "view/outputplaces.h"
#include "view/viewercli.h"

namespace zoomqt {
namespace {

using kind = pathfacts::kind;

// A file system as the test says: what is at each path, and which
// directories or files cannot be written (and why).
class describedpaths final : public pathfacts {
 public:
  describedpaths(std::map<std::string, kind> kinds, std::map<std::string, int> refusals = {})
      : kinds(std::move(kinds)), refusals(std::move(refusals)) {}
  kind kindof(const std::string& path) const override {
    const auto at = kinds.find(path);
    return at == kinds.end() ? kind::none : at->second;
  }
  int writable(const std::string& path) const override {
    const auto at = refusals.find(path);
    return at == refusals.end() ? 0 : at->second;
  }

 private:
  std::map<std::string, kind> kinds;
  std::map<std::string, int> refusals;
};

const std::map<std::string, kind> TREE = {
    {".", kind::directory},          {"/", kind::directory},         {"out", kind::directory},
    {"shots", kind::directory},      {"a.png", kind::regular},       {"/etc/passwd", kind::regular},
    {"/dev/null", kind::other},      {"/dev/locked", kind::other},   {"/ro", kind::directory},
    {"/ro/old.png", kind::regular},
};
const std::map<std::string, int> REFUSED = {{"/ro", EROFS}, {"/dev/locked", EACCES}, {"shots", EACCES}};

TEST(OutputPaths, AFileOrADirectoryOfFilesAndWhyNot) {
  using enum outputkind;
  struct pathcase {
    const char* path;
    outputkind kind;
    const char* problem;  // nullptr: fine
  } cases[] = {
      {"-", file, nullptr},
      {"new.png", file, nullptr},
      {"a.png", file, nullptr},  // replaced by a new file beside it
      {"/new.png", file, nullptr},
      {"out/new.png", file, nullptr},
      {"/dev/null", file, nullptr},  // written in place
      {"/dev/locked", file, "Permission denied"},
      {"out", file, "is a directory"},
      {"out/", file, "is a directory"},
      {"/no/such/dir/a.png", file, "there is no directory /no/such/dir (create it first: mkdir -p /no/such/dir)"},
      {"missing/a.png", file, "there is no directory missing (create it first: mkdir -p missing)"},
      {"/etc/passwd/a.png", file, "/etc/passwd is not a directory"},
      {"/ro/new.png", file, "cannot write in /ro: Read-only file system"},
      {"/ro/old.png", file, "cannot write in /ro: Read-only file system"},
      {"shots/new.png", file, "cannot write in shots: Permission denied"},
      {"out", directory, nullptr},
      {"out/", directory, nullptr},
      {"frames", directory, nullptr},  // made in .
      {"frames/", directory, nullptr},
      {"out/frames", directory, nullptr},
      {"/no/such/frames", directory, "there is no directory /no/such (create it first: mkdir -p /no/such)"},
      {"a.png", directory, "is not a directory"},
      {"/dev/null", directory, "is not a directory"},
      {"/ro", directory, "Read-only file system"},
      {"/ro/frames", directory, "cannot write in /ro: Read-only file system"},
      {"shots", directory, "Permission denied"},
      {"-", directory, nullptr},  // a directory of that name
  };
  const describedpaths facts(TREE, REFUSED);
  for (const pathcase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.kind == file ? " as a file" : " as a directory"));
    const auto problem = outputproblem(c.path, c.kind, facts);
    EXPECT_EQ(problem.value_or("fine"), c.problem ? c.problem : "fine");
  }
  EXPECT_EQ(directoryproblem(".", facts), std::nullopt);
  EXPECT_EQ(directoryproblem("/ro", facts).value_or("fine"), "Read-only file system");
}

// The same rules on the real file system, in a fresh directory.
TEST(OutputPaths, TheRealFileSystemSaysTheSame) {
  const testkit::tempdir scratch;
  const std::string d = scratch.str();
  std::filesystem::create_directory(d + "/out");
  std::ofstream(d + "/plain") << "x";
  struct pathcase {
    std::string path;
    outputkind kind;
    std::string problem;
  } cases[] = {
      {d + "/new.png", outputkind::file, "fine"},
      {d + "/plain", outputkind::file, "fine"},
      {"/dev/null", outputkind::file, "fine"},
      {d + "/out", outputkind::file, "is a directory"},
      {d + "/no/such/a.png", outputkind::file,
       "there is no directory " + d + "/no/such (create it first: mkdir -p " + d + "/no/such)"},
      {d + "/plain/a.png", outputkind::file, d + "/plain is not a directory"},
      {d + "/out", outputkind::directory, "fine"},
      {d + "/frames", outputkind::directory, "fine"},
      {d + "/plain", outputkind::directory, "is not a directory"},
  };
  for (const pathcase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(outputproblem(c.path, c.kind).value_or("fine"), c.problem);
  }
  EXPECT_TRUE(std::filesystem::is_empty(d + "/out")) << "the checks write nothing";
}

TEST(OutputPaths, ADirectoryWithoutWritePermission) {
  if (geteuid() == 0) GTEST_SKIP() << "skipped: running as root, which may write into any directory";
  const testkit::tempdir scratch;
  const std::string locked = scratch.str() + "/locked";
  std::filesystem::create_directory(locked);
  chmod(locked.c_str(), 0555);
  EXPECT_EQ(outputproblem(locked + "/a.png", outputkind::file).value_or("fine"),
            "cannot write in " + locked + ": Permission denied");
  EXPECT_EQ(outputproblem(locked, outputkind::directory).value_or("fine"), "Permission denied");
  chmod(locked.c_str(), 0755);
}

// The viewer's outputs, in order: its run's directory first, then --png,
// --frames, --gif and --video; the first place that fails is said.
TEST(ViewerOutputPlaces, TheFirstPlaceThatCannotTakeItsOutput) {
  struct placecase {
    std::vector<std::string> args;
    bool readonlyhere;
    const char* line;  // nullptr: every place is fine
  } cases[] = {
      {{}, false, nullptr},
      {{}, true, "cannot write the run's files in /here: Read-only file system (-C DIR runs zoomqt in DIR)"},
      {{"--png", "a.png"}, true,
       "cannot write the run's files in /here: Read-only file system (-C DIR runs zoomqt in DIR)"},
      {{"--screen", "s", "--png", "out/a.png"}, true, nullptr},  // no run of its own
      {{"--screen", "s"}, true, nullptr},
      {{"--png", "/no/dir/a.png"}, false,
       "--png /no/dir/a.png: there is no directory /no/dir (create it first: mkdir -p /no/dir)"},
      {{"--frames", "a.png"}, false, "--frames a.png: is not a directory"},
      {{"--gif", "out"}, false, "--gif out: is a directory"},
      {{"--png", "out", "--gif", "/etc/passwd/x.gif"}, false, "--png out: is a directory"},
      {{"--frames", "out", "--gif", "/etc/passwd/x.gif"}, false, "--gif /etc/passwd/x.gif: /etc/passwd is not a directory"},
      {{"--png", "-", "--frames", "out", "--gif", "z.gif"}, false, nullptr},
  };
  for (const placecase& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const viewercommand command = parseviewercommand(c.args);
    ASSERT_TRUE(command.options) << command.err;
    std::map<std::string, int> refused = REFUSED;
    if (c.readonlyhere) refused["."] = EROFS;
    const auto problem = outputplaceproblem(*command.options, "/here", describedpaths(TREE, refused));
    EXPECT_EQ(problem.value_or("fine"), c.line ? c.line : "fine");
  }
}

}  // namespace
}  // namespace zoomqt
