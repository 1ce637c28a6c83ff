// The direct passes after the render against their literal forms on the
// real zoom's 44 frames, watched and unwatched: the same screen at every
// progress point, the same counts, writer state and file bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/passsides.h"
#include "testkit/renderedscreens.h"

namespace zoomqt {
namespace {

using namespace testkit::passes;

TEST(FastPasses, TheRealZoomsFramesGiveTheLiteralScreensCountsAndBytes) {
  const std::vector<testkit::renderedscreen> screens = testkit::renderedscreens();
  ASSERT_EQ(screens.size(), static_cast<std::size_t>(FRAMECOUNT));
  for (const bool watching : {true, false}) {
    for (const testkit::renderedscreen& s : screens) {
      SCOPED_TRACE("frame " + std::to_string(s.frame) + (watching ? ", watched" : ""));
      side literal(watching), fast(watching);
      for (side* one : {&literal, &fast}) {
        testkit::showscreen(one->g, s.pixels);
        one->coding.residual = s.residual;
        one->coding.writer = s.writer;
      }
      if (s.frame == 0) {
        keyframeliteral(literal);
        keyframefast(fast);
      } else {
        repairliteral(literal);
        repairfast(fast);
        codeliteral(literal);
        codefast(fast);
      }
      copyandzoomliteral(literal);
      copyandzoomfast(fast);
      expectsame(literal, fast);
    }
  }
}

}  // namespace
}  // namespace zoomqt
