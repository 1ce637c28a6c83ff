// A whole frame rendered: its first pixel is the count at the corner of the
// view, and the cap follows the frame's highest count.
#include <gtest/gtest.h>

#include "app/zoomsequence.h"
#include "display/pane.h"
#include "render/escapetime.h"
#include "render/numeric.h"
#include "testkit/panefixture.h"

namespace zoomqt {
namespace {

class Escape : public testkit::panefixture {
 protected:
  renderstate state;
};

TEST_F(Escape, RenderedFrameStartsAtTheCornerOfTheView) {
  const double r = 2.5 / 4;
  renderframe(state, g, CENTREREAL, CENTREIMAGINARY, r, CURRENTPANE);
  renderstate fresh;
  fresh.itercap = 32000;
  fresh.maxescape = 32000;
  const double re = todouble(extended(CENTREREAL) - r), im = todouble(extended(CENTREIMAGINARY) - r);
  EXPECT_EQ(getpanepixel(g, 0, 0, CURRENTPANE), escapecount(fresh, g, re, im));
  EXPECT_NE(getpanepixel(g, 0, 0, CURRENTPANE), 0);
  EXPECT_EQ(state.itercap, state.maxescape + 40);
}

}  // namespace
}  // namespace zoomqt
