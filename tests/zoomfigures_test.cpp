// The zoom's figures of zoomqt-decode --stats and --json, from a run of the
// model: the frames' views, the cap at each frame's end as the literal
// program leaves it, and the points given up or skipped against the
// rendered frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/frameends.h"
#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "decode/zoomfigures.h"
#include "display/pane.h"
#include "testkit/memoryfilesystem.h"
#include "testkit/renderedscreens.h"

namespace zoomqt {
namespace {

// Each frame looks at the centre at half the width of the one before.
void checkviews(const std::vector<zoomframefigures>* figures) {
  ASSERT_EQ(figures->size(), static_cast<std::size_t>(FRAMECOUNT));
  for (int k = 0; k < FRAMECOUNT; ++k) {
    const zoomframefigures& f = (*figures)[k];
    SCOPED_TRACE(f.number);
    EXPECT_EQ(f.number, k + 1);
    EXPECT_EQ(f.centrereal, CENTREREAL);
    EXPECT_EQ(f.centreimaginary, CENTREIMAGINARY);
    EXPECT_EQ(f.width, std::ldexp(5.0, -k));
    EXPECT_GT(f.iterations, 0u);
    if (k > 0) {
      EXPECT_GE(f.itercap, (*figures)[k - 1].itercap);
    }
    // The interior skip starts with the third frame (index 2).
    if (k < 2) {
      EXPECT_EQ(f.skipped, 0);
    }
    EXPECT_LE(f.skipped + f.givenup, FRAMEPIXELS);
  }
  EXPECT_GT((*figures)[2].skipped, 0);
}

// The cap at each frame's end is the literal program's: a run of
// zoomqt-reference's renderer through its first frames, kept frame by frame.
void checkcaps(const std::vector<zoomframefigures>* figures) {
  constexpr int FRAMES = 14;  // the cheap ones: the literal renderer is slow further in
  testkit::memoryfilesystem files;
  zoomrun run;
  run.form = renderform::reference;
  run.coding.files = &files;
  setupscreen(run.screen);
  std::vector<renderstate> ends;
  {
    const frameends watch(run.screen, [&](int) { ends.push_back(run.render); });
    ASSERT_EQ(zoomsequence(run, FRAMES), 0);
  }
  ASSERT_EQ(ends.size(), static_cast<std::size_t>(FRAMES));
  for (int k = 0; k < FRAMES; ++k) {
    EXPECT_EQ((*figures)[k].itercap, ends[k].itercap) << "frame " << k + 1;
    EXPECT_EQ((*figures)[k].maxescape, ends[k].maxescape) << "frame " << k + 1;
  }
}

// A point given up or skipped is drawn black by the render; a black pixel
// is one of these, or a point that escaped after a multiple of 256.
void checkblack(const std::vector<zoomframefigures>* figures) {
  const std::vector<testkit::renderedscreen> screens = testkit::renderedscreens();
  ASSERT_EQ(screens.size(), figures->size());
  graphics g;
  setupscreen(g);
  for (int k = 0; k < FRAMECOUNT; ++k) {
    testkit::showscreen(g, screens[k].pixels);
    int black = 0;
    for (std::int16_t x = 0; x < FRAMESIZE; ++x)
      for (std::int16_t y = 0; y < FRAMESIZE; ++y) black += getpanepixel(g, x, y, CURRENTPANE) == 0;
    const zoomframefigures& f = (*figures)[k];
    EXPECT_GE(black, f.givenup + f.skipped) << "frame " << f.number;
  }
}

// One run of the figures for all three checks: it takes seconds.
TEST(ZoomFigures, AreTheViewsCapsAndBlackPointsOfTheModel) {
  const std::vector<zoomframefigures> figures = runzoomfigures();
  {
    SCOPED_TRACE("the views");
    checkviews(&figures);
  }
  {
    SCOPED_TRACE("the caps");
    checkcaps(&figures);
  }
  {
    SCOPED_TRACE("the black points");
    checkblack(&figures);
  }
}

}  // namespace
}  // namespace zoomqt
