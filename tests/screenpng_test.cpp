// PNG export: indices exactly the framebuffer's, palette by expandcomponent.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <thread>

#include "display/graphics.h"
#include "display/rgb8.h"
#include "display/sharedscreen.h"
#include "testkit/pngread.h"
#include "testkit/runprogram.h"
#include "testkit/tempdir.h"
#include "view/screenpng.h"

namespace zoomqt {
namespace {

using testkit::decodedpng;
using testkit::decodepng;

TEST(ExpandComponent, EndsAreExactAndEveryValueIsTheNearest) {
  EXPECT_EQ(expandcomponent(0), 0);
  EXPECT_EQ(expandcomponent(63), 255);
  for (int c = 0; c < 64; ++c) {
    const double exact = c * 255.0 / 63.0;
    EXPECT_LE(std::abs(expandcomponent(static_cast<std::uint8_t>(c)) - exact), 0.5) << c;
    if (c > 0) {
      EXPECT_GT(expandcomponent(static_cast<std::uint8_t>(c)), expandcomponent(static_cast<std::uint8_t>(c - 1)));
    }
  }
}

class ScreenPng : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int k = 0; k < 256; ++k)
      screen.palette[k] = {static_cast<std::uint8_t>(k % 64), static_cast<std::uint8_t>(63 - k % 64),
                           static_cast<std::uint8_t>(k / 4)};
    for (std::size_t i = 0; i < screen.pixels.size(); ++i)
      screen.pixels[i] = static_cast<std::uint8_t>(i * 31 + i / SCREENWIDTH);
  }

  void expectscreen(const std::string& path) {
    decodedpng png;
    ASSERT_TRUE(decodepng(path, png)) << path;
    EXPECT_EQ(png.width, static_cast<png_uint_32>(SCREENWIDTH));
    EXPECT_EQ(png.height, static_cast<png_uint_32>(SCREENHEIGHT));
    EXPECT_EQ(png.depth, 8);
    EXPECT_EQ(png.colourtype, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(png.palette.size(), 256u);
    for (int k = 0; k < 256; ++k) {
      EXPECT_EQ(png.palette[k].red, expandcomponent(screen.palette[k].red)) << k;
      EXPECT_EQ(png.palette[k].green, expandcomponent(screen.palette[k].green)) << k;
      EXPECT_EQ(png.palette[k].blue, expandcomponent(screen.palette[k].blue)) << k;
    }
    EXPECT_TRUE(png.pixels == screen.pixels) << "indices differ from the framebuffer";
  }

  testkit::tempdir scratch;
  std::string dir = scratch.str();
  screensnapshot screen;
};

TEST_F(ScreenPng, IndicesAndPaletteAreTheScreens) {
  std::string why;
  ASSERT_TRUE(writescreenpng(screen, dir + "/out.png", &why)) << why;
  expectscreen(dir + "/out.png");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no temporary file left";
}

TEST_F(ScreenPng, NewNamesNeverReplaceAFile) {
  std::ofstream(dir + "/shot-001.png") << "kept";
  std::string first, second, why;
  ASSERT_TRUE(writenewscreenpng(screen, dir, "shot", &first, &why)) << why;
  ASSERT_TRUE(writenewscreenpng(screen, dir, "shot", &second, &why)) << why;
  EXPECT_EQ(first, dir + "/shot-002.png");
  EXPECT_EQ(second, dir + "/shot-003.png");
  EXPECT_EQ(testkit::readtext(dir + "/shot-001.png"), "kept");
  expectscreen(second);
}

TEST_F(ScreenPng, UnwritablePlaceIsReported) {
  std::string why;
  EXPECT_FALSE(writescreenpng(screen, dir + "/missing/out.png", &why));
  EXPECT_FALSE(why.empty());
}

// The viewer's --png on a screen file written by the graphics layer.
class ViewerPng : public ScreenPng {
 protected:
  int view(const std::vector<std::string>& args, std::string* said = nullptr,
           const std::string& program = ZOOMQT_VIEW_PROGRAM, const std::vector<std::string>& unset = {}) {
    testkit::programsetup setup;
    setup.unset = unset;
    const auto p = testkit::startprogram(program, args, dir, setup);
    const int status = testkit::waitprogram(p);
    if (said) *said = testkit::readtext(p.output);
    return status;
  }

  // Draws the test's screen on a new shared screen at path and publishes
  // it, as a run does at each frame's end; g keeps the writer's hold.
  bool drawshared(const std::string& path, graphics& g) {
    std::string why;
    g.store = makesharedscreen(path, &why);
    if (!g.store) {
      ADD_FAILURE() << why;
      return false;
    }
    std::int16_t driver = DETECT, mode = 0;
    installuserdriver(g, "Svga256", [] { return std::int16_t{4}; });
    initgraph(g, &driver, &mode, "");
    for (std::int16_t k = 0; k < 256; ++k)
      setrgbpalette(g, k, screen.palette[k].red, screen.palette[k].green, screen.palette[k].blue);
    for (std::int16_t y = 0; y < SCREENHEIGHT; ++y)
      for (std::int16_t x = 0; x < SCREENWIDTH; ++x)
        putpixel(g, x, y, screen.pixels[std::size_t{SCREENWIDTH} * y + x]);
    g.store->publisher()->progress(progresspoint::frameend);
    return true;
  }
};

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
  std::string said;
  EXPECT_EQ(view({"--screen", path, "--png", "-"}, &said), 0);
  EXPECT_EQ(said, testkit::readtext(dir + "/ended.png"));
  EXPECT_EQ(view({"--screen", path, "--png", "/dev/null"}), 0);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/-"));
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
      {{"--frobnicate"}, "(see --help)"},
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
