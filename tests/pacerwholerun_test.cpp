// The pacer over the whole run, on a clock of the test's own: the frames
// end evenly over the time asked for, in small steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "testkit/pacedrun.h"

namespace zoomqt {
namespace {

using testkit::pacedrun;

TEST(Pacer, SpreadsAWholeRunEvenlyOverItsFrames) {
  const double seconds = 30;
  const pacedrun r(seconds, FRAMECOUNT);
  const auto ends = r.frameends();
  ASSERT_EQ(ends.size(), std::size_t{FRAMECOUNT});
  EXPECT_NEAR(ends.back(), seconds, PACESTEP);
  for (int k = 0; k < FRAMECOUNT; ++k)
    EXPECT_NEAR(ends[k], seconds * (k + 1) / FRAMECOUNT, 1e-9) << "frame " << k;
  // The clock never goes back and never jumps past a step, the heaviest
  // point's share of the lightest frame (frame 0): the screen builds up in
  // small moves.
  double heaviest = 0;
  for (const testkit::told& t : r.points) heaviest = std::max(heaviest, paceweight(t.where));
  const double step = seconds / FRAMECOUNT * heaviest / frameweight(0);
  for (std::size_t i = 1; i < r.points.size(); ++i) {
    EXPECT_GE(r.points[i].at, r.points[i - 1].at);
    ASSERT_LE(r.points[i].at - r.points[i - 1].at, step + 1e-9) << i;
  }
}

}  // namespace
}  // namespace zoomqt
