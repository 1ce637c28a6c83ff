// A whole run in the library on a screen file: every frame-end screen the
// file keeps is the one an observer of the run's frame ends saw.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/programrun.h"
#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "screenfile/screenreader.h"
#include "app/frameends.h"
#include "testkit/memoryfilesystem.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

// Checks a full run's stored screens twice against copies held in memory: as each frame ends, from
// inside the observer, and again once the run is over. The reader is opened on the prepared screen
// file before the run starts, so it follows a file still being filled. The observer's copies in
// seen, one per frame in order, are the reference for both passes.
struct framescreen {
  std::vector<std::uint8_t> pixels;
  std::array<rgb, 256> palette;
};

// The three-iterator equal takes its length from s.palette, which therefore must not hold more
// than the 256 entries of f.
bool samescreen(const screensnapshot& s, const framescreen& f) {
  return s.pixels == f.pixels && std::equal(s.palette.begin(), s.palette.end(), f.palette.begin(), [](rgb a, rgb b) {
           return a.red == b.red && a.green == b.green && a.blue == b.blue;
         });
}

TEST(FrameEndScreens, AllFortyFourInTheFileAreWhatTheRunsObserverSaw) {
  const testkit::tempdir scratch;
  const std::string dir = scratch.str();
  const std::string path = dir + "/screen";
  testkit::memoryfilesystem files;
  zoomrun run;
  run.coding.files = &files;
  runsettings settings;
  settings.screenfile = path;
  std::string why;
  ASSERT_TRUE(preparescreen(run, settings, &why)) << why;
  screenreader reader;
  ASSERT_TRUE(reader.open(path, &why)) << why;

  std::vector<framescreen> seen;
  int availablewhenseen = 0;  // frames whose slot was in the file as the observer ran
  setupscreen(run.screen);
  const frameends watch(run.screen, [&](int k) {
    const graphics& g = run.screen;
    // Copied, since the run goes on drawing into the same pixels after the callback returns.
    seen.push_back({std::vector<std::uint8_t>(g.pixels, g.pixels + SCREENPIXELCOUNT), {}});
    std::copy_n(g.palette, 256, seen.back().palette.begin());
    screensnapshot now;
    // k counts from zero, so at the end of frame 0 the reader must report 1 finished frame. A miss
    // only leaves the tally short, which the check after the run reports.
    if (reader.finishedframes() == k + 1 && reader.framesnapshot(k, now) && samescreen(now, seen.back()))
      ++availablewhenseen;
  });
  ASSERT_EQ(zoomsequence(run), 0);
  // Fatal, because the loop below indexes seen up to FRAMECOUNT - 1.
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(FRAMECOUNT));
  EXPECT_EQ(availablewhenseen, FRAMECOUNT) << "each frame's screen is in the file when its observer runs";

  EXPECT_EQ(reader.finishedframes(), FRAMECOUNT);
  for (int k = 0; k < FRAMECOUNT; ++k) {
    screensnapshot s;
    ASSERT_TRUE(reader.framesnapshot(k, s)) << "frame " << k;
    EXPECT_TRUE(samescreen(s, seen[k])) << "frame " << k;
  }
  EXPECT_FALSE(seen[0].pixels == seen[FRAMECOUNT - 1].pixels) << "the frames differ, so the slots are each their own";
}

}  // namespace
}  // namespace zoomqt
