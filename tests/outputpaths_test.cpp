// Where outputs may go, checked before any work, by the one rule of every
// tool: a file and a directory of files against a file system the test
// describes (read-only, locked and unreachable places included), the shared
// table of every tool against the real one in a fresh directory, and the
// viewer's own places checked in their order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "common/outputpaths.h"
#include "testkit/outputpathcases.h"
#include "testkit/tempdir.h"
#include "view/outputplaces.h"
#include "view/viewercli.h"

namespace zoomqt {
namespace {

using kind = pathfacts::kind;

// A file system as the test says: what is at each path, which paths cannot
// be looked at (and why), and which directories or files cannot be written
// (and why).
class describedpaths final : public pathfacts {
 public:
  describedpaths(std::map<std::string, kind> kinds, std::map<std::string, int> refusals = {},
                 std::map<std::string, int> unreachable = {})
      : kinds(std::move(kinds)), refusals(std::move(refusals)), unreachable(std::move(unreachable)) {}
  found at(const std::string& path) const override {
    if (const auto hidden = unreachable.find(path); hidden != unreachable.end()) return {kind::none, hidden->second};
    const auto there = kinds.find(path);
    return {there == kinds.end() ? kind::none : there->second};
  }
  int writable(const std::string& path) const override {
    const auto at = refusals.find(path);
    return at == refusals.end() ? 0 : at->second;
  }

 private:
  std::map<std::string, kind> kinds;
  std::map<std::string, int> refusals, unreachable;
};

const std::map<std::string, kind> TREE = {
    {".", kind::directory},          {"/", kind::directory},         {"out", kind::directory},
    {"shots", kind::directory},      {"a.png", kind::regular},       {"/etc/passwd", kind::regular},
    {"/dev/null", kind::other},      {"/dev/locked", kind::other},   {"/ro", kind::directory},
    {"/ro/old.png", kind::regular},  {"/root", kind::directory},
};
const std::map<std::string, int> REFUSED = {{"/ro", EROFS}, {"/dev/locked", EACCES}, {"shots", EACCES}};
// Inside a directory that may not be searched, nothing can be looked at.
const std::map<std::string, int> UNREACHABLE = {
    {"/root/x", EACCES}, {"/root/x/a.png", EACCES}, {"/root/x/frames", EACCES}, {"/loop", ELOOP}};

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
      {"/dev/locked", file, "cannot be written (Permission denied)"},
      {"out", file, "is a directory; name a file"},
      {"out/", file, "is a directory; name a file"},
      {"new/", file, "names a directory; name a file"},
      {"/no/such/dir/a.png", file, "no directory /no/such/dir (create it first: mkdir -p /no/such/dir)"},
      {"missing/a.png", file, "no directory missing (create it first: mkdir -p missing)"},
      {"/etc/passwd/a.png", file, "/etc/passwd is not a directory"},
      {"/ro/new.png", file, "cannot write in /ro (Read-only file system)"},
      {"/ro/old.png", file, "cannot write in /ro (Read-only file system)"},
      {"shots/new.png", file, "cannot write in shots (Permission denied)"},
      {"/root/x/a.png", file, "cannot reach /root/x (Permission denied)"},
      {"/loop", file, "cannot reach it (Too many levels of symbolic links)"},
      {"", file, "an empty name"},
      {"out", directory, nullptr},
      {"out/", directory, nullptr},
      {"frames", directory, nullptr},  // made in .
      {"frames/", directory, nullptr},
      {"out/frames", directory, nullptr},
      {"/no/such/frames", directory, "no directory /no/such (create it first: mkdir -p /no/such)"},
      {"a.png", directory, "is not a directory"},
      {"/dev/null", directory, "is not a directory"},
      {"/ro", directory, "cannot write in it (Read-only file system)"},
      {"/ro/frames", directory, "cannot write in /ro (Read-only file system)"},
      {"shots", directory, "cannot write in it (Permission denied)"},
      {"/root/x/frames", directory, "cannot reach /root/x (Permission denied)"},
      {"-", directory, nullptr},  // a directory of that name
      {"", directory, "an empty name"},
  };
  const describedpaths facts(TREE, REFUSED, UNREACHABLE);
  for (const pathcase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.kind == file ? " as a file" : " as a directory"));
    const auto problem = outputproblem(c.path, c.kind, facts);
    EXPECT_EQ(problem.value_or("fine"), c.problem ? c.problem : "fine");
  }
  EXPECT_EQ(directoryproblem(".", facts), std::nullopt);
  EXPECT_EQ(directoryproblem("/ro", facts).value_or("fine"), "Read-only file system");
}

