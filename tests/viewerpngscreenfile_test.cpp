// zoomqt-view's --png of a screen file as it stands, written by the graphics
// layer of another screen.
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

TEST_F(ViewerPng, ScreenFileAsItStands) {
  const std::string path = dir + "/screen";
  {
    graphics g;
    ASSERT_TRUE(drawshared(path, g));
    EXPECT_EQ(view({"--screen", path, "--png", dir + "/live.png"}), 0) << "while the writer still holds it";
    expectscreen(dir + "/live.png");
  }
  EXPECT_EQ(view({"--screen", path, "--png", dir + "/ended.png"}), 0);
  expectscreen(dir + "/ended.png");
  // Standard output and devices are written in place, never replaced.
  // The picture alone on standard output; what was written, on standard error.
  const auto p = testkit::startprogram(ZOOMQT_VIEW_PROGRAM, {"--screen", path, "--png", "-"}, dir,
                                       testkit::outputsapart("png.out", "png.err"));
  EXPECT_EQ(testkit::waitprogram(p), 0);
  EXPECT_EQ(testkit::readtext(dir + "/png.out"), testkit::readtext(dir + "/ended.png"));
  EXPECT_EQ(testkit::readtext(dir + "/png.err"), "zoomqt-view: wrote standard output\n");
  EXPECT_EQ(view({"--screen", path, "--png", "/dev/null"}), 0);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/-"));
}

}  // namespace
}  // namespace zoomqt
