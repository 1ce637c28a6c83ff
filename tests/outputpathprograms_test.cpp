// The one output-path rule as each tool says it: every row of the shared
// table that the rule refuses, given to zoomqt-decode's and zoomqt-view's
// options for a file and for a directory of pictures, refused before any
// work in the same words, with each tool's own status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/outputpathcases.h"
#include "testkit/runprogram.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

struct tool {
  const char* program;
  const char* name;
  const char* fileoption;       // an option that names a file
  const char* directoryoption;  // an option that names a directory it fills
  std::vector<std::string> after;  // what follows the option on its command line
  int status;                      // an output that cannot be written
};

TEST(OutputPathsInEveryTool, TheSameRefusalsInTheSameWords) {
  const testkit::tempdir scratch;
  const std::string dir = scratch.str();
  testkit::makeoutputtree(scratch.path());
  const tool tools[] = {
      {ZOOMQT_DECODE_PROGRAM, "zoomqt-decode", "--gif", "--png", {dir}, 3},  // no run's files: refused before them
      {ZOOMQT_VIEW_PROGRAM, "zoomqt-view", "--gif", "--frames", {}, 1},     // before its run starts
  };
  int refused = 0;
  for (const testkit::outputpathcase& c : testkit::OUTPUTPATHCASES) {
    if (*c.says == '\0') continue;  // a path that will do would start the work
    ++refused;
    for (const tool& t : tools) {
      const std::string option = c.directory ? t.directoryoption : t.fileoption;
      const std::string path = testkit::inscratch(c.path, dir);
      SCOPED_TRACE(std::string(t.name) + " " + option + " " + path + ": " + c.what);
      std::vector<std::string> args{option, path};
      args.insert(args.end(), t.after.begin(), t.after.end());
      const auto p = testkit::startprogram(t.program, args, dir, testkit::outputsapart(".said.out", ".said.err"));
      EXPECT_EQ(testkit::waitprogram(p), t.status);
      EXPECT_EQ(testkit::readtext(dir + "/.said.err"),
                std::string(t.name) + ": " + option + " " + path + ": " + testkit::inscratch(c.says, dir) + "\n");
      EXPECT_EQ(testkit::readtext(dir + "/.said.out"), "");
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "/no")) << "no missing directory is made";
  EXPECT_FALSE(std::filesystem::exists(dir + "/ZOOMQT.007")) << "the viewer started no run";
  EXPECT_TRUE(std::filesystem::is_empty(dir + "/there"));
}

}  // namespace
}  // namespace zoomqt