// The rows every tool shares, on the real file system in a fresh directory;
// the checks write nothing, and the directory a tool fills is made only
// when asked, its parent never.
TEST(OutputPaths, TheSharedRowsOnTheRealFileSystem) {
  const testkit::tempdir scratch;
  const std::string d = scratch.str();
  testkit::makeoutputtree(scratch.path());
  for (const testkit::outputpathcase& c : testkit::OUTPUTPATHCASES) {
    SCOPED_TRACE(c.what);
    const auto said =
        outputproblem(testkit::inscratch(c.path, d), c.directory ? outputkind::directory : outputkind::file);
    EXPECT_EQ(said.value_or(""), testkit::inscratch(c.says, d));
  }
  EXPECT_TRUE(std::filesystem::is_empty(d + "/there")) << "the checks write nothing";
  EXPECT_FALSE(std::filesystem::exists(d + "/no"));
  EXPECT_EQ(makeoutputdirectory(d + "/there/new"), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(d + "/there/new"));
  EXPECT_EQ(makeoutputdirectory(d + "/there/new"), std::nullopt);  // there already
  EXPECT_EQ(makeoutputdirectory(d + "/no/new").value_or("made"), "cannot make the directory (No such file or directory)");
  EXPECT_FALSE(std::filesystem::exists(d + "/no"));
}

// The first of a tool's outputs that cannot be written, in the tool's
// order; those not asked for (empty) are passed over.
TEST(OutputPaths, TheFirstOutputThatCannotBeWritten) {
  const describedpaths facts(TREE, REFUSED);
  using enum outputkind;
  EXPECT_EQ(firstoutputproblem({{"--png", "", directory}, {"--gif", "out/z.gif", file}}, facts), std::nullopt);
  EXPECT_EQ(firstoutputproblem({{"--png", "a.png", directory}, {"--gif", "out", file}}, facts).value_or("fine"),
            "--png a.png: is not a directory");
  EXPECT_EQ(firstoutputproblem({{"--png", "", directory}, {"--gif", "out", file}}, facts).value_or("fine"),
            "--gif out: is a directory; name a file");
}

TEST(OutputPaths, ADirectoryWithoutWritePermission) {
  if (geteuid() == 0) GTEST_SKIP() << "skipped: running as root, which may write into any directory";
  const testkit::tempdir scratch;
  const std::string locked = scratch.str() + "/locked", closed = scratch.str() + "/closed";
  std::filesystem::create_directory(locked);
  std::filesystem::create_directory(closed);
  chmod(locked.c_str(), 0555);
  chmod(closed.c_str(), 0);
  EXPECT_EQ(outputproblem(locked + "/a.png", outputkind::file).value_or("fine"),
            "cannot write in " + locked + " (Permission denied)");
  EXPECT_EQ(outputproblem(locked, outputkind::directory).value_or("fine"), "cannot write in it (Permission denied)");
  EXPECT_EQ(outputproblem(closed + "/x/a.png", outputkind::file).value_or("fine"),
            "cannot reach " + closed + "/x (Permission denied)");
  chmod(locked.c_str(), 0755);
  chmod(closed.c_str(), 0755);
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
      {{"--png", "/no/dir/a.png"}, false, "--png /no/dir/a.png: no directory /no/dir (create it first: mkdir -p /no/dir)"},
      {{"--frames", "a.png"}, false, "--frames a.png: is not a directory"},
      {{"--gif", "out"}, false, "--gif out: is a directory; name a file"},
      {{"--png", "out", "--gif", "/etc/passwd/x.gif"}, false, "--png out: is a directory; name a file"},
      {{"--frames", "out", "--gif", "/etc/passwd/x.gif"}, false, "--gif /etc/passwd/x.gif: /etc/passwd is not a directory"},
      {{"--frames", "shots", "--gif", "z.gif"}, false, "--frames shots: cannot write in it (Permission denied)"},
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
