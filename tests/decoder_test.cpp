// Round trips: the coder's runs decoded back, frame by frame, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdio>

#include "decoding/decoder.h"
#include "testkit/codedrun.h"
#include "testkit/sameframes.h"
#include "testkit/syntheticruns.h"

namespace zoomqt {
namespace {

using testkit::expectsameframes;

TEST(DecodeRoundTrip, SparseRunGivesEveryFrameBack) {
  const codedrun run = sparserun();
  const decodedrun decoded = decoderun(run.files());
  expectsameframes(run, decoded);
  for (int k = 0; k < FRAMECOUNT; ++k)
    for (int y = 0; y < FRAMESIZE; ++y)
      for (int x = 0; x < FRAMESIZE; ++x) ASSERT_EQ(framepixel(decoded.frames[k], x, y), sparsepixel(k, x, y));
}

TEST(DecodeRoundTrip, FiguresAgreeWithTheFiles) {
  const codedrun run = shiftingrun();
  const decodedrun decoded = decoderun(run.files());
  ASSERT_FALSE(decoded.problem);
  std::size_t total = 0;
  for (int k = 1; k < FRAMECOUNT; ++k) {
    const framefigures& f = decoded.figures[k];
    EXPECT_EQ(f.offset, total);
    EXPECT_EQ(f.codedbytes & 0xFFFF, sizeentry(run.sizes, k - 1));
    total += f.codedbytes;
    EXPECT_LE(f.nonzero, static_cast<std::uint32_t>(FRAMEPIXELS));
    EXPECT_GT(f.nonzero, 0u);
  }
  EXPECT_EQ(total, run.stream.size());
}

// The dots in frame areas that the decoder replays are the ones the coder's
// histogram says its residual passes drew there.
TEST(DecodeRoundTrip, WholeZoomGivesEveryFrameBack) {
  const codedrun run = runzoom();
  const decodedrun decoded = decoderun(run.files());
  expectsameframes(run, decoded);
  std::printf("frames of the zoom with histogram dots in frame areas (frame:dots):");
  int frames = 0;
  for (int k = 0; k < FRAMECOUNT; ++k)
    if (decoded.framedots[k] != 0) std::printf(" %d:%u", k, decoded.framedots[k]), ++frames;
  std::printf("%s\n", frames == 0 ? " none" : "");
  EXPECT_EQ(decoded.framedots, framedotsfromcounts(run));
}

}  // namespace
}  // namespace zoomqt
