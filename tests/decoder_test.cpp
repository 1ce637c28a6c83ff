// Round trips: the coder's runs decoded back, frame by frame, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdio>

#include "testkit/codedrun.h"
#include "coding/decoder.h"
#include "testkit/syntheticruns.h"

namespace zoomqt {
namespace {

void expectsameframes(const codedrun& run, const decodedrun& decoded) {
  ASSERT_FALSE(decoded.problem) << describe(*decoded.problem);
  ASSERT_EQ(run.frames.size(), static_cast<std::size_t>(RUNFRAMES));
  ASSERT_EQ(decoded.frames.size(), run.frames.size());
  for (int k = 0; k < RUNFRAMES; ++k) {
    int differing = 0;
    for (std::size_t i = 0; i < run.frames[k].size(); ++i) differing += run.frames[k][i] != decoded.frames[k][i];
    EXPECT_EQ(differing, 0) << "frame " << k;
  }
}

// Frames in which a histogram dot stayed: the frame at its end is not the
// frame that was drawn into the pane before the residual pass.
int frameswithkeptdots(const codedrun& run, std::uint8_t (*rendered)(int, int, int)) {
  int frames = 0;
  for (int k = 1; k < RUNFRAMES; ++k) {
    bool kept = false;
    for (int y = 0; y < FRAMESIZE && !kept; ++y)
      for (int x = 0; x < FRAMESIZE && !kept; ++x) kept = framepixel(run.frames[k], x, y) != rendered(k, x, y);
    frames += kept;
  }
  return frames;
}

TEST(DecodeRoundTrip, SparseRunGivesEveryFrameBack) {
  const codedrun run = sparserun();
  const decodedrun decoded = decoderun(run.files());
  expectsameframes(run, decoded);
  for (int k = 0; k < RUNFRAMES; ++k)
    for (int y = 0; y < FRAMESIZE; ++y)
      for (int x = 0; x < FRAMESIZE; ++x) ASSERT_EQ(framepixel(decoded.frames[k], x, y), sparsepixel(k, x, y));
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
}

TEST(DecodeRoundTrip, FiguresAgreeWithTheFiles) {
  const codedrun run = shiftingrun();
  const decodedrun decoded = decoderun(run.files());
  ASSERT_FALSE(decoded.problem);
  std::size_t total = 0;
  for (int k = 1; k < RUNFRAMES; ++k) {
    const framefigures& f = decoded.figures[k];
    EXPECT_EQ(f.offset, total);
    EXPECT_EQ(f.codedbytes & 0xFFFF, sizeentry(run.sizes, k - 1));
    total += f.codedbytes;
    EXPECT_LE(f.nonzero, static_cast<std::uint32_t>(FRAMESIZE * FRAMESIZE));
    EXPECT_GT(f.nonzero, 0u);
  }
  EXPECT_EQ(total, run.stream.size());
}

TEST(DecodeRoundTrip, WholeZoomGivesEveryFrameBack) {
  const codedrun run = runzoom();
  const decodedrun decoded = decoderun(run.files());
  expectsameframes(run, decoded);
  std::printf("frames of the zoom with histogram dots in frame areas (frame:dots):");
  int frames = 0;
  for (int k = 0; k < RUNFRAMES; ++k)
    if (decoded.framedots[k] != 0) std::printf(" %d:%u", k, decoded.framedots[k]), ++frames;
  std::printf("%s\n", frames == 0 ? " none" : "");
}

}  // namespace
}  // namespace zoomqt
