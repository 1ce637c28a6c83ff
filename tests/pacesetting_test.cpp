// ZOOMQT_PACE: which values the programs that draw a run take, what they do
// with one they cannot use.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/programrun.h"
#include "testkit/builtprograms.h"
#include "testkit/runprogram.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

using testkit::tempdir;

using testkit::program;

TEST(PaceSetting, TakesNonNegativeNumbersOfSecondsOnly) {
  struct pacecase {
    const char* text;
    bool taken;
    double seconds;
  } cases[] = {
      {"30", true, 30},     {"0", true, 0},          {"2.5", true, 2.5},   {".5", true, 0.5},
      {"1e2", true, 100},   {"0.000", true, 0},      {"-1", false, 0},     {"-0.5", false, 0},
      {"abc", false, 0},    {"30s", false, 0},       {" 30", false, 0},    {"30 ", false, 0},
      {"+3", false, 0},     {"inf", false, 0},       {"nan", false, 0},    {"1e999", false, 0},
      {"0x10", false, 0},   {"3,5", false, 0},       {"", false, 0},
  };
  for (const auto& c : cases) {
    double seconds = -7;
    EXPECT_EQ(parsepace(c.text, seconds), c.taken) << '"' << c.text << '"';
    if (c.taken) EXPECT_EQ(seconds, c.seconds) << c.text;
    else EXPECT_EQ(seconds, -7) << "left as it was: " << c.text;
  }
}

// Runs the program in dir with ZOOMQT_PACE set to pace, standard output in
// out.txt and standard error in err.txt; answers its exit status.
int runwithpace(const tempdir& dir, const std::string& pace) {
  testkit::programsetup setup = testkit::outputsapart("out.txt", "err.txt");
  setup.set = {{"ZOOMQT_PACE", pace}};
  return testkit::runprogram(program, {}, dir.str(), setup);
}

// A value the program cannot use stops it before set-up: one line, status
// 255, no output file.
TEST(PaceSetting, ABadValueStopsTheProgramBeforeAnyFile) {
  for (const char* pace : {"-1", "soon", "30s", "inf", "1e999", " 5"}) {
    SCOPED_TRACE(pace);
    tempdir dir;
    EXPECT_EQ(runwithpace(dir, pace), 255);
    EXPECT_EQ(testkit::readtext(dir / "out.txt"), "");
    EXPECT_EQ(testkit::readtext(dir / "err.txt"),
              std::string("zoomqt: ZOOMQT_PACE=") + pace + ": not a number of seconds (0 or more)\n");
    for (const char* name : {"ZOOMQT.005", "ZOOMQT.006", "ZOOMQT.007"})
      EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  }
}

}  // namespace
}  // namespace zoomqt
