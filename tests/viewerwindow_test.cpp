// The window's picture rules that need no display: where the screen goes
// and the colours it is shown in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display/rgb8.h"
#include "view/argbpalette.h"
#include "view/downscale.h"
#include "view/placement.h"

namespace zoomqt {
namespace {

TEST(PlaceScreen, WholeFactorsWhereTheyFitAspectKeptCentred) {
  struct placecase {
    int w, h;
    screenplace want;
  } cases[] = {
      {1024, 768, {0, 0, 1024, 768}},        // exactly factor 1
      {1280, 1024, {128, 128, 1024, 768}},   // factor 1 with room around
      {2048, 1536, {0, 0, 2048, 1536}},      // exactly factor 2
      {3000, 2000, {476, 232, 2048, 1536}},  // factor 2: 3 would be too tall
      {3840, 2160, {896, 312, 2048, 1536}},   // factor 2: the height decides
      {800, 600, {0, 0, 800, 600}},          // too small: scaled down, same aspect
      {1024, 700, {45, 0, 933, 700}},        // too low: the height decides
      {900, 768, {0, 46, 900, 675}},         // too narrow: the width decides
  };
  for (const auto& c : cases) {
    const screenplace p = placescreen(c.w, c.h);
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(p.left, c.want.left);
    EXPECT_EQ(p.top, c.want.top);
    EXPECT_EQ(p.width, c.want.width);
    EXPECT_EQ(p.height, c.want.height);
    // And the rule's properties, for any size.
    EXPECT_LE(p.left + p.width, c.w);
    EXPECT_LE(p.top + p.height, c.h);
    if (p.width >= SCREENWIDTH) {
      EXPECT_EQ(p.width % SCREENWIDTH, 0);
      EXPECT_EQ(p.width / SCREENWIDTH, p.height / SCREENHEIGHT);
    }
    EXPECT_EQ(p.left, (c.w - p.width) / 2);
    EXPECT_EQ(p.top, (c.h - p.height) / 2);
    EXPECT_LE(std::abs(p.width * SCREENHEIGHT - p.height * SCREENWIDTH), SCREENWIDTH) << "aspect kept";
  }
}

TEST(ArgbPalette, EachEntryWidenedByTheRuleOfThePng) {
  screensnapshot s;
  for (int k = 0; k < 256; ++k)
    s.palette[k] = {static_cast<std::uint8_t>(k % 64), static_cast<std::uint8_t>(k / 4),
                    static_cast<std::uint8_t>(63 - k % 64)};
  std::uint32_t out[256];
  argbpalette(s, out);
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(out[k] >> 24, 0xffu) << k;
    EXPECT_EQ((out[k] >> 16) & 0xff, expandcomponent(s.palette[k].red)) << k;
    EXPECT_EQ((out[k] >> 8) & 0xff, expandcomponent(s.palette[k].green)) << k;
    EXPECT_EQ(out[k] & 0xff, expandcomponent(s.palette[k].blue)) << k;
  }
}

// Below factor 1 the picture is averaged down: nothing one pixel wide drops
// out, and the average brightness stays.
TEST(BoxDownscale, ThinFeaturesStayVisibleAndBrightnessIsKept) {
  struct scalecase {
    int w, h;
  } cases[] = {{512, 384}, {800, 600}, {333, 250}, {1023, 767}, {100, 75}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // Black with one white row (a palette bar line) and one white column.
    std::vector<std::uint32_t> screen(std::size_t{SCREENWIDTH} * SCREENHEIGHT, 0xff000000u);
    for (int x = 0; x < SCREENWIDTH; ++x) screen[std::size_t{SCREENWIDTH} * 301 + x] = 0xffffffffu;
    for (int y = 0; y < SCREENHEIGHT; ++y) screen[std::size_t{SCREENWIDTH} * y + 975] = 0xffffffffu;
    const auto out = boxdownscale(screen, SCREENWIDTH, SCREENHEIGHT, c.w, c.h);
    ASSERT_EQ(out.size(), std::size_t(c.w) * c.h);
    const int row = 301 * c.h / SCREENHEIGHT, column = 975 * c.w / SCREENWIDTH;
    for (int x = 0; x < c.w; ++x) EXPECT_GT(out[std::size_t(row) * c.w + x] & 0xff, 0u) << "row, x " << x;
    for (int y = 0; y < c.h; ++y) EXPECT_GT(out[std::size_t(y) * c.w + column] & 0xff, 0u) << "column, y " << y;
    double before = 0, after = 0;
    for (const std::uint32_t p : screen) before += p & 0xff;
    for (const std::uint32_t p : out) after += p & 0xff;
    EXPECT_NEAR(after / out.size(), before / screen.size(), 0.5);
    for (const std::uint32_t p : out) ASSERT_EQ(p >> 24, 0xffu);
  }
  // Halving averages each 2 x 2 block exactly, channel by channel.
  std::vector<std::uint32_t> quad = {0xff000000u, 0xff0a1428u, 0xff142850u, 0xff1e3c78u};
  EXPECT_EQ(boxdownscale(quad, 2, 2, 1, 1), std::vector<std::uint32_t>{0xff0f1e3cu});
}

}  // namespace
}  // namespace zoomqt
