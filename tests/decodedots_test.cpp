// A run whose histogram dots land in the frame areas, decoded back: the
// dots are replayed, so every frame comes back pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>

#include "decoding/decoder.h"
#include "testkit/codedrun.h"
#include "testkit/sameframes.h"
#include "testkit/syntheticruns.h"

namespace zoomqt {
namespace {

using testkit::expectsameframes;

// Frames in which a histogram dot stayed: the frame at its end is not the
// frame that was drawn into the pane before the residual pass.
int frameswithkeptdots(const codedrun& run, std::uint8_t (*rendered)(int, int, int)) {
  int frames = 0;
  for (int k = 1; k < FRAMECOUNT; ++k) {
    bool kept = false;
    for (int y = 0; y < FRAMESIZE && !kept; ++y)
      for (int x = 0; x < FRAMESIZE && !kept; ++x) kept = framepixel(run.frames[k], x, y) != rendered(k, x, y);
    frames += kept;
  }
  return frames;
}

TEST(DecodeRoundTrip, DotsLandingInFrameAreasAreReplayed) {
  const codedrun run = shiftingrun();
  const decodedrun decoded = decoderun(run.files());
  expectsameframes(run, decoded);
  // The run is only a test of the dots if dots really stayed in frames and
  // changed what the residual passes read.
  EXPECT_GT(frameswithkeptdots(run, shiftingpixel), 0);
  std::uint32_t dots = 0;
  for (std::uint32_t d : decoded.framedots) dots += d;
  EXPECT_GT(dots, 0u);
  EXPECT_EQ(decoded.framedots, framedotsfromcounts(run)) << "the dots the coder's histogram drew there";
}

}  // namespace
}  // namespace zoomqt
