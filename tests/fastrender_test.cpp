// The parallel renderer against the literal one: the interior skip mask
// against interiorskip, and whole frames, state and marker points included,
// against renderframe over the first frames of the zoom.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "app/setupscreen.h"
#include "openscreen.h"
#include "app/zoomsequence.h"
#include "display/pane.h"
#include "render/escapetime.h"
#include "render/fastrender.h"
#include "render/repair.h"

namespace zoomqt {
namespace {

using testkit::openscreen;

// Fills the prediction pane's whole area: each point non-zero with chance
// one in `sparse`.
void scatterprediction(graphics& g, std::mt19937& random, int sparse) {
  for (std::int16_t x = 0; x < PANEWIDTH; ++x)
    for (std::int16_t y = 0; y < PANEHEIGHT; ++y)
      putpanepixel(g, x, y, static_cast<std::uint8_t>(random() % sparse == 0 ? 1 + random() % 255 : 0), PREDICTIONPANE);
}

TEST(InteriorSkipMask, AgreesWithInteriorSkipAtEveryPixel) {
  graphics g = openscreen();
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
  graphics g = openscreen();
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

// Runs' screens and states side by side through the frame loop's render,
// repair, copy and zoom: the literal renderer, and the fast one with the
// kernel this processor runs and with the portable kernel.
TEST(FastRenderer, FramesStateAndMarkersEqualTheLiteralRenderer) {
  graphics literal = openscreen();
  renderstate literalstate;
  struct fastcase {
    explicit fastcase(const char* n) : name(n) {}
    const char* name;
    graphics screen = openscreen();
    renderstate state;
    fastrender work;
  };
  fastcase best("best kernel"), portable("portable kernel");
  portable.work.kernel = advanceorbits;
  double radius = STARTRADIUS;
  for (int k = 0; k < 14; ++k) {
    renderframe(literalstate, literal, CENTREREAL, CENTREIMAGINARY, radius, CURRENTPANE);
    for (fastcase* f : {&best, &portable})
      renderframefast(f->state, f->screen, f->work, CENTREREAL, CENTREIMAGINARY, radius, CURRENTPANE);
    for (graphics* g : {&literal, &best.screen, &portable.screen}) {
      if (k >= 1) repairframe(*g);
      copypane(*g, CURRENTPANE, PREVIOUSPANE);
      zoompane(*g, CURRENTPANE, PREDICTIONPANE);
    }
    if (k >= 1) literalstate.skipinterior = best.state.skipinterior = portable.state.skipinterior = 1;
    radius /= 2.0;
    const std::vector<std::uint8_t> a(literal.pixels, literal.pixels + SCREENWIDTH * SCREENHEIGHT);
    for (fastcase* f : {&best, &portable}) {
      SCOPED_TRACE(f->name);
      ASSERT_EQ(f->state.itercap, literalstate.itercap) << "frame " << k;
      ASSERT_EQ(f->state.maxescape, literalstate.maxescape) << "frame " << k;
      const std::vector<std::uint8_t> b(f->screen.pixels, f->screen.pixels + SCREENWIDTH * SCREENHEIGHT);
      ASSERT_EQ(a, b) << "screens differ after frame " << k;
    }
  }
  EXPECT_GT(literalstate.itercap, 1000);
  // Frame 0 starts at cap 20 and outruns the first bound at once.
  EXPECT_GT(best.work.extensions, 0);
}

}  // namespace
}  // namespace zoomqt
