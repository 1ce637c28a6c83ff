// The residual pass and its histogram drawn on the screen.
#include <gtest/gtest.h>

#include "app/setupscreen.h"
#include "coding/residual.h"
#include "display/pane.h"
#include "testkit/panefixture.h"

namespace zoomqt {
namespace {

// Current and prediction panes both start filled with 7, so every residual is 0 apart from pixels
// a test changes or a dot overwrites. A test can therefore tie each count and dot to the pixel it
// set.
class Residual : public testkit::panefixture {
 protected:
  void SetUp() override {
    panefixture::SetUp();
    for (int x = 0; x < FRAMESIZE; ++x)
      for (int y = 0; y < FRAMESIZE; ++y) {
        put(x, y, 7, CURRENTPANE);
        put(x, y, 7, PREDICTIONPANE);
        put(x, y, 123, RESIDUALPANE);  // stale: every pixel must be rewritten
      }
  }
  void run() { residualpane(state, g, CURRENTPANE, PREDICTIONPANE, RESIDUALPANE); }
  residualstate state;
};

// Residuals are differences modulo 256: 3 - 5 gives 254 and 0 - 255 gives 1. The dot's row is 65
// plus the residual, so 254 lands on row 319.
TEST_F(Residual, DifferencesAndTheirDots) {
  const struct {
    std::uint8_t actual, predicted, residual;
    int row;
  } cases[] = {{5, 3, 2, 67}, {3, 5, 254, 319}, {0, 255, 1, 66}};
  for (const auto& c : cases) {
    SetUp();
    state = residualstate{};
    put(60, 70, c.actual, CURRENTPANE);
    put(60, 70, c.predicted, PREDICTIONPANE);
    run();
    EXPECT_EQ(at(60, 70, RESIDUALPANE), c.residual);
    EXPECT_EQ(state.histogram[c.residual], 1);
    EXPECT_EQ(getpixel(g, 960, static_cast<std::int16_t>(c.row)), HISTOGRAMCOLOUR);
    EXPECT_EQ(at(60, 70, CURRENTPANE), c.actual);
  }
}

TEST_F(Residual, EqualPixelsLeaveEverythingAlone) {
  const std::vector<std::uint8_t> before(g.pixels, g.pixels + SCREENWIDTH * SCREENHEIGHT);
  run();
  for (int x = 0; x < FRAMESIZE; ++x)
    for (int y = 0; y < FRAMESIZE; ++y) ASSERT_EQ(at(x, y, RESIDUALPANE), 0);
  for (auto count : state.histogram) EXPECT_EQ(count, 0);
  for (int y = 0; y < SCREENHEIGHT; ++y)
    for (int x = 0; x < SCREENWIDTH; ++x) {
      // The residual pane is the one region the pass may rewrite here, because a residual of 0 is
      // neither counted nor given a dot.
      const bool residualframe = x < FRAMESIZE && y >= 350 && y < 350 + FRAMESIZE;
      if (!residualframe) {
        ASSERT_EQ(g.pixels[y * SCREENWIDTH + x], before[y * SCREENWIDTH + x]) << x << "," << y;
      }
    }
}

// The expected values fit x = 960 - count / 20 in integer division and y = 65 + residual: 19219 /
// 20 is 960, giving 0, and 65535 / 20 is 3276, giving -2316. The position is not clipped, so
// callers must expect a negative x.
TEST(Histogram, DotPositions) {
  const struct {
    std::uint16_t count;
    int x;
  } cases[] = {{1, 960}, {19, 960}, {20, 959}, {19219, 0}, {19220, -1}, {65535, -2316}};
  for (const auto& c : cases) EXPECT_EQ(histogramx(c.count), c.x) << "count " << c.count;
  EXPECT_EQ(histogramy(1), 66);
  EXPECT_EQ(histogramy(255), 320);
}

// Residual 2's counter goes from 65535 to 0, and its dot is placed from the wrapped count, at x =
// 960. Residual 3 reaches 19220, where x is -1, so its row 68 must stay unchanged.
TEST_F(Residual, CountersWrapAndDotsOffTheScreenAreDropped) {
  state.histogram[2] = 65535;
  state.histogram[3] = 19219;
  put(0, 0, 9, CURRENTPANE);   // residual 2
  put(0, 1, 10, CURRENTPANE);  // residual 3
  const std::vector<std::uint8_t> row68(g.pixels + 68 * SCREENWIDTH, g.pixels + 69 * SCREENWIDTH);
  run();
  EXPECT_EQ(state.histogram[2], 0);
  EXPECT_EQ(getpixel(g, 960, 67), HISTOGRAMCOLOUR);
  EXPECT_EQ(state.histogram[3], 19220);
  EXPECT_TRUE(std::equal(row68.begin(), row68.end(), g.pixels + 68 * SCREENWIDTH));
}

TEST_F(Residual, ADotOnTheCurrentPixelIsWrittenBack) {
  // Pixel (0, 0) of the current pane is screen (0, 100): the dot of
  // residual 35 at count 19,201 lands exactly there.
  state.histogram[35] = 19200;
  put(0, 0, 7 + 35, CURRENTPANE);
  run();
  EXPECT_EQ(at(0, 0, CURRENTPANE), 42);
  EXPECT_EQ(at(0, 0, RESIDUALPANE), 35);
}

TEST_F(Residual, ADotAheadOfThePassChangesWhatItReads) {
  // The dot of 35 at count 1,380 lands on pane point (191, 0) of the prediction.
  state.histogram[35] = 1379;
  // 1380 / 20 is 69, so the dot is at x = 891, y = 100. The pass reaches (191, 0) after (0, 0) and
  // subtracts the dot's colour there instead of 7.
  put(0, 0, 7 + 35, CURRENTPANE);
  run();
  EXPECT_EQ(at(191, 0, PREDICTIONPANE), HISTOGRAMCOLOUR);
  EXPECT_EQ(at(191, 0, RESIDUALPANE), static_cast<std::uint8_t>(7 - HISTOGRAMCOLOUR));
  EXPECT_EQ(at(191, 0, CURRENTPANE), 7);
}

}  // namespace
}  // namespace zoomqt
