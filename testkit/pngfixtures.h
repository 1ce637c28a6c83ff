// Fixtures of the PNG tests: a screen with a palette and pixels no two
// neighbours share, a fresh directory, and the check that a PNG holds that
// screen; and zoomqt-view started on it, or on a shared screen drawn from it.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/graphics.h"
#include "display/rgb8.h"
#include "screenfile/sharedscreen.h"
#include "testkit/pngread.h"
#include "testkit/runprogram.h"
#include "testkit/tempdir.h"
#include "view/screenpng.h"

namespace zoomqt::testkit {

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

// The viewer's --png on a screen file written by the graphics layer (the
// test program is built with ZOOMQT_VIEW_PROGRAM, the viewer's path).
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
    openscreen(g);
    for (std::int16_t k = 0; k < 256; ++k)
      setrgbpalette(g, k, screen.palette[k].red, screen.palette[k].green, screen.palette[k].blue);
    for (std::int16_t y = 0; y < SCREENHEIGHT; ++y)
      for (std::int16_t x = 0; x < SCREENWIDTH; ++x)
        putpixel(g, x, y, screen.pixels[std::size_t{SCREENWIDTH} * y + x]);
    g.store->publisher()->progress(progresspoint::frameend);
    return true;
  }
};

}  // namespace zoomqt::testkit
