// zoomqt-view's --png as a process: a place it cannot write, screen files it
// cannot use, a screen file that appears later, and its set-up's refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "screenfile/sharedscreen.h"
#include "testkit/pngfixtures.h"
#include "testkit/runprogram.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

using testkit::ScreenPng;
using testkit::ViewerPng;

TEST_F(ScreenPng, UnwritablePlaceIsReported) {
  std::string why;
  EXPECT_FALSE(writescreenpng(screen, dir + "/missing/out.png", &why));
  EXPECT_FALSE(why.empty());
}

TEST_F(ViewerPng, ErrorsAreOneLineAndNonZero) {
  std::ofstream(dir + "/foreign") << "not a screen";
  const std::string screenfile = dir + "/screen";
  {
    std::string why;
    auto store = makesharedscreen(screenfile, &why);
    ASSERT_TRUE(store) << why;
  }
  const std::string cut = dir + "/cut";
  std::filesystem::copy_file(screenfile, cut);
  std::filesystem::resize_file(cut, 2000);
  struct errorcase {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--screen", dir + "/foreign", "--png", dir + "/x.png"}, "not a zoomqt screen file"},
      {{"--screen", dir + "/foreign"}, "not a zoomqt screen file"},  // refused before any window
      {{"--screen", screenfile, "--png", dir + "/no/such/dir/x.png"}, "cannot write PNG"},
      {{"--screen", cut, "--png", dir + "/x.png"}, "cut short"},
      {{"--screen", cut, "--frames", dir + "/x"}, "cut short"},
      {{"--frobnicate"}, "(see zoomqt-view --help)"},
      {{"--png"}, "--png: 1 required OUT missing"},
      {{"--keep", "--screen", screenfile, "--png", dir + "/x.png"}, "with --screen there is none"},
  };
  for (const auto& c : cases) {
    std::string said;
    EXPECT_NE(view(c.args, &said), 0) << c.says;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/x.png"));
}

// Started before its screen file exists, the viewer says it waits and
// saves the screen once a writer has put it there.
TEST_F(ViewerPng, WaitsForAScreenFileThatAppearsLater) {
  const std::string path = dir + "/later";
  const auto p = testkit::startprogram(ZOOMQT_VIEW_PROGRAM, {"--screen", path, "--png", dir + "/later.png"}, dir);
  for (int i = 0; i < 400 && testkit::readtext(p.output).find("waiting") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(testkit::readtext(p.output), "zoomqt-view: waiting for " + path + " to appear\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/later.png"));
  {
    graphics g;
    ASSERT_TRUE(drawshared(path, g));
  }
  EXPECT_EQ(testkit::waitprogram(p), 0);
  expectscreen(dir + "/later.png");
}

TEST_F(ViewerPng, RunWithoutTheProgramBesideItIsRefused) {
  const std::string alone = dir + "/zoomqt-view";
  std::filesystem::copy_file(ZOOMQT_VIEW_PROGRAM, alone);
  std::string said;
  EXPECT_NE(view({"--png", dir + "/x.png"}, &said, alone), 0);
  EXPECT_NE(said.find("cannot find " + dir + "/zoomqt"), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(dir + "/x.png"));
}

#if ZOOMQT_VIEW_WINDOW
TEST_F(ViewerPng, NoDisplayIsSaidBeforeAnyRunStarts) {
  std::string said;
  EXPECT_NE(view({}, &said, ZOOMQT_VIEW_PROGRAM, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}), 0);
  EXPECT_NE(said.find("zoomqt-view: no display available"), std::string::npos) << said;
  EXPECT_NE(said.find("--png"), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(dir + "/ZOOMQT.007")) << "no run was started";
}
#endif

TEST_F(ViewerPng, HelpNamesTheOptions) {
  std::string said;
  EXPECT_EQ(view({"--help"}, &said), 0);
  for (const char* option : {"--screen FILE", "--png OUT", "--keep", "(c * 255 + 31) / 63"})
    EXPECT_NE(said.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace zoomqt
