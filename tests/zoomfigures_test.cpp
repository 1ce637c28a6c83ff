// The zoom's figures of zoomqt-decode --stats and --json, from a run of the
// model by the fast renderer: the frames' views; the cap at each frame's
// end, the iterations and the points given up or skipped as the literal
// program has them, through the frames it can afford; and the points given
// up or skipped against the rendered frames' black pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "app/frameends.h"
#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "decode/zoomfigures.h"
#include "display/pane.h"
#include "testkit/literalcounts.h"
#include "testkit/memoryfilesystem.h"
#include "testkit/renderedscreens.h"

namespace zoomqt {
namespace {

// The cheap frames: the literal renderer is slow further in.
constexpr int LITERALFRAMES = 14;

// Each frame looks at the centre at half the width of the one before.
void checkviews(const std::vector<zoomframefigures>& figures) {
  ASSERT_EQ(figures.size(), static_cast<std::size_t>(FRAMECOUNT));
  for (int k = 0; k < FRAMECOUNT; ++k) {
    const zoomframefigures& f = figures[k];
    SCOPED_TRACE(f.number);
    EXPECT_EQ(f.number, k + 1);
    EXPECT_EQ(f.centrereal, CENTREREAL);
    EXPECT_EQ(f.centreimaginary, CENTREIMAGINARY);
    EXPECT_EQ(f.width, std::ldexp(5.0, -k));
    EXPECT_GT(f.iterations, 0u);
    if (k > 0) {
      EXPECT_GE(f.itercap, figures[k - 1].itercap);
    }
    // The interior skip starts with the third frame (index 2).
    if (k < 2) {
      EXPECT_EQ(f.skipped, 0);
    }
    EXPECT_LE(f.skipped + f.givenup, FRAMEPIXELS);
  }
  EXPECT_GT(figures[2].skipped, 0);
}

// A frame of the literal program: the state its render leaves, and what
// escapecount's loop spends on it.
struct literalframe {
  renderstate end;
  testkit::literalcounts counts;
};

// The literal program's first frames: a run of zoomqt-reference's renderer,
// with the screen and the state kept at every frame's end (what the next
// frame's render starts from: only the label is drawn in between, far from
// the prediction pane the skip reads), and then each frame's render counted
// by the literal loop from its start. The count must leave the cap where
// the run's render did.
std::vector<literalframe> literalframes() {
  testkit::memoryfilesystem files;
  zoomrun run;
  run.form = renderform::reference;
  run.coding.files = &files;
  setupscreen(run.screen);
  struct framestart {
    std::vector<std::uint8_t> screen;
    renderstate state;
  };
  std::vector<framestart> starts;
  std::vector<renderstate> ends;
  const auto keep = [&] {
    starts.push_back({{run.screen.pixels, run.screen.pixels + SCREENWIDTH * SCREENHEIGHT}, run.render});
  };
  keep();
  {
    const frameends watch(run.screen, [&](int) {
      ends.push_back(run.render);
      keep();
    });
    EXPECT_EQ(zoomsequence(run, LITERALFRAMES), 0);
  }
  std::vector<literalframe> frames;
  graphics g;
  setupscreen(g);
  double radius = STARTRADIUS;
  for (std::size_t k = 0; k < ends.size(); ++k) {
    testkit::showscreen(g, starts[k].screen);
    renderstate state = starts[k].state;
    frames.push_back({ends[k], testkit::countframe(state, g, CENTREREAL, CENTREIMAGINARY, radius)});
    EXPECT_EQ(state.itercap, ends[k].itercap) << "frame " << k + 1;
    EXPECT_EQ(state.maxescape, ends[k].maxescape) << "frame " << k + 1;
    radius /= 2.0;
  }
  return frames;
}

// The cap at each frame's end, the iterations, the points given up and
// those skipped are the literal program's.
void checkliteral(const std::vector<zoomframefigures>& figures, const std::vector<literalframe>& literal) {
  ASSERT_EQ(literal.size(), static_cast<std::size_t>(LITERALFRAMES));
  for (int k = 0; k < LITERALFRAMES; ++k) {
    const zoomframefigures& f = figures[k];
    const literalframe& l = literal[k];
    SCOPED_TRACE(f.number);
    EXPECT_EQ(f.itercap, l.end.itercap);
    EXPECT_EQ(f.maxescape, l.end.maxescape);
    EXPECT_EQ(f.iterations, static_cast<std::uint64_t>(l.counts.iterations));
    EXPECT_EQ(f.givenup, l.counts.givenup);
    EXPECT_EQ(f.skipped, l.counts.skipped);
  }
}

// A point given up or skipped is drawn black by the render; a black pixel
// is one of these, or a point that escaped at a multiple of 256 (which the
// literal program's frames count).
void checkblack(const std::vector<zoomframefigures>& figures, const std::vector<literalframe>& literal) {
  const std::vector<testkit::renderedscreen> screens = testkit::renderedscreens();
  ASSERT_EQ(screens.size(), figures.size());
  graphics g;
  setupscreen(g);
  for (int k = 0; k < FRAMECOUNT; ++k) {
    testkit::showscreen(g, screens[k].pixels);
    int black = 0;
    for (std::int16_t x = 0; x < FRAMESIZE; ++x)
      for (std::int16_t y = 0; y < FRAMESIZE; ++y) black += getpanepixel(g, x, y, CURRENTPANE) == 0;
    const zoomframefigures& f = figures[k];
    if (static_cast<std::size_t>(k) < literal.size())
      EXPECT_EQ(black, f.givenup + f.skipped + literal[k].counts.blackescapes) << "frame " << f.number;
    else
      EXPECT_GE(black, f.givenup + f.skipped) << "frame " << f.number;
  }
}

// One run of the figures for all the checks: it takes seconds.
TEST(ZoomFigures, AreTheViewsCapsCountsAndBlackPointsOfTheModel) {
  const std::vector<zoomframefigures> figures = runzoomfigures();
  {
    SCOPED_TRACE("the views");
    checkviews(figures);
  }
  ASSERT_EQ(figures.size(), static_cast<std::size_t>(FRAMECOUNT));
  const std::vector<literalframe> literal = literalframes();
  {
    SCOPED_TRACE("the literal program's caps and counts");
    checkliteral(figures, literal);
  }
  {
    SCOPED_TRACE("the black points");
    checkblack(figures, literal);
  }
}

}  // namespace
}  // namespace zoomqt
