// zoomqt-decode and zoomqt-frames as processes: a standard output that
// cannot be written is an error, and the installed programs run from their
// prefix, zoomqt-view finding the zoomqt beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "coding/codingstage.h"
#include "testkit/recordedsums.h"
#include "testkit/runprogram.h"
#include "testkit/tempdir.h"
#include "testkit/syntheticruns.h"

namespace zoomqt {
namespace {

using testkit::standardoutput;

// Runs program in dir; answers its status, its standard error in *err.
int runin(const std::string& dir, const std::string& program, const std::vector<std::string>& args,
          standardoutput out, std::string* err) {
  testkit::programsetup setup;
  setup.out = out;
  const testkit::started p = testkit::startprogram(program, args, dir, setup);
  const int status = testkit::waitprogram(p);
  *err = testkit::readtext(p.output);
  return status;
}

struct outputcase {
  const char* program;
  std::vector<std::string> args;  // "." is a sound run
  standardoutput out;
  int status;  // with one line on standard error when not 0
};

TEST(StandardOutput, AFailedWriteIsTheToolsErrorStatusAndOneLine) {
  const std::vector<outputcase> cases{
      {ZOOMQT_DECODE_PROGRAM, {"--check", "."}, standardoutput::devfull, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--check", "."}, standardoutput::closed, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--stats", "."}, standardoutput::devfull, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--stats", "."}, standardoutput::closed, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--json", "."}, standardoutput::devfull, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--json", "."}, standardoutput::closed, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--compare", ".", "."}, standardoutput::devfull, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--help"}, standardoutput::devfull, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--version"}, standardoutput::closed, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--gif", "-", "."}, standardoutput::devfull, 3},
      {ZOOMQT_DECODE_PROGRAM, {"--sheet", "-", "."}, standardoutput::closed, 3},
      // Exports print nothing: a standard output that cannot take anything is not in the way.
      {ZOOMQT_DECODE_PROGRAM, {"--gif", "a.gif", "."}, standardoutput::devfull, 0},
      {ZOOMQT_DECODE_PROGRAM, {"--sheet", "s.png", "."}, standardoutput::closed, 0},
      {ZOOMQT_FRAMES_PROGRAM, {"1"}, standardoutput::devfull, 255},
      {ZOOMQT_FRAMES_PROGRAM, {"1"}, standardoutput::closed, 255},
      {ZOOMQT_FRAMES_PROGRAM, {"--version"}, standardoutput::devfull, 255},
  };
  for (const outputcase& c : cases) {
    testkit::tempdir dir;
    writefiles(sparserun(), dir.path());
    const std::string program = c.program;
    const std::string tool = program.substr(program.rfind('/') + 1);
    std::string shown = tool;
    for (const auto& a : c.args) shown += " " + a;
    shown += c.out == standardoutput::devfull ? " > /dev/full" : " >&-";
    std::string err;
    EXPECT_EQ(runin(dir.path(), program, c.args, c.out, &err), c.status) << shown << ": " << err;
    if (c.status == 0) {
      EXPECT_EQ(err, "") << shown;
      continue;
    }
    EXPECT_EQ(err.rfind(tool + ": standard output: ", 0), 0u) << shown << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << shown << ": " << err;
  }
}

TEST(StandardOutput, FramesStopsBeforeItsRunWhenItCannotSayWhichForm) {
  testkit::tempdir dir;
  std::string err;
  EXPECT_EQ(runin(dir.path(), ZOOMQT_FRAMES_PROGRAM, {"2"}, standardoutput::devfull, &err), 255);
  EXPECT_FALSE(std::filesystem::exists(dir / STREAMFILE));
  EXPECT_EQ(runin(dir.path(), ZOOMQT_FRAMES_PROGRAM, {"2"}, standardoutput::collected, &err), 0) << err;
  EXPECT_EQ(std::filesystem::file_size(dir / SIZEFILE), 2u);  // one coded frame
}

struct framescase {
  std::vector<std::string> args;
  std::string refusal;  // the line on standard error
};

TEST(FramesCommandLine, RefusedWithOneLineAndStatus2) {
  const std::string see = " (see zoomqt-frames --help)\n";
  const std::vector<framescase> cases{
      {{}, "zoomqt-frames: N is required" + see},
      {{"0"}, "zoomqt-frames: N: Value 0 not in range 1 to 44" + see},
      {{"45"}, "zoomqt-frames: N: Value 45 not in range 1 to 44" + see},
      {{"x"}, "zoomqt-frames: N: Value x not in range 1 to 44" + see},
      {{"1", "2"}, "zoomqt-frames: The following argument was not expected: 2" + see},
      {{"--frames", "3"}, "zoomqt-frames: The following argument was not expected: --frames" + see},
  };
  for (const framescase& c : cases) {
    testkit::tempdir dir;
    std::string output;
    EXPECT_EQ(runin(dir.path(), ZOOMQT_FRAMES_PROGRAM, c.args, standardoutput::collected, &output), 2);
    EXPECT_EQ(output, c.refusal);
    EXPECT_FALSE(std::filesystem::exists(dir / STREAMFILE));
  }
  testkit::tempdir dir;
  std::string output;
  EXPECT_EQ(runin(dir.path(), ZOOMQT_FRAMES_PROGRAM, {"--version"}, standardoutput::collected, &output), 0);
  EXPECT_EQ(output, "zoomqt-frames " ZOOMQT_VERSION "\n");
  EXPECT_EQ(runin(dir.path(), ZOOMQT_FRAMES_PROGRAM, {"--help"}, standardoutput::collected, &output), 0);
  EXPECT_NE(output.find("Usage: zoomqt-frames [OPTIONS] N"), std::string::npos) << output;
}

// cmake --install into a fresh prefix, then the programs from there.
TEST(InstalledPrefix, ProgramsFindEachOtherAndLeaveTheRecordedFiles) {
  testkit::tempdir prefix, run;
  std::string output;
  ASSERT_EQ(runin(prefix.path(), ZOOMQT_CMAKE, {"--install", ZOOMQT_BUILD_DIR, "--prefix", prefix.path()},
                  standardoutput::collected, &output),
            0)
      << output;
  for (const char* program : {"zoomqt", "zoomqt-reference", "zoomqt-view", "zoomqt-decode", "zoomqt-frames"}) {
    struct stat s {};
    ASSERT_EQ(stat((prefix / "bin" / program).c_str(), &s), 0) << program;
    EXPECT_TRUE(s.st_mode & S_IXUSR) << program;
  }
  for (const char* doc : {"README.md", "docs/decode.md", "docs/view.md", "docs/final-screen.png"})
    EXPECT_TRUE(std::filesystem::exists(prefix / "share/doc/zoomqt" / doc)) << doc;

  const std::string bin = (prefix / "bin").string();
  ASSERT_EQ(runin(run.path(), bin + "/zoomqt-view", {"--png", "final.png"}, standardoutput::collected, &output), 0)
      << output;
  EXPECT_GT(std::filesystem::file_size(run / "final.png"), 0u);
  EXPECT_EQ(runin(run.path(), "/usr/bin/sha256sum", {"--quiet", "-c", testkit::referencesums},
                  standardoutput::collected, &output),
            0)
      << output;
  EXPECT_EQ(runin(run.path(), bin + "/zoomqt-decode", {"--check", "."}, standardoutput::collected, &output), 0)
      << output;
}

}  // namespace
}  // namespace zoomqt
