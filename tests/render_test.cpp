// The escape-time count, the adaptive cap, the interior skip and the repair;
// a whole rendered frame is in renderedframe_test.cpp.
#include <gtest/gtest.h>

#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "display/pane.h"
#include "render/escapetime.h"
#include "render/numeric.h"
#include "render/repair.h"
#include "testkit/panefixture.h"

namespace zoomqt {
namespace {

class Escape : public ::testing::Test {
 protected:
  void SetUp() override { setupscreen(g); }
  std::uint8_t marker(int n) const { return getpixel(g, MARKERCOLUMN, static_cast<std::int16_t>(n)); }
  graphics g;
  renderstate state;
};

TEST_F(Escape, FirstPixelOfTheRun) {
  const double re = todouble(extended(CENTREREAL) - 2.5), im = todouble(extended(CENTREIMAGINARY) - 2.5);
  EXPECT_EQ(escapecount(state, g, re, im), 1);
  EXPECT_EQ(state.itercap, 41);
  EXPECT_EQ(state.maxescape, 1);
  EXPECT_EQ(marker(1), MARKERCOLOUR);
  const double step = todouble(extended(2.0) * 2.5 / extended(192.0));
  EXPECT_EQ(escapecount(state, g, todouble(extended(step) + re), im), 1);
  EXPECT_EQ(state.itercap, 41);
  EXPECT_EQ(state.maxescape, 1);
}

TEST_F(Escape, TenExactlyIsNotEscaped) {
  EXPECT_EQ(escapecount(state, g, 3.0, 1.0), 2);  // |z|^2 is exactly 10 after one step
  EXPECT_EQ(state.itercap, 42);
  EXPECT_EQ(state.maxescape, 2);
  EXPECT_EQ(marker(2), MARKERCOLOUR);
  EXPECT_EQ(marker(1), 0);
}

TEST_F(Escape, TheOriginIsGivenUpAndChangesNothing) {
  const std::vector<std::uint8_t> before(g.pixels, g.pixels + SCREENWIDTH * SCREENHEIGHT);
  EXPECT_EQ(escapecount(state, g, 0.0, 0.0), 0);
  EXPECT_EQ(state.itercap, 20);
  EXPECT_EQ(state.maxescape, 0);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), g.pixels));
}

// The centre escapes at 447: the cap decides whether it counts.
TEST_F(Escape, ACountJustUnderTheCapEscapes) {
  const struct {
    std::int16_t cap, maxescape;
    std::uint8_t result;
    std::int16_t capafter;
  } cases[] = {
      {448, 300, 447 % 256, 487},  // K - 1 escapes, lifts the cap to K + 39
      {447, 300, 0, 447},          // reaching the cap is giving up
      {448, 447, 447 % 256, 448},  // not a new maximum
  };
  for (const auto& c : cases) {
    state.itercap = c.cap;
    state.maxescape = c.maxescape;
    EXPECT_EQ(escapecount(state, g, CENTREREAL, CENTREIMAGINARY), c.result) << "cap " << c.cap;
    EXPECT_EQ(state.itercap, c.capafter) << "cap " << c.cap;
  }
}

TEST_F(Escape, ANewMaximumOf256IsBlackAndStillRaises) {
  // Near -0.75 + i t the count grows like pi / t: look for a count of 256,
  // seen as a raise of the maximum from 255 to exactly 256.
  double im = 0.0120;
  for (; im < 0.0130; im += 1e-7) {
    state.itercap = 2000;
    state.maxescape = 255;
    escapecount(state, g, -0.75, im);
    if (state.maxescape == 256) break;
  }
  ASSERT_LT(im, 0.0130);
  setupscreen(g);  // a clean screen for the markers
  state = renderstate{};
  state.itercap = 300;
  state.maxescape = 100;
  EXPECT_EQ(escapecount(state, g, -0.75, im), 0);
  EXPECT_EQ(state.maxescape, 256);
  EXPECT_EQ(state.itercap, 296);
  EXPECT_EQ(marker(256), MARKERCOLOUR);
  EXPECT_EQ(getpanepixel(g, 275, 156, PREDICTIONPANE), MARKERCOLOUR);  // markers are seen by pane reads
}

TEST_F(Escape, InteriorSkipAtTheCorner) {
  for (int x = 0; x < FRAMESIZE; ++x)
    for (int y = 0; y < FRAMESIZE; ++y)
      putpanepixel(g, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), x < 3 && y < 3 ? 0 : 7,
                   PREDICTIONPANE);
  EXPECT_TRUE(interiorskip(g, 0, 0));
  EXPECT_FALSE(interiorskip(g, 1, 1));
  putpanepixel(g, 2, 2, 1, PREDICTIONPANE);
  EXPECT_FALSE(interiorskip(g, 0, 0));
}

class Repair : public testkit::panefixture {
 protected:
  void SetUp() override {
    panefixture::SetUp();
    for (int x = 0; x < PANEWIDTH; ++x)
      for (int y = 0; y < PANEHEIGHT; ++y) {
        put(x, y, 5, CURRENTPANE);
        put(x, y, 9, PREDICTIONPANE);
      }
  }
};

TEST_F(Repair, FillsOnlyIsolatedBlackPixelsInside) {
  put(10, 10, 0, CURRENTPANE);                                 // isolated: filled from the prediction
  put(20, 20, 0, CURRENTPANE), put(20, 20, 0, PREDICTIONPANE);  // prediction black: stays
  put(30, 30, 0, CURRENTPANE), put(31, 30, 0, CURRENTPANE);     // side by side: neither
  put(40, 40, 0, CURRENTPANE), put(40, 41, 0, CURRENTPANE);     // one above the other: neither
  put(0, 50, 0, CURRENTPANE), put(319, 60, 0, CURRENTPANE);     // the pane's edge is never filled
  put(70, 0, 0, CURRENTPANE), put(80, 239, 0, CURRENTPANE);
  put(250, 200, 0, CURRENTPANE);                               // outside the frame area, inside the pane
  repairframe(g);
  EXPECT_EQ(at(10, 10, CURRENTPANE), 9);
  EXPECT_EQ(at(20, 20, CURRENTPANE), 0);
  EXPECT_EQ(at(30, 30, CURRENTPANE), 0);
  EXPECT_EQ(at(31, 30, CURRENTPANE), 0);
  EXPECT_EQ(at(40, 40, CURRENTPANE), 0);
  EXPECT_EQ(at(40, 41, CURRENTPANE), 0);
  EXPECT_EQ(at(0, 50, CURRENTPANE), 0);
  EXPECT_EQ(at(319, 60, CURRENTPANE), 0);
  EXPECT_EQ(at(70, 0, CURRENTPANE), 0);
  EXPECT_EQ(at(80, 239, CURRENTPANE), 0);
  EXPECT_EQ(at(250, 200, CURRENTPANE), 9);
}

TEST_F(Repair, DiagonalNeighboursDoNotCount) {
  put(100, 100, 0, CURRENTPANE);
  put(101, 101, 0, CURRENTPANE);
  repairframe(g);
  EXPECT_EQ(at(100, 100, CURRENTPANE), 9);
  EXPECT_EQ(at(101, 101, CURRENTPANE), 9);
}

}  // namespace
}  // namespace zoomqt
