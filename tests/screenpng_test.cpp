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
#include "screenfile/sharedscreen.h"
#include "testkit/pngfixtures.h"
#include "view/screenpng.h"

namespace zoomqt {
namespace {

using testkit::ScreenPng;

// The exact value is c * 85 / 21, which never falls halfway between two integers, so a tolerance
// of 0.5 admits a single result: 1 gives 4.05 and must become 4. Strict growth keeps all 64 levels
// distinct.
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

TEST_F(ScreenPng, IndicesAndPaletteAreTheScreens) {
  std::string why;
  ASSERT_TRUE(writescreenpng(screen, dir + "/out.png", &why)) << why;
  expectscreen(dir + "/out.png");
  // Counts every entry in the directory, so out.png must be the only one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no temporary file left";
}

// With shot-001.png already there, numbering goes on at 002. The second call must in turn pass
// over the first call's file and take 003.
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

}  // namespace
}  // namespace zoomqt
