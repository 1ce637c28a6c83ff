// The parallel renderer's interior skip mask against interiorskip, at every
// pixel of scattered predictions and beyond the frame, and the ahead
// round's guess of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "app/setupscreen.h"
#include "display/pane.h"
#include "render/escapetime.h"
#include "render/interiorskipmask.h"

namespace zoomqt {
namespace {


// Fills the prediction pane's whole area: each point non-zero with chance
// one in `sparse`.
void scatterprediction(graphics& g, std::mt19937& random, int sparse) {
  for (std::int16_t x = 0; x < PANEWIDTH; ++x)
    for (std::int16_t y = 0; y < PANEHEIGHT; ++y)
      putpanepixel(g, x, y, static_cast<std::uint8_t>(random() % sparse == 0 ? 1 + random() % 255 : 0), PREDICTIONPANE);
}

TEST(InteriorSkipMask, AgreesWithInteriorSkipAtEveryPixel) {
  graphics g;
  setupscreen(g);
  std::mt19937 random(7);
  std::vector<std::uint8_t> mask(FRAMEPIXELS);
  for (const int sparse : {1, 20, 200, 2000, 100000}) {
    scatterprediction(g, random, sparse);
    interiorskipmask(g, mask.data());
    int skipped = 0;
    for (std::int16_t x = 0; x < FRAMESIZE; ++x)
      for (std::int16_t y = 0; y < FRAMESIZE; ++y) {
        ASSERT_EQ(mask[pixelindex(x, y)] != 0, interiorskip(g, x, y)) << "sparse " << sparse << " at " << x << "," << y;
        skipped += mask[pixelindex(x, y)];
      }
    if (sparse == 1) {
      EXPECT_EQ(skipped, 0);
    }
    if (sparse == 100000) {
      EXPECT_GT(skipped, FRAMEPIXELS / 2);
    }
  }
}

TEST(InteriorSkipMask, SeesColumnsAndRowsBeyondTheFrame) {
  graphics g;
  setupscreen(g);
  std::vector<std::uint8_t> mask(FRAMEPIXELS);
  for (std::int16_t x = 0; x < PANEWIDTH; ++x)
    for (std::int16_t y = 0; y < PANEHEIGHT; ++y) putpanepixel(g, x, y, 0, PREDICTIONPANE);
  putpanepixel(g, 193, 100, 9, PREDICTIONPANE);
  putpanepixel(g, 100, 192, 9, PREDICTIONPANE);
  putpanepixel(g, 194, 50, 9, PREDICTIONPANE);  // out of every window
  interiorskipmask(g, mask.data());
  EXPECT_FALSE(mask[pixelindex(191, 100)]);
  EXPECT_TRUE(mask[pixelindex(190, 100)]);
  EXPECT_FALSE(mask[pixelindex(100, 190)]);
  EXPECT_TRUE(mask[pixelindex(100, 189)]);
  EXPECT_TRUE(mask[pixelindex(191, 50)]);
}


// The ahead round's guess is the mask of the prediction zoompane would draw
// from the current frame as it stands, the rest of the prediction pane's
// area (pane x or y 192 and 193) taken as it is.
TEST(InteriorSkipMask, TheGuessIsTheMaskAfterZoompane) {
  graphics g;
  setupscreen(g);
  std::mt19937 random(11);
  std::vector<std::uint8_t> guess(FRAMEPIXELS), after(FRAMEPIXELS);
  for (const int sparse : {1, 30, 300, 3000, 100000}) {
    scatterprediction(g, random, sparse);
    for (std::int16_t x = 0; x < FRAMESIZE; ++x)
      for (std::int16_t y = 0; y < FRAMESIZE; ++y)
        putpanepixel(g, x, y, static_cast<std::uint8_t>(random() % sparse == 0 ? 1 + random() % 255 : 0), CURRENTPANE);
    speculativeskipmask(g, guess.data());
    zoompane(g, CURRENTPANE, PREDICTIONPANE);
    interiorskipmask(g, after.data());
    ASSERT_EQ(guess, after) << "sparse " << sparse;
  }
}

}  // namespace
}  // namespace zoomqt
