// The window's picture rules that need no display: where the screen goes
// and the colours it is shown in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display/rgb8.h"
#include "view/argbpalette.h"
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

}  // namespace
}  // namespace zoomqt
